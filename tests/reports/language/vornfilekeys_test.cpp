/*
 * Runs short report texts whose keys start programs and save, delete, copy or open files, then
 * compares the disk and the reported errors with what is expected. The fixture fills the key table
 * and makes a temporary folder before a test; run() puts that folder into the text, executes it
 * through RunReportByKey and returns the result, the messages and the final LastErrText. Later
 * runs inside one test see the files that earlier runs left, so their order matters. The key table
 * and the splitting of a command into program and arguments are also checked directly, without a
 * run.
 */
#include "platform/core/codepage.h"
#include "platform/ui/opendocument.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornfilekeys.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace kiv;

namespace filekeystest {

// The marker text makes a file that cannot be opened differ from an empty one, so comparing with
// "" also proves that the file exists.
QByteArray readAll(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed ASSERT leaves this helper but not the calling test, which goes on with the failure
// recorded. The bytes are flushed when the QFile is destroyed, so a run started after the call
// sees them.
void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    file.write(bytes);
}

// The process's own children (running or not yet reaped), from /proc.
QSet<QString> ownChildren()
{
    QSet<QString> children;
    // Linux lists children under the thread that started them, so the lists of the process's
    // threads are joined. A program started from a helper thread is found this way too.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(::getpid()));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray list = readAll(tasks.filePath(task) + QStringLiteral("/children"));
        for (const QByteArray &pid : list.split(' ')) {
            // The pids are separated by blanks and the list may end with one: "12 34 " splits into
            // "12", "34" and an empty piece, which is skipped here.
            if (!pid.trimmed().isEmpty())
                children.insert(QString::fromLatin1(pid.trimmed()));
        }
    }
    return children;
}

struct Outcome
{
    bool done = false;
    QString messages;
    // Stays "<unset>" when the run never reaches the inspecting callback or has no such variable.
    // A test expecting "" therefore also proves that LastErrText was there.
    std::string lastErrText = "<unset>";
};

class VornFileKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Three families are needed because the texts mix file keys with keys such as -LET and
        // -DEF that give variables their values.
        const TKeyProcRegistration families[]
            = {RegisterRunControlKeys, RegisterVariableKeys, RegisterFileKeys};
        m_procs = BuildKeyProcs(families);
        // Hands the text back unchanged, so what a key writes can be compared literally. The
        // setting is made through a free function and would outlast the fixture, hence the reset
        // in TearDown.
        SetFormatExpander([](TRF &, const AnsiString &text) { return text; });
    }
    void TearDown() override { SetFormatExpander(nullptr); }

    // Runs the text with "@" standing for the test's folder.
    Outcome run(QString text)
    {
        // The text is taken by value, so the replacement touches only this copy. Every "@" is
        // replaced, which means a test text cannot contain one for itself.
        text.replace(u'@', m_dir.path());
        Outcome outcome;
        std::unique_ptr<TReports> reports;
        // Each message is followed by a bar, so "a" and "b" arrive as "a|b|". Tests look for a
        // part with contains() and do not compare the whole string.
        outcome.done = RunReportByKey(
            toAnsi(text), reports,
            [&outcome](const AnsiString &message) { outcome.messages += fromAnsi(message) + u'|'; },
            &m_procs,
            [&outcome](TRF &run) {
                // The value is copied out inside the callback, while the run and its variables
                // still exist; after the return only the Outcome is left.
                if (const TDef *def = run.Pars->Defs.FindVar("LastErrText"))
                    outcome.lastErrText = fromAnsi(def->Value).toStdString();
            });
        return outcome;
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // Filled by SetUp and passed to the run by address, so it has to be built before run() is
    // called.
    TKeyProcArray m_procs {};
};

TEST_F(VornFileKeys, TheFamilyFillsItsRows)
{
    // Built from the file family alone, so a row filled by another family cannot hide one that
    // this family leaves out. An empty list of faults is the pass.
    const TKeyProcRegistration files[] = {RegisterFileKeys};
    EXPECT_EQ(KeyProcFaults(BuildKeyProcs(files), FileKeyRows()), std::vector<std::string>());
}

