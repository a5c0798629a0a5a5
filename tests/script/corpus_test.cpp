#include "platform/core/environment.h"
#include "scriptharness.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <memory>

namespace kiv::scripttest {
namespace {

using namespace Qt::StringLiterals;

// A script of the corpus with the expectations written in its leading comments:
//   //! calc      run as "-e" (CalcFormula); otherwise as "-r" (RunFormula)
//   //! program   run as "-m" (a whole program, its main block run)
//   //! package F compile the corpus file F first ("-p"; repeatable, in order)
//   //! exit N    the exit code (default 0)
//   //> text      one line of the expected output ("\r" stands for a carriage return)
struct CorpusScript
{
    QByteArray source;
    QString mode = u"-r"_s;
    QStringList packages;
    int exitCode = scriptharness::ExitValue;
    QByteArray expected;
};

CorpusScript readCorpusScript(const QString &fileName)
{
    QFile file(kivtest::besideExecutable(KIV_SCRIPT_CORPUS) + u'/' + fileName);
    CorpusScript script;
    if (!file.open(QIODevice::ReadOnly))
        return script;
    script.source = file.readAll();
    for (QByteArray line : script.source.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("//> "))
            script.expected += line.mid(4).replace("\\r", "\r") + '\n';
        else if (line == "//! calc")
            script.mode = u"-e"_s;
        else if (line == "//! program")
            script.mode = u"-m"_s;
        else if (line.startsWith("//! package "))
            script.packages.append(kivtest::besideExecutable(KIV_SCRIPT_CORPUS) + u'/'
                + QString::fromUtf8(line.mid(12)));
        else if (line.startsWith("//! exit "))
            script.exitCode = line.mid(9).toInt();
    }
    return script;
}

std::vector<std::string> corpusFiles()
{
    std::vector<std::string> names;
    const QDir dir(kivtest::besideExecutable(KIV_SCRIPT_CORPUS));
    for (const QString &name : dir.entryList({u"*.kvs"_s}, QDir::Files, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

class Corpus : public testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        setProgramArguments({u"kivscript"_s});
        system = std::make_unique<scriptharness::System>();
    }
    void TearDown() override { system.reset(); }

    std::unique_ptr<scriptharness::System> system;
};

TEST_P(Corpus, ScriptGivesItsExpectedOutput)
{
    const CorpusScript script = readCorpusScript(QString::fromStdString(GetParam()));
    ASSERT_FALSE(script.source.isEmpty());
    ASSERT_FALSE(script.expected.isEmpty()) << "a script without expectations";
    QStringList arguments;
    for (const QString &package : script.packages)
        arguments << u"-p"_s << package;
    arguments << script.mode << u"-"_s;
    const scriptharness::Outcome outcome = scriptharness::Run(arguments, script.source);
    EXPECT_EQ(outcome.output.toStdString(), script.expected.toStdString());
    EXPECT_EQ(outcome.exitCode, script.exitCode);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Corpus, testing::ValuesIn(corpusFiles()),
    [](const testing::TestParamInfo<std::string> &script) {
        return script.param.substr(0, script.param.find('.'));
    });

TEST(CorpusFiles, TheCorpusIsThere)
{
    EXPECT_GE(corpusFiles().size(), 5u);
}

} // namespace
} // namespace kiv::scripttest
