/*
 * Narrows the items found by name or index to descriptors, answering nil when the item is not one.
 */
#include "foundation/tobjectdesclist.h"

#include "foundation/kivsys.h"

namespace kiv {

TObjectDesc *TObjectDescList::FindDesc(const QString &name) const
{
    return AsClassOrNil<TObjectDesc>(FindItem(name));
}

TObjectDesc *TObjectDescList::DescAt(int index) const
{
    return AsClassOrNil<TObjectDesc>(ItemAt(index));
}

} // namespace kiv
