/*
 * Gathers the registration procedures of the script libraries in one process-wide record and runs
 * them. StdScriptLibraries creates the record with its seven headless entries set and hands out a
 * changeable reference, through which the other six can be filled; RegisterStdScriptLibraries then
 * calls the entries that are set. An entry filled after that pass stays unregistered until the
 * next one.
 */
#include "scripthost/scriptlibs.h"

#include "scripthost/classesscriptlib.h"
#include "scripthost/dbscriptlib.h"
#include "scripthost/dialogutilsscriptlib.h"
#include "scripthost/mathscriptlib.h"
#include "scripthost/roundsumscriptlib.h"
#include "scripthost/systemscriptlib.h"
#include "scripthost/sysutilsscriptlib.h"

namespace kiv {

TStdScriptLibraries &StdScriptLibraries()
{
    // Built on the first call, so it is ready however early in start-up it is asked for.
    static TStdScriptLibraries libraries = [] {
        TStdScriptLibraries headless;
        headless.RegisterClassesScriptLib = &RegisterClassesScriptLib;
        headless.RegisterDBScriptLib = &RegisterDBScriptLib;
        headless.RegisterMathScriptLib = &RegisterMathScriptLib;
        headless.RegisterSystemScriptLib = &RegisterSystemScriptLib;
        headless.RegisterSysUtilsScriptLib = &RegisterSysUtilsScriptLib;
        headless.RegisterRoundSumScriptLib = &RegisterRoundSumScriptLib;
        headless.RegisterDialogUtilsScriptLib = &RegisterDialogUtilsScriptLib;
        return headless;
    }();
    return libraries;
}

void RegisterStdScriptLibraries(const TStdScriptLibraries &libraries)
{
    // The list copies the pointers before the first step runs, so a step that changes the record
    // does not affect this pass.
    for (void (*step)() : {libraries.RegisterClassesScriptLib, libraries.RegisterControlsScriptLib,
             libraries.RegisterDBScriptLib, libraries.RegisterDBCtrlsScriptLib,
             libraries.RegisterDialogsScriptLib, libraries.RegisterExtCtrlsScriptLib,
             libraries.RegisterFormsScriptLib, libraries.RegisterMathScriptLib,
             libraries.RegisterStdCtrlsScriptLib, libraries.RegisterSystemScriptLib,
             libraries.RegisterSysUtilsScriptLib, libraries.RegisterRoundSumScriptLib,
             libraries.RegisterDialogUtilsScriptLib}) {
        if (step)
            step();
    }
}

void RegisterStdScriptLibraries()
{
    RegisterStdScriptLibraries(StdScriptLibraries());
}

} // namespace kiv
