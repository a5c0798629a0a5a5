// The script host's corpus: scripts over the standard libraries, run through the script harness
// with the expected output written in each file. Besides the marks of the engine's corpus
// ("//! calc", "//! program", "//! exit N", "//> line"), a line given by its beginning only
// ("//>* text": a server's message with the current date in it), and:
//   //! fixture F   read corpus/fixtures/F as the fixture ("-f")
//   //! db          connect to a private copy of the demo database ("-c"); such scripts are the
//                   db cases, the others unit cases
#include "platform/core/environment.h"
#include "scriptharness.h"
#include "support/demodatabase.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <memory>

namespace kiv::scripttest {
namespace {

using namespace Qt::StringLiterals;

const QString kCorpus = kivtest::besideExecutable(KIV_SCRIPT_CORPUS);
// Marks an expected line that the output line only has to begin with.
const QByteArray kPrefixMark = "\x01";

// The output against the expected lines: equal, except that a marked line matches an output
// line beginning with its text.
std::string matchedOutput(const QByteArray &output, const QByteArray &expected)
{
    const QList<QByteArray> want = expected.split('\n');
    QList<QByteArray> got = output.split('\n');
    for (qsizetype i = 0; i < got.size() && i < want.size(); ++i) {
        if (want[i].startsWith(kPrefixMark) && got[i].startsWith(want[i].mid(1)))
            got[i] = want[i];
    }
    return got.join('\n').toStdString();
}

struct HostScript
{
    QByteArray source;
    QString mode = u"-r"_s;
    QString fixture;
    bool db = false;
    int exitCode = scriptharness::ExitValue;
    QByteArray expected;
};

HostScript readHostScript(const QString &fileName)
{
    QFile file(kCorpus + u"/scripthost/"_s + fileName);
    HostScript script;
    if (!file.open(QIODevice::ReadOnly))
        return script;
    script.source = file.readAll();
    for (QByteArray line : script.source.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("//> "))
            script.expected += line.mid(4) + '\n';
        else if (line.startsWith("//>* "))
            script.expected += kPrefixMark + line.mid(5) + '\n';
        else if (line == "//! calc")
            script.mode = u"-e"_s;
        else if (line == "//! program")
            script.mode = u"-m"_s;
        else if (line == "//! db")
            script.db = true;
        else if (line.startsWith("//! fixture "))
            script.fixture = kCorpus + u"/fixtures/"_s + QString::fromUtf8(line.mid(12));
        else if (line.startsWith("//! exit "))
            script.exitCode = line.mid(9).toInt();
    }
    return script;
}

std::vector<std::string> hostScripts(bool db)
{
    std::vector<std::string> names;
    const QDir dir(kCorpus + u"/scripthost"_s);
    for (const QString &name : dir.entryList({u"*.kvs"_s}, QDir::Files, QDir::Name)) {
        if (readHostScript(name).db == db)
            names.push_back(name.toStdString());
    }
    return names;
}

class HostCorpusBase : public testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        setProgramArguments({u"kivscript"_s});
        system = std::make_unique<scriptharness::System>();
    }
    void TearDown() override { system.reset(); }

    void run(const HostScript &script, const QString &connection = {})
    {
        ASSERT_FALSE(script.source.isEmpty());
        ASSERT_FALSE(script.expected.isEmpty()) << "a script without expectations";
        QStringList arguments;
        if (!script.fixture.isEmpty())
            arguments << u"-f"_s << script.fixture;
        if (!connection.isEmpty())
            arguments << u"-c"_s << connection;
        arguments << script.mode << u"-"_s;
        const scriptharness::Outcome outcome = scriptharness::Run(arguments, script.source);
        EXPECT_EQ(matchedOutput(outcome.output, script.expected), script.expected.toStdString());
        EXPECT_EQ(outcome.exitCode, script.exitCode);
    }

    std::unique_ptr<scriptharness::System> system;
};

std::string scriptName(const testing::TestParamInfo<std::string> &script)
{
    return script.param.substr(0, script.param.find('.'));
}

class HostCorpus : public HostCorpusBase
{ };

TEST_P(HostCorpus, ScriptGivesItsExpectedOutput)
{
    run(readHostScript(QString::fromStdString(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Scripts, HostCorpus, testing::ValuesIn(hostScripts(false)), scriptName);

class DbHostCorpus : public HostCorpusBase
{ };

TEST_P(DbHostCorpus, ScriptGivesItsExpectedOutput)
{
    kivtest::DemoDatabase database;
    ASSERT_TRUE(database.isReady());
    run(readHostScript(QString::fromStdString(GetParam())),
        QString::fromStdString(database.connectionText()));
}

INSTANTIATE_TEST_SUITE_P(Scripts, DbHostCorpus, testing::ValuesIn(hostScripts(true)), scriptName);

TEST(HostCorpusFiles, BothKindsAreThere)
{
    EXPECT_GE(hostScripts(false).size(), 5u);
    EXPECT_GE(hostScripts(true).size(), 2u);
}

} // namespace
} // namespace kiv::scripttest
