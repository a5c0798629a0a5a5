#pragma once

#include <cstdint>

namespace kiv {

// A script that loops without end holds the program's only thread. Every `period` turns of its
// loops (jumps back) the interpreter calls the poll with the turns of the outermost run so far;
// the poll may raise, which ends the run as any script error does (with its trace).
using TScriptRunPoll = void (*)(std::int64_t turns);
inline constexpr std::int32_t kScriptRunPollPeriod = 1 << 20;

struct TScriptRunPolling
{
    TScriptRunPoll Poll = nullptr;
    std::int32_t Period = kScriptRunPollPeriod;
};

// Answers the polling it replaces. A period below 1 counts as 1.
TScriptRunPolling SetScriptRunPoll(TScriptRunPolling polling);
// The polling installed now (other interpreters' loops use the same poll).
TScriptRunPolling ScriptRunPolling();

} // namespace kiv
