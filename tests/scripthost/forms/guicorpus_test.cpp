// The script host's gui corpus: scripts over the widget libraries, run through the harness's
// offscreen twin with a fixture form; a file takes part when it says "//! gui" (the marks are in
// hostcorpus.h).
#include "formsharness.h"
#include "platform/core/environment.h"
#include "scripthost/hostcorpus.h"
#include "support/testenv.h"

#include <QDir>

#include <gtest/gtest.h>
#include <memory>

namespace kiv::scripttest {
namespace {

using namespace Qt::StringLiterals;

// Turns each marked script of the corpus folder into a test case of its own. The folder is listed
// once to collect the names, and each case reads its script again, runs it in a fresh forms system
// and compares output and exit code with what the script itself declares.
const QString kCorpus = kivtest::besideExecutable(KIV_SCRIPT_CORPUS);

HostScript readGuiScript(const QString &fileName)
{
    return readHostScript(kCorpus + u"/scripthost/forms/"_s + fileName, kCorpus + u"/fixtures"_s);
}

std::vector<std::string> guiScripts()
{
    std::vector<std::string> names;
    const QDir dir(kCorpus + u"/scripthost/forms"_s);
    for (const QString &name : dir.entryList({u"*.kvs"_s}, QDir::Files, QDir::Name)) {
        // The mark is inside the file, so each script has to be read to decide whether it takes
        // part.
        if (readGuiScript(name).gui)
            names.push_back(name.toStdString());
    }
    return names;
}

class GuiCorpus : public testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        setProgramArguments({u"kivscript-forms"_s});
        system = std::make_unique<scriptharness::FormsSystem>();
    }
    void TearDown() override { system.reset(); }

    std::unique_ptr<scriptharness::FormsSystem> system;
};

TEST_P(GuiCorpus, ScriptGivesItsExpectedOutput)
{
    const HostScript script = readGuiScript(QString::fromStdString(GetParam()));
    ASSERT_FALSE(script.source.isEmpty());
    ASSERT_FALSE(script.expected.isEmpty()) << "a script without expectations";
    const scriptharness::Outcome outcome = runHostScript(script);
    EXPECT_EQ(matchedOutput(outcome.output, script.expected), script.expected.toStdString());
    EXPECT_EQ(outcome.exitCode, script.exitCode);
}

std::string scriptName(const testing::TestParamInfo<std::string> &script)
{
    // Test names may not contain a dot, so the extension is cut off: grid.kvs would run as grid.
    return script.param.substr(0, script.param.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Scripts, GuiCorpus, testing::ValuesIn(guiScripts()), scriptName);

TEST(GuiCorpusFiles, AreThere)
{
    // A wrong or empty folder would give an empty list and so no cases to fail; this makes it
    // show.
    EXPECT_GE(guiScripts().size(), 5u);
}

} // namespace
} // namespace kiv::scripttest
