/*
 * Writes an element of an indexed value through the item's setter callback.
 */
#include "script/declarations/tarrayitem.h"

#include "foundation/kivsys.h"

#include <vector>

namespace kiv {

void TArrayItem::describe(ClassBuilder<TArrayItem> &c)
{
    c.implements<IVarArrayItem>();
}

void TArrayItem::SetValue(TObject *instance, Variant *indexes, int high, const Variant &value)
{
    if (!m_setter.isAssigned())
        RaiseArgsError({"SetValue", Name(), "read-only"});
    // `high` is the last index, not a count: for two indexes it is 1, so three arguments go out
    // and the setter receives 2 as its own high.
    const int indexCount = indexes ? high + 1 : 0;
    std::vector<Variant> arguments(indexes, indexes + indexCount);
    arguments.push_back(value);
    Variant unused;
    m_setter.call(unused, instance, arguments.data(), int(arguments.size()) - 1);
}

} // namespace kiv
