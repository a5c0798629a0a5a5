#include "foundation/tobjectdesc.h"

#include "foundation/tobjectcontrol.h"
#include "foundation/tobjectcontrols.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TObjectDesc::describe(ClassBuilder<TObjectDesc> &c)
{
    // Bindings to live components belong to the running program, never to a stored form.
    c.prop(u"ObjectControls"_s, &TObjectDesc::ObjectControls).stored(false);
}

TObjectDesc::TObjectDesc(TCollection *collection)
    : TNamedCollectionItem(collection)
{ }

void TObjectDesc::Init()
{
    TNamedCollectionItem::Init();
    m_objectControls.reset(CreateObjectControls());
}

TObjectControls *TObjectDesc::CreateObjectControls()
{
    return TObjectControls::Create(this, TObjectControl::classInfo());
}

void TObjectDesc::runDestruction()
{
    m_objectControls.reset();
    TNamedCollectionItem::runDestruction();
}

} // namespace kiv
