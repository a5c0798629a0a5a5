/*
 * Looks up a key by scanning the cached pairs in the order they were added, so the cost grows with
 * the list.
 */
#include "platform/db/tlookuplist.h"

#include "platform/core/exceptions.h"

namespace kiv {

namespace {

bool sameKey(const Variant &a, const Variant &b)
{
    // Null matches nothing, not even another Null.
    if (a.isNull() || b.isNull())
        return false;
    try {
        return VarCompareValue(a, b) == vrEqual;
    } catch (const EVariantError &) {
        // Keys whose types cannot be compared count as different, and the scan goes on.
        return false;
    }
}

} // namespace

Variant TLookupList::valueOf(const Variant &key) const
{
    for (const auto &[itemKey, value] : m_items) {
        if (sameKey(itemKey, key))
            return value;
    }
    return Null();
}

} // namespace kiv
