#include "reportharness.h"
#include "startedsystem.h"
#include "support/demodatabase.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <memory>

namespace kiv::reporttest {
namespace {

using namespace Qt::StringLiterals;

class DbReportHarness : public testing::Test
{
    StartedSystem m_started;
};

// -c connects first: a run goes on over the demo database; a connection that fails runs
// nothing.
TEST_F(DbReportHarness, TheConnectionComesBeforeTheRun)
{
    struct Case
    {
        QString connection;
        int exitCode;
        QByteArray errorsStart;
    };
    const QString demo = QString::fromStdString(kivtest::demoConnectionText());
    QString refused = demo;
    refused.replace(QRegularExpression(u"Port=\\d+"_s), u"Port=1"_s);
    const Case cases[] = {
        {demo, 0, "\nconnected\n"},
        {refused, 1, "kivreport: "},
    };
    for (const Case &c : cases) {
        const reportharness::ReportOutcome outcome
            = reportharness::RunReport({u"-c"_s, c.connection, u"-e"_s, u"-MES connected"_s});
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors.toStdString();
        EXPECT_TRUE(outcome.errors.startsWith(c.errorsStart)) << outcome.errors.toStdString();
        EXPECT_TRUE(outcome.output.isEmpty());
    }
}

} // namespace
} // namespace kiv::reporttest
