// The script host's gui corpus: scripts over the widget libraries, run through the harness's
// offscreen twin with a fixture form. A file takes part when it says "//! gui"; besides the
// engine corpus's marks ("//! program", "//! exit N", "//> line") it names its fixture
// ("//! fixture F", read from corpus/fixtures).
#include "formsharness.h"
#include "platform/core/environment.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <memory>

namespace kiv::scripttest {
namespace {

using namespace Qt::StringLiterals;

const QString kCorpus = kivtest::besideExecutable(KIV_SCRIPT_CORPUS);

struct GuiScript
{
    QByteArray source;
    QString mode = u"-r"_s;
    QString fixture;
    bool gui = false;
    int exitCode = scriptharness::ExitValue;
    QByteArray expected;
};

GuiScript readGuiScript(const QString &fileName)
{
    QFile file(kCorpus + u"/scripthost/forms/"_s + fileName);
    GuiScript script;
    if (!file.open(QIODevice::ReadOnly))
        return script;
    script.source = file.readAll();
    for (QByteArray line : script.source.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("//> "))
            script.expected += line.mid(4) + '\n';
        else if (line == "//! gui")
            script.gui = true;
        else if (line == "//! program")
            script.mode = u"-m"_s;
        else if (line.startsWith("//! fixture "))
            script.fixture = kCorpus + u"/fixtures/"_s + QString::fromUtf8(line.mid(12));
        else if (line.startsWith("//! exit "))
            script.exitCode = line.mid(9).toInt();
    }
    return script;
}

std::vector<std::string> guiScripts()
{
    std::vector<std::string> names;
    const QDir dir(kCorpus + u"/scripthost/forms"_s);
    for (const QString &name : dir.entryList({u"*.kvs"_s}, QDir::Files, QDir::Name)) {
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
    const GuiScript script = readGuiScript(QString::fromStdString(GetParam()));
    ASSERT_FALSE(script.source.isEmpty());
    ASSERT_FALSE(script.expected.isEmpty()) << "a script without expectations";
    QStringList arguments;
    if (!script.fixture.isEmpty())
        arguments << u"-f"_s << script.fixture;
    arguments << script.mode << u"-"_s;
    const scriptharness::Outcome outcome = scriptharness::Run(arguments, script.source);
    EXPECT_EQ(outcome.output.toStdString(), script.expected.toStdString());
    EXPECT_EQ(outcome.exitCode, script.exitCode);
}

std::string scriptName(const testing::TestParamInfo<std::string> &script)
{
    return script.param.substr(0, script.param.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Scripts, GuiCorpus, testing::ValuesIn(guiScripts()), scriptName);

TEST(GuiCorpusFiles, AreThere)
{
    EXPECT_GE(guiScripts().size(), 5u);
}

} // namespace
} // namespace kiv::scripttest
