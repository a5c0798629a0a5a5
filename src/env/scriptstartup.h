#pragma once

namespace kiv {

// The registration procedures of the script host library and, last, the shell's data-set script
// library. They belong to the layers above the engine, which hand them over at start-up; the
// engine fixes their order. A nil entry is skipped.
struct TScriptLibraryRegistrations
{
    void (*RegisterStdScriptLibraries)() = nullptr;
    void (*RegisterProgressScriptLib)() = nullptr;
    void (*RegisterGlobalsScriptLib)() = nullptr;
    void (*RegisterDsProcScriptLib)() = nullptr;
    void (*RegisterControlScriptClasses)() = nullptr;
    void (*RegisterDataSetsScriptLib)() = nullptr;
};

// The last registration step of start-up, once every unit has registered its own classes:
// calls the procedures in the order of the record's fields.
void RegisterScriptLibraries(const TScriptLibraryRegistrations &libraries);

// Creates the program parameters and stores them into the environment's IrParams slot, unless
// the slot is filled. Their name=value command-line entries become script constants of the root
// class ("kiv" + name, with the entry's position and text as caption), so the script host must
// be installed first; parameters stored into the slot before it was are published now, once.
void InstallProgramParams();

} // namespace kiv
