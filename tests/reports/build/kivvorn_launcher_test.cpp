/*
 * Runs reports through the script function "Vorn" and through the direct calls RunReportText and
 * RunReportNoCallback. The checks look at the returned success, at the messages handed to the
 * callback and at the global RunningReport, which must be null again after a run. The fixture
 * builds the script environment anew for each test, and one test starts a report from inside
 * another to show that runs do not nest.
 */
#include "env/trootenv.h"
#include "reports/build/kivvorn_launcher.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornformatstring.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace kiv;

namespace vornlaunchertest {

// Reports started from scripts through "Vorn", with the script engine and the run keys installed
// as the program's start-up installs them.
class VornLauncher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment comes up in layers: root environment, declaration model, then the
        // compiler class. TearDown takes them down in the opposite order.
        InitRootEnv();
        InitDeclarationModel();
        SetCompilerClass(&TCodeCompiler::Create);
        // The key procedures are installed once per process, as at start-up (whichever test
        // starts first).
        InstallReportKeys();
        InstallFormatExpander();
        RegisterVornFunction();
    }
    void TearDown() override
    {
        SetFormatExpander(nullptr);
        SetCompilerClass(nullptr);
        DoneDeclarationModel();
        DoneRootEnv();
    }

    // A script's value: "True", "False", or what else it gave.
    static QString script(const QString &text)
    {
        // The Boolean result reaches the tests as text through VarToStr, hence the comparisons
        // with "True" and "False".
        Variant result;
        CalcFormula(result, nullptr, toAnsi(text));
        return VarToStr(result);
    }
};

TEST_F(VornLauncher, TheScriptFunctionRunsAReportAndTellsWhetherItSucceeded)
{
    // The second case defines X as 1 and then uses it in a message. The last two fail for
    // different reasons: an unknown key, and a known key without its arguments.
    const struct
    {
        const char16_t *script;
        bool ok;
    } cases[] = {
        {u"Vorn('-MES \"hello\"')", true},
        {u"Vorn('-DEF \"X,1\" -MES [=X]')", true},
        {u"Vorn('-NOSUCHKEY')", false},
        {u"Vorn('-SET')", false},
    };
    for (const auto &c : cases) {
        // Cleared before each case because the flag is global and a failed report may have left it
        // raised.
        VornStopped = false;
        const QString text = QString::fromUtf16(c.script);
        EXPECT_EQ(script(text), c.ok ? u"True" : u"False") << text.toStdString();
        EXPECT_EQ(RunningReport, nullptr) << text.toStdString();
    }
}

TEST_F(VornLauncher, ARunStartedFromInsideARunIsRefusedAndLogged)
{
    QStringList messages;
    // R's value is calculated by calling "Vorn" while the outer report is running. The refused
    // call yields False, which R carries into the outer message, so "False" appears in the log
    // while the outer run itself still succeeds.
    const bool ok = RunReportText(toAnsi(u"-DEF \"R,[?Vorn('-MES inner')]\" -MES [=R]"),
        [&messages](const AnsiString &message) { messages.append(fromAnsi(message)); });
    EXPECT_TRUE(ok) << messages.join(u'\n').toStdString();
    EXPECT_EQ(RunningReport, nullptr);
    // The list is searched for a whole message equal to "inner", not for a part of one.
    EXPECT_FALSE(messages.contains(u"inner"_qs)) << "the nested report never ran";
    EXPECT_TRUE(messages.contains(u"Ошибка: отчет уже выполняется, Vorn не запущен"_qs))
        << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages.contains(u"False"_qs)) << messages.join(u'\n').toStdString();
    // The outer run is intact: a new run starts normally afterwards.
    EXPECT_TRUE(RunReportNoCallback("-MES again"));
}

TEST_F(VornLauncher, ReportTextsRunWithAndWithoutACallback)
{
    QStringList messages;
    EXPECT_TRUE(RunReportText("-MES one",
        [&messages](const AnsiString &message) { messages.append(fromAnsi(message)); }));
    EXPECT_TRUE(messages.contains(u"one"_qs)) << messages.join(u'\n').toStdString();
    messages.clear();
    // An unknown key must both fail the run and send at least one message to the callback. The
    // same text without a callback must fail in the same way.
    EXPECT_FALSE(RunReportText("-WHATISTHIS",
        [&messages](const AnsiString &message) { messages.append(fromAnsi(message)); }));
    EXPECT_FALSE(messages.isEmpty());
    EXPECT_FALSE(RunReportNoCallback("-WHATISTHIS"));
    EXPECT_EQ(RunningReport, nullptr);
}

} // namespace vornlaunchertest
