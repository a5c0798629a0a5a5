#include "platform/core/codepage.h"
#include "reports/build/kivvornoutkeys.h"
#include "reports/build/kivvornparquery.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornfilekeys.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornoutput.h"
#include "startedsystem.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string>

namespace kiv::reporttest {
namespace {

// REPPRINT stands in for CONTINUE NextPart of a grouping level: the next REPNEW continues the
// report in a new part, keeping the run's registry of compiled strings. REPNEW prepares the part
// it closes, so every part has its data.
void continuePartsFamily(TKeyProcArray &procs)
{
    procs[keyREPPRINT].Start = [](TRF *run) { run->ContinueParts = true; };
}

class CompiledStrings : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        const TKeyProcRegistration families[]
            = {RegisterRunControlKeys, RegisterVariableKeys, RegisterFlowKeys, RegisterFileKeys,
                RegisterOutputKeys, RegisterDataKeys, continuePartsFamily};
        m_procs = BuildKeyProcs(families);
        InstallFormatExpander();
        InstallBuildRun();
    }
    void TearDown() override
    {
        SetFormatExpander(nullptr);
        SetRunExtensionFactory(nullptr);
    }

    StartedSystem m_started;
    QTemporaryDir m_folder;
    TKeyProcArray m_procs {};
};

// Every string a run compiles (its file name, replacement and copy texts, the strings of key
// arguments with formulas and flowing texts) is freed when the run ends: normally, by an error
// in the middle of a compile, and after the report went on in further parts.
TEST_F(CompiledStrings, ARunLeavesNoStringBehindHoweverItEnds)
{
    const std::string held = "-REPQ \"\" FIELDS \"N i\" VALS \"1\" -FILE @/r[=N].txt -REPLACEREP "
                             "OnEmpty TEXT \"[L5;a][=N]\" "
                             "-COPY 1 TEXTFIRST \"[R3;x]\" TEXTLAST \"[W5;n;L;-;a b][&5;n]\" "
                             "-DEF \"V,[?1+2]\" -DEF \"W,[LOAD nothing][.1,5]\" ";
    const std::string nextPart
        = "-REPPRINT -REPNEW -REPQ \"\" FIELDS \"N i\" VALS \"2\" -REPLACEREP OnEmpty TEXT "
          "\"[R5;b]\" -COPY 2 TEXTBETWEEN \"[C5;c]\" ";
    const struct
    {
        std::string text;
        bool done;
        const char *message; // a piece of the error the run ended with
        int parts;
        // Strings held at the end: the file name (freed by REPNEW), replacement and copy texts,
        // and the column caption of each part REPNEW prepared.
        int held;
    } cases[] = {
        {held + "-DEF \"X,[M3;ab]\"", true, "", 1, 4},
        {held + "-DEF \"B,[L5;[=V]][&5;x]\"", false, "[&...]", 1, 4},
        {held + "-DEF \"B,[L5;a][?[=V]]\"", false, "\xe2\xeb\xee\xe6\xe5\xed\xed\xfb\xf5", 1, 4},
        {held + "-DEF \"B,[R3;x][Total;x]\"", false, "otal", 1, 4},
        {held + "-FILE \"[L4;q][&5;x]\"", false, "[&...]", 1, 3},
        {held + nextPart + nextPart + "-DEF \"X,[M3;ab]\"", true, "", 3, 9},
        {held + nextPart + "-DEF \"B,[R2;y][&5;x]\"", false, "[&...]", 2, 6},
    };
    for (const auto &c : cases) {
        const int before = TFormatCommands::Living();
        QString text = fromAnsi(c.text);
        text.replace(u'@', m_folder.path());
        AnsiString messages;
        int registered = 0;
        int living = 0;
        int parts = 0;
        std::unique_ptr<TReports> reports;
        const bool done = RunReportByKey(
            toAnsi(text), reports,
            [&messages](const AnsiString &message) { messages += message + '|'; }, &m_procs,
            [&](TRF &run) {
                const TOutputRun *output = OutputOf(run);
                registered = output->FormatStrings ? output->FormatStrings->Count() : 0;
                living = TFormatCommands::Living();
                parts = BuildRun(run).Parts.Count();
            });
        EXPECT_EQ(done, c.done) << c.text << ": " << messages;
        EXPECT_NE(messages.find(c.message), AnsiString::npos) << c.text << ": " << messages;
        // The strings the run holds are there at its end, each in the run's registry ...
        EXPECT_EQ(registered, c.held) << c.text;
        EXPECT_EQ(living - before, registered) << c.text;
        EXPECT_EQ(parts, c.parts) << c.text;
        // ... and gone with the run.
        EXPECT_EQ(TFormatCommands::Living(), before) << c.text;
    }
}

} // namespace
} // namespace kiv::reporttest
