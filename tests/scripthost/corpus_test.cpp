// The script host's corpus: scripts over the standard libraries, run through the script harness
// with the expected output written in each file (marks in hostcorpus.h); the "//! db" scripts
// are the db cases, the others unit cases.
#include "platform/core/environment.h"
#include "scriptharness.h"
#include "scripthost/hostcorpus.h"
#include "support/demodatabase.h"
#include "support/testenv.h"

#include <QDir>

#include <gtest/gtest.h>
#include <memory>

namespace kiv::scripttest {
namespace {

using namespace Qt::StringLiterals;

// Read by hostScripts while GoogleTest evaluates the parameter lists, which happens before any
// SetUp, so it cannot depend on the fixture.
const QString kCorpus = kivtest::besideExecutable(KIV_SCRIPT_CORPUS);

HostScript corpusScript(const QString &fileName)
{
    return readHostScript(kCorpus + u"/scripthost/"_s + fileName, kCorpus + u"/fixtures"_s);
}

// Opens each script to learn its kind, and returns only file names; the test reads the script
// again by name. Sorting by name keeps the order of the cases stable.
std::vector<std::string> hostScripts(bool db)
{
    std::vector<std::string> names;
    const QDir dir(kCorpus + u"/scripthost"_s);
    for (const QString &name : dir.entryList({u"*.kvs"_s}, QDir::Files, QDir::Name)) {
        if (corpusScript(name).db == db)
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

    // The assertions at the top leave only this method, not the test that called it, so a test
    // should do nothing after it that relies on the script having run.
    void run(const HostScript &script, const QString &connection = {})
    {
        ASSERT_FALSE(script.source.isEmpty());
        ASSERT_FALSE(script.expected.isEmpty()) << "a script without expectations";
        const scriptharness::Outcome outcome = runHostScript(script, connection);
        // The output is compared after matchedOutput has seen it together with the expectation,
        // not in its raw form. A mismatch does not stop the exit code from being checked as well.
        EXPECT_EQ(matchedOutput(outcome.output, script.expected), script.expected.toStdString());
        EXPECT_EQ(outcome.exitCode, script.exitCode);
    }

    std::unique_ptr<scriptharness::System> system;
};

// Cuts the name at its first dot, so "dates.kvs" becomes "dates". GoogleTest accepts only letters,
// digits and underscores here and wants each name once, which limits how script files may be
// named.
std::string scriptName(const testing::TestParamInfo<std::string> &script)
{
    return script.param.substr(0, script.param.find('.'));
}

class HostCorpus : public HostCorpusBase
{ };

TEST_P(HostCorpus, ScriptGivesItsExpectedOutput)
{
    run(corpusScript(QString::fromStdString(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Scripts, HostCorpus, testing::ValuesIn(hostScripts(false)), scriptName);

class DbHostCorpus : public HostCorpusBase
{ };

TEST_P(DbHostCorpus, ScriptGivesItsExpectedOutput)
{
    // Declared before the run so that the database lives until the script has finished.
    kivtest::DemoDatabase database;
    ASSERT_TRUE(database.isReady());
    run(corpusScript(QString::fromStdString(GetParam())),
        QString::fromStdString(database.connectionText()));
}

INSTANTIATE_TEST_SUITE_P(Scripts, DbHostCorpus, testing::ValuesIn(hostScripts(true)), scriptName);

// A wrong corpus folder yields empty lists, and a misread db mark puts all scripts on one side;
// the minimum for each kind catches both.
TEST(HostCorpusFiles, BothKindsAreThere)
{
    EXPECT_GE(hostScripts(false).size(), 5u);
    EXPECT_GE(hostScripts(true).size(), 2u);
}

} // namespace
} // namespace kiv::scripttest
