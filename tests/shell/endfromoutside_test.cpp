#include "support/testenv.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>

namespace kiv::endfromoutside_test {
using namespace Qt::StringLiterals;

// The program as the binary runs it, sent SIGTERM (a session's logout, a system's shut-down)
// while a piece of work waits inside its loop: it ends promptly, with code 0, after its orderly
// shut-down. A question on the screen goes unanswered (Cancel) and no later one shows; a
// statement's wait and a script that loops without end stop; a modal form closes. Before, a Qt
// message box, the wait and the script's turns kept the program alive.
TEST(ProgramEndedFromOutside, sigtermEndsTheRunWhateverWaitsInIt)
{
    const struct
    {
        const char *work;
        QByteArray after;
    } cases[] = {
        {"login", ""},
        {"question", "answer 2\nanswer 2\n"},
        {"modal", "modal result 2\n"},
        {"wait", "wait broken\n"},
        {"script", "script stopped\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.work);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        process.setProcessEnvironment(environment);
        process.start(kivtest::besideExecutable(KIV_END_PROBE),
            {QString::fromLatin1(c.work),
                u"Protocol=postgresql-8;HostName=127.0.0.1;Database=kivb_demo"_s,
                u"operator/demo123"_s});
        ASSERT_TRUE(process.waitForStarted(-1));
        QByteArray output;
        while (!output.contains("ready\n") && process.waitForReadyRead(-1))
            output += process.readAllStandardOutput();
        ASSERT_EQ(output, "ready\n") << process.readAllStandardError().constData();
        ASSERT_EQ(::kill(pid_t(process.processId()), SIGTERM), 0);
        // The test runner's own time limit is the only bound.
        ASSERT_TRUE(process.waitForFinished(-1));
        output += process.readAllStandardOutput();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_EQ(output, "ready\n" + c.after + "ended\n")
            << process.readAllStandardError().constData();
    }
}

} // namespace kiv::endfromoutside_test
