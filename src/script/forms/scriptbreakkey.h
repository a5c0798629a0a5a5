#pragma once

#include <cstdint>

namespace kiv {

// A running script holds the program's only thread: nothing reads the window system until it
// ends. The program's poll of script runs calls this now and then: the window system's events
// are let through (the windows are painted again), the user's input is held back for after the
// run, except a break key (Esc, or Ctrl+Break), which is taken. Answers whether one came.
// Timers and sockets wait; a call made while one is inside answers false.
bool TakeScriptBreakKey();

// The program's poll of script runs, apart from an end asked from outside: the question whether
// to stop comes at once after a break key, else at its turns (AskToStopLongRun).
void AskToStopScriptRun(std::int64_t turns);

} // namespace kiv
