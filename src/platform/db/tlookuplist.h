#pragma once

#include "platform/core/variant.h"

#include <utility>
#include <vector>

namespace kiv {

// The cached key-to-value pairs of a lookup field with LookupCache set.
class TLookupList
{
public:
    void clear() { m_items.clear(); }
    void add(const Variant &key, const Variant &value) { m_items.emplace_back(key, value); }
    // The value of the first pair whose key equals `key` (element by element for arrays); Null
    // when there is none.
    Variant valueOf(const Variant &key) const;

private:
    std::vector<std::pair<Variant, Variant>> m_items;
};

} // namespace kiv
