#pragma once

#include <cstdint>

namespace kiv {

// The program's poll of script runs (SetScriptRunPoll): every kLongRunAskTurns turns of a run's
// loops, or at once when the user pressed a break key, it asks whether to stop; "Да" raises,
// which ends the run with its trace, so a script that loops for ever no longer holds the program
// until it is killed.
inline constexpr std::int64_t kLongRunAskTurns = std::int64_t(1) << 29;
void AskToStopLongRun(std::int64_t turns, bool breakKey = false);

} // namespace kiv
