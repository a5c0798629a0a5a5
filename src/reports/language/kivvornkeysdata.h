#pragma once

#include "reports/language/kivvornkeys.h"

#include <cstdint>

namespace kiv {

// The generated lookup lists behind FindKey: for each context row, and last for the top level,
// the named rows its lookup can find (reference rows followed; of rows of the same name only
// the first in table order), sorted by name. The list of context K is
// kKeyLookupRows[kKeyLookupStart[K]] up to kKeyLookupRows[kKeyLookupStart[K + 1]].
extern const std::int16_t kKeyLookupRows[];
extern const std::int32_t kKeyLookupStart[kKeyCount + 2];

} // namespace kiv