TEST(VornDoCommand, ProgramAndArguments)
{
    struct Case
    {
        const char *command;
        const char *parameters;
        bool shell;
        const char *program;
        QStringList arguments;
    };
    // The first three columns go in, the last two are expected. A line end separates arguments
    // even at the end of the text, so "a\n" gives "a" and an empty second argument. When the
    // program is cut from the parameters, the rest stays one argument: "prog -x y" gives "-x y",
    // not two pieces. For the shell, command and parameters are joined by one blank even if the
    // command is empty, which is why "ls" becomes " ls".
    const Case cases[] = {
        {"prog", "", false, "prog", {}},
        // one argument per line, blanks kept inside an argument
        {"prog", "a b", false, "prog", {"a b"}},
        {"prog", "a b\r\nc\nd", false, "prog", {"a b", "c", "d"}},
        {"prog", "a\n", false, "prog", {"a", ""}},
        // no command: the program is cut off at the first blank outside quotes
        {"", "prog -x y", false, "prog", {"-x y"}},
        {"", "\"my prog\" -x", false, "my prog", {"-x"}},
        {"", "prog", false, "prog", {}},
        // the shell gets the command line as one string
        {"echo", "a; b", true, "sh", {"-c", "echo a; b"}},
        {"", "ls", true, "sh", {"-c", " ls"}},
    };
    for (const Case &c : cases) {
        const TDoCommand made = MakeDoCommand(c.command, c.parameters, c.shell);
        EXPECT_EQ(made.Program.toStdString(), c.program) << c.command << " / " << c.parameters;
        EXPECT_EQ(made.Arguments, c.arguments) << c.command << " / " << c.parameters;
    }
}

TEST_F(VornFileKeys, DoStartsProgramsWithTheirArgumentsIntact)
{
    // Without DOS no shell sees the argument: blanks and a semicolon stay one file name.
    Outcome outcome = run(QStringLiteral("-DO touch \"a b;c\" DIR @ -LET T x"));
    EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("a b;c"))));
    // An argument cut at the semicolon would have left this shorter name behind. DIR made the
    // test's folder the working folder, so the relative name lands where it is looked for.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a b"))));

    // With DOS the shell runs the command line; the run waits for it to end.
    outcome = run(QStringLiteral("-DO \"printf done >\" shell.txt DOS DIR @"));
    EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
    // Read straight after the run, so it holds "done" only if the run waited for the shell. The
    // redirection itself works because command and parameters are joined to "printf done >
    // shell.txt".
    EXPECT_EQ(readAll(path(QStringLiteral("shell.txt"))), "done");

    // The sub-keys stop at the first other token, which runs as the next key.
    outcome = run(QStringLiteral("-DO true \"\" HIDE OPER x -SAVETOFILE @/next.txt after"));
    EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
    EXPECT_EQ(readAll(path(QStringLiteral("next.txt"))), "after");
}

TEST_F(VornFileKeys, DoOfAMissingProgramIsAnErrorOfTheKey)
{
    // The failure to start must be reported when the run waits, when NOWAIT lets it go on, and
    // when the program is cut from the parameters. In the last text the message names the program
    // without its "-x".
    for (const char *text : {"-DO kiv-no-such-program \"\"", "-DO kiv-no-such-program \"\" NOWAIT",
             "-DO \"\" \"kiv-no-such-program -x\""}) {
        const Outcome outcome = run(QString::fromLatin1(text));
        EXPECT_FALSE(outcome.done) << text;
        EXPECT_TRUE(outcome.messages.contains(
            QStringLiteral("Failed to execute \"kiv-no-such-program\", error code: 2")))
            << text << ": " << outcome.messages.toStdString();
    }
}

TEST_F(VornFileKeys, DoWithNowaitLeavesNoChildToReap)
{
    // Taken before the run and subtracted afterwards, so children the test process already had do
    // not count.
    const QSet<QString> before = ownChildren();
    // The program is still running when the run ends: were it a child of ours it would be seen,
    // and it would stay a zombie once it ended.
    const Outcome outcome = run(QStringLiteral("-DO sleep 2 NOWAIT"));
    EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
    EXPECT_EQ(ownChildren() - before, QSet<QString>());
}

TEST_F(VornFileKeys, SaveToFileAndSaveVarToFile)
{
    // The three keys run in one text, so the variable set by -LET is there for the key after it.
    // It is set as "Var" and read as "VAR", which shows that case does not matter, and the last
    // name reaches the same folder through a backslash.
    const Outcome outcome = run(QStringLiteral("-SAVETOFILE @/a.txt \"two words\" "
                                               "-LET Var value -SAVEVARTOFILE @/b.txt VAR "
                                               "-SAVEVARTOFILE @\\c.txt NOSUCHVAR"));
    EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
    EXPECT_EQ(readAll(path(QStringLiteral("a.txt"))), "two words");
    EXPECT_EQ(readAll(path(QStringLiteral("b.txt"))), "value");
    // An unknown variable still makes a file, an empty one; without the file readAll would return
    // its marker.
    EXPECT_EQ(readAll(path(QStringLiteral("c.txt"))), "");
}

