#pragma once

#include <functional>

namespace kiv {

// What "Halt0" and "Halt" call with the exit code (0-255). The default flushes the standard
// streams and ends the process at once: no shut-down step runs under a running script (the
// diagnostic log writes each record whole, so nothing of it is pending).
using TScriptExitHook = std::function<void(int code)>;
// Installs the hook (an empty one restores the default); answers the one it replaces.
TScriptExitHook SetScriptExitHook(TScriptExitHook hook);
// The code Halt ends with: above 255 it is 255; below 0 the low byte, as the process would see it.
int HaltExitCode(long long code);

// The System routines: program end, byte-counted text routines, TObject's members, command-line
// arguments and the Variant routines.
void RegisterSystemScriptLib();

} // namespace kiv
