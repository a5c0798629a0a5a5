#pragma once

// The environment the report dialog tests run in: the script engine for formulas, the dialog
// keys with the run-control, variable and flow keys, a format expander that substitutes
// variables only, and a history store in a folder of the test's own.

#include "env/trootenv.h"
#include "reports/language/kivvorndlgcontroller.h"
#include "reports/language/kivvorndlghistory.h"
#include "reports/language/kivvorndlgkeys.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"
#include "support/userregistry.h"

#include <QString>

#include <optional>

namespace kiv::reporttest {

// The history's store while the environment is installed.
inline std::optional<kivtest::ScopedUserRegistry> &dialogTestStore()
{
    static std::optional<kivtest::ScopedUserRegistry> store;
    return store;
}

// The dialog keys' handler table; the history is kept in the file given.
inline TKeyProcArray InstallDialogTestEnv(const QString &historyFile)
{
    InitRootEnv();
    InitDeclarationModel();
    SetCompilerClass(&TCodeCompiler::Create);
    const TKeyProcRegistration families[]
        = {RegisterRunControlKeys, RegisterVariableKeys, RegisterFlowKeys, RegisterDialogKeys};
    SetFormatExpander([](TRF &run, const AnsiString &text) {
        AnsiString expanded = text;
        if (run.Pars)
            run.Pars->Defs.ExpandVars(expanded);
        return expanded;
    });
    dialogTestStore().emplace(historyFile);
    return BuildKeyProcs(families);
}

inline void RemoveDialogTestEnv()
{
    SetDlgWindowFactory(nullptr);
    dialogTestStore().reset();
    SetFormatExpander(nullptr);
    SetCompilerClass(nullptr);
    DoneDeclarationModel();
    DoneRootEnv();
}

} // namespace kiv::reporttest
