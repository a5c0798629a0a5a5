/*
 * Starts real child processes through ExecuteProcess and ExecuteShellCommand and checks what comes
 * back: arguments, exit codes, working folder, start errors and the no-wait mode. The scripts
 * leave their results as files in the fixture's temporary folder, and the test reads or polls
 * those files afterwards. A Unix sh must be available to run them.
 */
#include "platform/core/exceptions.h"
#include "platform/core/fileutils.h"
#include "platform/core/process.h"
#include "platform/core/tickcount.h"
#include "support/watchdog.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Writes its arguments one per line into the file named by the first.
const QString kPrintArgs = u"f=$1; shift; printf '%s\\n' \"$@\" > \"$f\""_s;

class ProcessTest : public testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(ProcessTest, argumentsArriveExactlyAsGiven)
{
    const QString out = path(u"args.txt"_s);
    const QStringList arguments
        = {u"a b"_s, u"$HOME"_s, u"'q'"_s, u"*"_s, u"; rm x"_s, u"кириллица"_s, QString()};
    // With sh -c, the word after the script becomes $0 and out becomes $1, which the script shifts
    // away. printf repeats its format for each remaining argument, so the empty last one must
    // still appear as a blank line.
    EXPECT_EQ(
        ExecuteProcess(u"sh"_s, QStringList {u"-c"_s, kPrintArgs, u"sh"_s, out} + arguments), 0);
    EXPECT_EQ(QString::fromUtf8(readFileBytes(out)), arguments.join(u'\n') + u'\n');
}

TEST_F(ProcessTest, exitCodesComeBack)
{
    // A shell that kills itself with signal 9 has no exit code of its own; both functions must
    // report 128 + 9 = 137 for it.
    const struct
    {
        const char *script;
        int code;
    } rows[] = {{"exit 0", 0}, {"exit 7", 7}, {"exit 255", 255}, {"kill -9 $$", 128 + 9}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.script);
        EXPECT_EQ(ExecuteProcess(u"sh"_s, {u"-c"_s, QString::fromLatin1(r.script)}), r.code);
        EXPECT_EQ(ExecuteShellCommand(QString::fromLatin1(r.script)), r.code);
    }
}

TEST_F(ProcessTest, workingFolderAndShellCommand)
{
    ASSERT_TRUE(CreateDir(path(u"work"_s)));
    EXPECT_EQ(
        ExecuteShellCommand(u"pwd > here.txt && echo \"$0\" >> here.txt"_s, path(u"work"_s)), 0);
    // canonicalPath resolves symbolic links in the temporary path, and the newline in the prefix
    // stops a longer folder name from matching.
    const QString here = QString::fromUtf8(readFileBytes(path(u"work/here.txt"_s)));
    EXPECT_TRUE(here.startsWith(QDir(path(u"work"_s)).canonicalPath() + u'\n'))
        << here.toStdString();
}

TEST_F(ProcessTest, failureToStartRaisesTheExactMessage)
{
    const QString notExecutable = path(u"data.txt"_s);
    writeFileBytes(notExecutable, "exit 0\n");
    // A missing working folder gives the same ENOENT as a missing program, and the message still
    // names the program, not the folder.
    const struct
    {
        QString program;
        QString folder;
        int error;
    } rows[] = {
        {u"kiv-no-such-program"_s, QString(), ENOENT},
        {u"/nonexistent/kivb"_s, QString(), ENOENT},
        {u"sh"_s, u"/nonexistent/folder"_s, ENOENT},
        {notExecutable, QString(), EACCES},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.program.toStdString());
        try {
            ExecuteProcess(r.program, {u"-c"_s, u"exit 0"_s}, r.folder);
            ADD_FAILURE() << "started";
        } catch (const EOSError &e) {
            EXPECT_EQ(e.errorCode(), r.error);
            EXPECT_EQ(e.message(),
                u"Failed to execute \"%1\", error code: %2"_s.arg(r.program).arg(r.error));
        }
    }
}

TEST_F(ProcessTest, noWaitReturnsOnceStarted)
{
    const QString flag = path(u"flag"_s);
    const QString done = path(u"done"_s);
    // The child waits for a file that only appears after ExecuteProcess has returned.
    const QString script = u"while [ ! -e \"$1\" ]; do sleep 0.01; done; touch \"$2\""_s;
    EXPECT_EQ(ExecuteProcess(
                  u"sh"_s, {u"-c"_s, script, u"sh"_s, flag, done}, QString(), ProcessWait::NoWait),
        0);
    // This cannot race: the child creates done only after it sees flag, which is written on the
    // next line.
    EXPECT_FALSE(FileExists(done));
    writeFileBytes(flag, "go");
    const kivtest::Watchdog watchdog;
    while (!FileExists(done))
        Sleep(10);
}

} // namespace
} // namespace kiv
