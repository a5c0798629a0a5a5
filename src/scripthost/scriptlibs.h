#pragma once

namespace kiv {

// The thirteen standard script libraries, in the order they register. A nil entry is skipped.
// This library fills the headless ones it builds; the widget libraries fill theirs into
// StdScriptLibraries() before the start-up's "scripts" step runs.
struct TStdScriptLibraries
{
    void (*RegisterClassesScriptLib)() = nullptr;
    void (*RegisterControlsScriptLib)() = nullptr;
    void (*RegisterDBScriptLib)() = nullptr;
    void (*RegisterDBCtrlsScriptLib)() = nullptr;
    void (*RegisterDialogsScriptLib)() = nullptr;
    void (*RegisterExtCtrlsScriptLib)() = nullptr;
    void (*RegisterFormsScriptLib)() = nullptr;
    void (*RegisterMathScriptLib)() = nullptr;
    void (*RegisterStdCtrlsScriptLib)() = nullptr;
    void (*RegisterSystemScriptLib)() = nullptr;
    void (*RegisterSysUtilsScriptLib)() = nullptr;
    void (*RegisterRoundSumScriptLib)() = nullptr;
    void (*RegisterDialogUtilsScriptLib)() = nullptr;
};

// The process-wide record, with the headless libraries filled in.
TStdScriptLibraries &StdScriptLibraries();

// Calls the record's procedures in the order of its fields.
void RegisterStdScriptLibraries(const TStdScriptLibraries &libraries);
// The same for the process-wide record: what the start-up's "scripts" step calls first.
void RegisterStdScriptLibraries();

} // namespace kiv
