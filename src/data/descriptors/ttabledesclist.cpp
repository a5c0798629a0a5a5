/*
 * Builds an alias's table list with TTableDesc as its item class, which ForceTable's unchecked
 * cast relies on.
 */
#include "data/descriptors/ttabledesclist.h"

#include "data/connections/taliasdesc.h"

namespace kiv {

TTableDescList::TTableDescList(TAliasDesc *alias)
    : TObjectDescList(TTableDesc::classInfo())
    , m_alias(alias)
{ }

TTableDesc *TTableDescList::ForceTable(const QString &name)
{
    return static_cast<TTableDesc *>(ForceItem(name));
}

} // namespace kiv
