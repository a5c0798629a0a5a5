/*
 * Ties the life of the field descriptor list to its data-set descriptor.
 */
#include "data/descriptors/tdatasetdesc.h"

#include "data/descriptors/tfielddesc.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TDataSetDesc::describe(ClassBuilder<TDataSetDesc> &c)
{
    c.prop(u"AliasDesc"_s, &TDataSetDesc::AliasDesc, &TDataSetDesc::SetAliasDesc);
    c.prop(u"Props"_s, &TDataSetDesc::Props);
    c.prop(u"TableDesc"_s, &TDataSetDesc::TableDesc, &TDataSetDesc::SetTableDesc);
}

TFieldDescList *TDataSetDesc::CreateProps()
{
    return TFieldDescList::Create(this, TFieldDesc::classInfo());
}

void TDataSetDesc::Init()
{
    TDisplayedObjectDesc::Init();
    // Made here and not in the constructor, so that the virtual call reaches a descendant's
    // CreateProps.
    m_props.reset(CreateProps());
}

void TDataSetDesc::runDestruction()
{
    // Freed before the base teardown, while its owner is still whole.
    m_props.reset();
    TDisplayedObjectDesc::runDestruction();
}

} // namespace kiv