// A value may not take a written file out of its folder; what the key text wrote may. Nothing
// is written outside the folder "@/in", and a refused name ends the run with the key's error.
TEST_F(VornFileKeys, ValuesInFileNamesStayInTheirFolder)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("in")));
    struct Case
    {
        QString value;
        QString written; // the file the name reaches, or "" when it is refused
    };
    // Seen from "in", both "../escape" and "sub/../../escape" lead to "escape.txt" in the test's
    // folder, and the last value is an absolute path. Cyrillic letters, an apostrophe and a blank
    // are ordinary parts of a name and have to pass unchanged.
    const Case cases[] = {
        {QStringLiteral("plain"), QStringLiteral("in/plain.txt")},
        {QStringLiteral("Д'Арк ёж"), QStringLiteral("in/Д'Арк ёж.txt")},
        {QStringLiteral("../escape"), {}},
        {QStringLiteral("sub/../../escape"), {}},
        {path(QStringLiteral("escape")), {}},
    };
    for (const Case &c : cases) {
        for (const QString &key : {QStringLiteral("-SAVETOFILE \"@/in/%Name.txt\" text"),
                 QStringLiteral("-SAVEVARTOFILE \"@/in/[%Name].txt\" Name")}) {
            SCOPED_TRACE((c.value + u' ' + key).toStdString());
            const Outcome outcome
                = run(QStringLiteral("-DEF \"Name,") + c.value + QStringLiteral("\" ") + key);
            // An empty expected name stands for refusal, so the run must succeed exactly when a
            // name is given.
            EXPECT_EQ(outcome.done, !c.written.isEmpty()) << outcome.messages.toStdString();
            if (c.written.isEmpty()) {
                EXPECT_TRUE(outcome.messages.contains(u"отклонено: значение вносит в имя"))
                    << outcome.messages.toStdString();
            } else {
                EXPECT_TRUE(QFileInfo::exists(path(c.written)));
                // Removed so that the second key has to write the file itself and cannot pass on
                // what the first one left.
                QFile::remove(path(c.written));
            }
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("escape.txt"))));
            // Looks at the top level only, so a file rightly written into "in" would not count,
            // while one that got out under any other name would.
            EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList {});
        }
    }
    // The author's own ".." and folder stand.
    const Outcome outcome = run(QStringLiteral("-SAVETOFILE \"@/in/../lit.txt\" x"));
    EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
    EXPECT_EQ(readAll(path(QStringLiteral("lit.txt"))), "x");
}

// DELETEFILES and COPYFILES take their folders and masks from values only inside the folder
// the key text wrote: the files beside it ("@/keep.txt") are neither deleted nor copied.
TEST_F(VornFileKeys, ValuesInDeleteAndCopyStayInTheirFolder)
{
    struct Case
    {
        QString value;
        bool taken;
    };
    // "sub/.." leads back to "in" itself and is refused all the same. The last value holds no path
    // of its own, but the environment variable set below would turn it into the test's folder.
    const Case cases[] = {
        {QStringLiteral("sub"), true},
        {QStringLiteral(".."), false},
        {QStringLiteral("sub/.."), false},
        {m_dir.path(), false},
        {QStringLiteral("%KIV_TEST_ROOT%"), false},
    };
    qputenv("KIV_TEST_ROOT", m_dir.path().toLocal8Bit());
    for (const Case &c : cases) {
        for (const QString &key : {QStringLiteral("-DELETEFILES \"@/in/%Name\" \"*.txt\""),
                 QStringLiteral("-DELETEFILES \"@/in\" \"%Name/*.txt\""),
                 QStringLiteral("-COPYFILES \"@/in/%Name/*.txt\" @/out")}) {
            SCOPED_TRACE((c.value + u' ' + key).toStdString());
            ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("in/sub")));
            ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("out")));
            // The name matches "*.txt", so a folder or mask that got out of "in" would delete this
            // file or copy it to "out". Both files are written anew for each key because an
            // accepted delete removes "a.txt".
            writeFile(path(QStringLiteral("keep.txt")), "k");
            writeFile(path(QStringLiteral("in/sub/a.txt")), "a");
            const Outcome outcome
                = run(QStringLiteral("-DEF \"Name,") + c.value + QStringLiteral("\" ") + key);
            EXPECT_EQ(outcome.done, c.taken) << outcome.messages.toStdString();
            if (!c.taken) {
                EXPECT_TRUE(outcome.messages.contains(u"отклонено: значение вносит в имя"))
                    << outcome.messages.toStdString();
            }
            EXPECT_EQ(readAll(path(QStringLiteral("keep.txt"))), "k");
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out/keep.txt"))));
            // Removed after each key, so a copy made in one round cannot be taken for the result
            // of the next.
            QDir(path(QStringLiteral("out"))).removeRecursively();
        }
    }
    qunsetenv("KIV_TEST_ROOT");
}

