#pragma once

#include <cstdint>

namespace kiv {

// How many runs of script events ended in an error (shown) or a silent abort since the start.
// A caller compares it before and after a run to tell a failure from a script's result of 1.
std::uint64_t TYFailedRuns();

} // namespace kiv
