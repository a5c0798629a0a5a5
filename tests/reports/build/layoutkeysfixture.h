#pragma once

// Key texts run over the layout key families, with the run's current part shown at the end.

#include "env/trootenv.h"
#include "keytextrun.h"
#include "reports/build/kivvorn_fieldrefs.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornformatstring.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"

#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kiv::reporttest {

class LayoutKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitRootEnv();
        InitDeclarationModel();
        SetCompilerClass(&TCodeCompiler::Create);
        InstallFormatExpander();
        InstallBuildRun();
        InstallFieldRefResolver();
    }
    void TearDown() override
    {
        SetFormatFieldResolver(nullptr);
        SetFormatExpander(nullptr);
        SetRunExtensionFactory(nullptr);
        SetCompilerClass(nullptr);
        DoneDeclarationModel();
        DoneRootEnv();
        VornStopped = false;
    }

    // The text run over the given families and the run-control and variable keys; inspect
    // sees the run at its end.
    bool run(std::vector<TKeyProcRegistration> families, const std::string &text,
        const std::function<void(TRF &)> &inspect)
    {
        families.insert(families.begin(), {RegisterRunControlKeys, RegisterVariableKeys});
        m_procs = BuildKeyProcs(families);
        return RunKeyText(m_procs, text, messages, inspect);
    }

    QStringList messages;

private:
    TKeyProcArray m_procs {};
};

inline TGroupBys &GroupsOf(TRF &run)
{
    TGroupBys *groups = CurGroups(run);
    if (!groups)
        throw std::logic_error("the run has no part");
    return *groups;
}

} // namespace kiv::reporttest