TEST_F(VornFileKeys, DeleteFiles)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("d/sub")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("d/keep")));
    writeFile(path(QStringLiteral("d/a.txt")), "a");
    writeFile(path(QStringLiteral("d/b.log")), "b");
    writeFile(path(QStringLiteral("d/sub/c.txt")), "c");

    // The part before the bar holds masks for files, the part after it masks for subfolders.
    // "a.txt" goes by the first and "sub" with its content by the second, while "b.log" and "keep"
    // match neither.
    Outcome outcome = run(QStringLiteral("-DELETEFILES @/d \"*.txt|su*\""));
    EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
    EXPECT_EQ(outcome.lastErrText, "");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("d/a.txt"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("d/b.log"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("d/sub"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("d/keep"))));

    // A missing folder is no error.
    outcome = run(QStringLiteral("-DELETEFILES @/missing *"));
    EXPECT_TRUE(outcome.done);
    EXPECT_EQ(outcome.lastErrText, "");

    // "|DEL" removes the folder too; "%NAME%" is read from the environment.
    qputenv("KIV_TEST_DELETE_ROOT", m_dir.path().toLocal8Bit());
    // The word after the bar is given in lower case with blanks around it and still counts. The
    // masks take everything that the first run left, so the folder is empty and can go too.
    outcome = run(QStringLiteral("-DELETEFILES \"%KIV_TEST_DELETE_ROOT%/d| del \" \"*|*\""));
    qunsetenv("KIV_TEST_DELETE_ROOT");
    EXPECT_EQ(outcome.lastErrText, "");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("d"))));
}

TEST_F(VornFileKeys, CopyFilesTexts)
{
    QDir root(m_dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("src")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("dst")));
    for (int i = 1; i <= 5; ++i)
        writeFile(path(QStringLiteral("src/f%1.txt").arg(i)), QByteArray::number(i));
    writeFile(path(QStringLiteral("src/other.dat")), "o");
    writeFile(path(QStringLiteral("dst/f1.txt")), "old");

    // Slash and backslash are mixed in one path on purpose. The target already has an "f1.txt"
    // with other content, which must be overwritten, and "other.dat" must stay behind because the
    // mask does not match it.
    Outcome outcome = run(QStringLiteral("-COPYFILES @/src\\*.txt @/dst"));
    EXPECT_EQ(outcome.lastErrText, "");
    EXPECT_EQ(readAll(path(QStringLiteral("dst/f1.txt"))), "1");
    EXPECT_EQ(readAll(path(QStringLiteral("dst/f5.txt"))), "5");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("dst/other.dat"))));

    // Copied onto themselves: five failures, three names, and no file emptied.
    outcome = run(QStringLiteral("-COPYFILES @/src\\*.txt @\\src\\"));
    EXPECT_EQ(QString::fromStdString(outcome.lastErrText),
        QStringLiteral("Некоторые файлы скопировались некорректно. Количество таких файлов: 5."
                       "\r\nфайл: f1.txt\r\nфайл: f2.txt\r\nфайл: f3.txt\r\n..."));
    // Opening a target for writing before noticing that it is the source would have emptied it;
    // the digits prove that the content survived.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(readAll(path(QStringLiteral("src/f%1.txt").arg(i))), QByteArray::number(i));

    outcome = run(QStringLiteral("-COPYFILES @/none\\*.txt @/dst"));
    EXPECT_EQ(QString::fromStdString(outcome.lastErrText),
        QStringLiteral(
            "Ошибка копирования. Заданы не существующие исходные или конечные каталоги."));

    // An empty text copies nothing and leaves the text empty.
    outcome = run(QStringLiteral("-COPYFILES \"\" @/dst"));
    EXPECT_EQ(outcome.lastErrText, "");
}

TEST_F(VornFileKeys, OpenByExtOpensOnlyExistingFiles)
{
    // Declared before the recorder, which keeps a reference to it, so the list outlives the
    // callback that appends to it.
    QStringList opened;
    const ScopedDocumentOpener recorder([&opened](const QUrl &url) {
        opened.append(url.toLocalFile());
        return true;
    });
    writeFile(path(QStringLiteral("doc.txt")), "x");
    // The missing file is passed over without a message to the opener and without failing the run,
    // so a single name is recorded.
    Outcome outcome = run(QStringLiteral("-OPENBYEXT @/doc.txt -OPENBYEXT @/missing.txt"));
    EXPECT_TRUE(outcome.done) << outcome.messages.toStdString();
    EXPECT_EQ(opened, QStringList {path(QStringLiteral("doc.txt"))});

    // The desktop refusing is the platform's execution error.
    const ScopedDocumentOpener refusing([](const QUrl &) { return false; });
    // The refusing opener was set while the recorder was still in scope and is the one in force
    // here. Locals are destroyed in reverse order, so it is also the first to go.
    outcome = run(QStringLiteral("-OPENBYEXT @/doc.txt"));
    EXPECT_FALSE(outcome.done);
    EXPECT_TRUE(outcome.messages.contains(QStringLiteral("Failed to execute \"%1\", error code: 0")
                                              .arg(path(QStringLiteral("doc.txt")))))
        << outcome.messages.toStdString();
}

} // namespace filekeystest
