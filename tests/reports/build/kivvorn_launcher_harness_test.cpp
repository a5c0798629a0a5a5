// "Vorn" as scripts reach it through the started system (the script harness, kivscript).
#include "platform/core/environment.h"
#include "reports/language/kivvornmain.h"
#include "scriptharness.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kiv;
using namespace Qt::StringLiterals;

namespace vornharnesstest {

class VornScriptHarness : public ::testing::Test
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

TEST_F(VornScriptHarness, TheStartedSystemRunsReportsFromScripts)
{
    const struct
    {
        QString script;
        QByteArray output;
    } cases[] = {
        {u"Vorn('-MES \"clean\"')"_s, "True\n"}, {u"Vorn('-NOSUCHKEY')"_s, "False\n"},
        {u"Vorn(42)"_s, "False\n"}, // "42" is no key text
    };
    for (const auto &c : cases) {
        const scriptharness::Outcome outcome = scriptharness::Run({u"-e"_s, c.script});
        EXPECT_EQ(outcome.output, c.output) << c.script.toStdString();
        EXPECT_EQ(RunningReport, nullptr) << c.script.toStdString();
        VornStopped = false;
    }
}

} // namespace vornharnesstest
