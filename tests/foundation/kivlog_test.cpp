/*
 * Drives the diagnostic log through real files: where a record lands, how its line reads, when a
 * log refuses its file, and what is masked before writing. The fixture supplies a folder, a
 * settable clock and a ready log. Tests that need a log in its unopened state build their own
 * DiagnosticLog, because a log settles on its destination at the first write and stays with it.
 * The free logging functions and the debug hook are checked by reading the fixture log's file
 * afterwards.
 */
#include "filemode.h"
#include "foundation/kivlog.h"
#include "foundation/kivparam.h"
#include "logfixture.h"
#include "platform/core/environment.h"
#include "platform/core/varianttesting.h"

#include <QDateTime>
#include <QFile>

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

void setModified(const QString &fileName, TDateTime when)
{
    const qint64 ms = toQDateTime(when).toMSecsSinceEpoch();
    // The remainder in milliseconds becomes nanoseconds: a time ending in .123 gives 123 * 1000000
    // = 123000000.
    const timespec times[2]
        = {{ms / 1000, (ms % 1000) * 1000000}, {ms / 1000, (ms % 1000) * 1000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(fileName).constData(), times, 0), 0);
}

bool isSymbolicLink(const QString &name)
{
    struct stat st
    { };
    // lstat looks at the entry itself, so a link whose target is missing still counts as a link; a
    // name that does not exist gives false.
    return ::lstat(QFile::encodeName(name).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Standard error goes to a file for the object's lifetime; text() gives what was written.
class CapturedStandardError
{
public:
    // The original descriptor is duplicated in the initialiser list, before the body redirects
    // standard error, so there is something to go back to. O_TRUNC lets the rows of one test reuse
    // the file name without seeing earlier output.
    explicit CapturedStandardError(const QString &file)
        : m_file(file)
        , m_saved(::dup(STDERR_FILENO))
    {
        const int fd
            = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CapturedStandardError() { restore(); }
    QString text()
    {
        restore();
        return QString::fromUtf8(readFileBytes(m_file));
    }

private:
    void restore()
    {
        // A negative descriptor means already restored. The exchange below sets it, so text()
        // followed by the destructor does not close the same number twice.
        if (m_saved < 0)
            return;
        ::dup2(m_saved, STDERR_FILENO);
        ::close(std::exchange(m_saved, -1));
    }

    QString m_file;
    int m_saved;
};

bool isRegularFile(const QString &name)
{
    struct stat st
    { };
    return ::lstat(QFile::encodeName(name).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

using DiagnosticLogTest = LogFixture;

// Every row occupies the day file's name before a new log's first write. The expected output holds
// the reason once, then both records, so the second write must not repeat the reason.
TEST_F(DiagnosticLogTest, aRefusedDayFileSendsTheLogToStandardErrorWithOneLineWhy)
{
    const QString victim = m_dir.filePath(u"victim"_s);
    const struct
    {
        const char *name;
        std::function<void()> plant; // puts something at the day file's name
        const char16_t *reason;
        bool needsRoot;
    } rows[] = {
        {"another user's file",
            [&] {
                writeFileBytes(logFile(), "foreign\n");
                ASSERT_EQ(::chown(QFile::encodeName(logFile()).constData(), 65534, 65534), 0);
            },
            u"Файл \"%1\" принадлежит другому пользователю", true},
        {"a symbolic link",
            [&] {
                ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(),
                              QFile::encodeName(logFile()).constData()),
                    0);
            },
            u"Файл \"%1\" является символической ссылкой", false},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(logFile()).constData(), 0600), 0); },
            u"\"%1\" не является обычным файлом", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && ::geteuid() != 0)
            continue;
        writeFileBytes(victim, "keep me\n");
        row.plant();
        DiagnosticLog log([this] { return m_dir.filePath(u"logs"_s); });
        CapturedStandardError captured(m_dir.filePath(u"stderr.txt"_s));
        log.writeRecord(u"первая"_s, u"A"_s, 0, 0);
        log.writeRecord(u"вторая"_s, u"B"_s, 36, 7);
        // The two arg calls work on separate strings before the + joins them: the path fills the
        // reason's %1, and the process id fills both %1 of the literals behind it.
        EXPECT_EQ(captured.text(),
            QString::fromUtf16(row.reason).arg(logFile())
                + u"; журнал пишется в стандартный поток ошибок\n"
                  u"#%1. 03.03.2024 10:15:30.123 : A : первая (0 -> 0)\n"
                  u"#%1. 03.03.2024 10:15:30.123 : B : вторая (36 -> 7)\n"_s.arg(processId()));
        EXPECT_EQ(readFileBytes(victim), "keep me\n");
        // Only the foreign file is regular here. Reading the FIFO would block, as it has no
        // writer, and the link's target was checked above.
        if (isRegularFile(logFile())) {
            EXPECT_EQ(readFileBytes(logFile()), "foreign\n");
        }
        // symlink and mkfifo fail on an existing name, so the name is freed for the next row.
        ASSERT_EQ(::unlink(QFile::encodeName(logFile()).constData()), 0);
    }
}

TEST_F(DiagnosticLogTest, recordGoesToTheDayFileInItsFormat)
{
    // A single space means that no record has been written yet; a log that was refused a folder
    // reports an empty name instead.
    EXPECT_EQ(m_log.fileName(), u" "_s);
    WriteLogRecord(u"Удалить запись?"_s, u"Вопрос пользователю"_s, 36, 6);
    EXPECT_EQ(m_log.fileName(), logFile());
    EXPECT_EQ(QString::fromUtf8(readFileBytes(logFile())),
        u"#%1. 03.03.2024 10:15:30.123 : Вопрос пользователю : Удалить запись? (36 -> 6)\n"_s.arg(
            processId()));
    EXPECT_EQ(modeOf(logFile()), 0600u);
}

// The file is chosen at the first write. The second record comes 1.001 seconds later, on the next
// day, and carries its own date, yet it still lands in the file of the 3rd.
TEST_F(DiagnosticLogTest, afterMidnightTheProcessKeepsItsFile)
{
    m_clock.setNow(EncodeDateTime(2024, 3, 3, 23, 59, 59, 999));
    WriteLogText(u"до"_s, u"A"_s);
    m_clock.setNow(EncodeDateTime(2024, 3, 4, 0, 0, 1, 0));
    WriteLogText(u"после"_s, u"B"_s);
    EXPECT_EQ(logLines(),
        (QStringList {u"03.03.2024 23:59:59.999 : A : до (0 -> 0)"_s,
            u"04.03.2024 00:00:01.000 : B : после (0 -> 0)"_s}));
    EXPECT_FALSE(FileExists(logFile(u"KIVLog04.Log"_s)));
}

TEST_F(DiagnosticLogTest, aFileFiveDaysOlderThanTheFirstWriteStartsAfresh)
{
    const TDateTime firstWrite = m_clock.now();
    // Age in days at the first write, and whether the old content is dropped. The limit of five
    // days is inclusive: 5 restarts the file, while 4.99, about 14 minutes short of it, does not.
    const QList<std::pair<double, bool>> rows {
        {30, true}, {5, true}, {4.99, false}, {1, false}, {0, false}};
    for (const auto &[age, restarted] : rows) {
        SCOPED_TRACE(age);
        DiagnosticLog log([this] { return m_dir.filePath(u"logs"_s); });
        writeFileBytes(logFile(), "earlier record\n");
        // Has to follow the write above, which stamps the file with the current time.
        setModified(logFile(), firstWrite - age);
        log.writeRecord(u"новая"_s, u"C"_s, 0, 0);
        log.writeRecord(u"вторая"_s, u"C"_s, 0, 0);
        QStringList expected {u"03.03.2024 10:15:30.123 : C : новая (0 -> 0)"_s,
            u"03.03.2024 10:15:30.123 : C : вторая (0 -> 0)"_s};
        if (!restarted)
            expected.prepend(u"earlier record"_s);
        EXPECT_EQ(logLines(), expected);
    }
}

TEST_F(DiagnosticLogTest, aSymbolicLinkAtTheLogsNameIsNotFollowed)
{
    const QString victim = m_dir.filePath(u"victim"_s);
    writeFileBytes(victim, "keep me\n");
    // Thirty days is old enough for a restart, so following the link would show either as an
    // emptied victim or as an added record.
    setModified(victim, m_clock.now() - 30);
    ASSERT_EQ(
        ::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(logFile()).constData()),
        0);
    WriteLogText(u"через ссылку"_s, u"A"_s);
    EXPECT_EQ(readFileBytes(victim), "keep me\n");

    // A dangling link is the other case: opening through it with creation allowed would make the
    // missing target.
    const QString absent = m_dir.filePath(u"absent"_s);
    ASSERT_EQ(::symlink(QFile::encodeName(absent).constData(),
                  QFile::encodeName(logFile(u"KIVLog04.Log"_s)).constData()),
        0);
    // m_log stays with the file of the 3rd, so the second link needs a new day and a new log.
    m_clock.setNow(EncodeDate(2024, 3, 4));
    DiagnosticLog fresh([this] { return m_dir.filePath(u"logs"_s); });
    fresh.writeRecord(u"через ссылку"_s, u"A"_s, 0, 0);
    EXPECT_FALSE(FileExists(absent));
    EXPECT_TRUE(isSymbolicLink(logFile()));
    EXPECT_TRUE(isSymbolicLink(logFile(u"KIVLog04.Log"_s)));
}

// A log ends up without a folder in two ways: its folder function gives an empty string, or
// ensurePrivateFolder refuses a path that is a symbolic link. The link leads to the logs folder,
// so a record written through it would turn up in logLines().
TEST_F(DiagnosticLogTest, withoutAFolderNothingIsEverLogged)
{
    DiagnosticLog none([] { return QString(); });
    none.writeRecord(u"x"_s, u"y"_s, 0, 0);
    EXPECT_EQ(none.fileName(), u""_s);

    const QString link = m_dir.filePath(u"linked"_s);
    ASSERT_EQ(::symlink(QFile::encodeName(m_dir.filePath(u"logs"_s)).constData(),
                  QFile::encodeName(link).constData()),
        0);
    DiagnosticLog refused([link] { return ensurePrivateFolder(link); });
    refused.writeRecord(u"x"_s, u"y"_s, 0, 0);
    EXPECT_EQ(refused.fileName(), u""_s);
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(DiagnosticLogTest, theProcessLogLivesInTheUsersOwnCacheFolder)
{
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(u"cache"_s)));
    DiagnosticLog process(logFolder);
    process.writeRecord(u"x"_s, u"y"_s, 0, 0);
    qputenv("XDG_CACHE_HOME", saved);
    const QString expected = m_dir.filePath(u"cache/kiv/KIVLog03.Log"_s);
    EXPECT_EQ(process.fileName(), expected);
    EXPECT_TRUE(FileExists(expected));
    EXPECT_EQ(modeOf(expected), 0600u);
    EXPECT_EQ(modeOf(m_dir.filePath(u"cache/kiv"_s)), 0700u);
}

TEST_F(DiagnosticLogTest, anExistingCacheFolderOpenToOthersIsClosed)
{
    const QString folder = m_dir.filePath(u"cache/kiv"_s);
    ASSERT_TRUE(ForceDirectories(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(u"cache"_s)));
    DiagnosticLog process(logFolder);
    process.writeRecord(u"x"_s, u"y"_s, 0, 0);
    qputenv("XDG_CACHE_HOME", saved);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_TRUE(FileExists(m_dir.filePath(u"cache/kiv/KIVLog03.Log"_s)));
}

TEST_F(DiagnosticLogTest, debugTextsAreLoggedOnlyOnceSwitchedOn)
{
    EXPECT_FALSE(IsDebugLogging());
    DebugHook(u"select 1"_s);
    EXPECT_TRUE(logLines().isEmpty());

    setDebugHook(LogDebug);
    EXPECT_TRUE(IsDebugLogging());
    DebugHook(u"select 2 (15 мс)"_s);
    EXPECT_EQ(
        logLines(), QStringList {u"03.03.2024 10:15:30.123 : Debug : select 2 (15 мс) (0 -> 0)"_s});
}

TEST_F(DiagnosticLogTest, debugParameterSwitchesTheHookOn)
{
    // DEBUG=N is tried first because the hook, once set, would stay on and hide a wrong answer to
    // it.
    setProgramArguments({u"/opt/kiv/kivb"_s, u"DEBUG=N"_s});
    applyDebugParameter(*MakeShared<TrParams>());
    EXPECT_FALSE(IsDebugLogging());
    setProgramArguments({u"/opt/kiv/kivb"_s, u"DEBUG=Y"_s});
    applyDebugParameter(*MakeShared<TrParams>());
    EXPECT_TRUE(IsDebugLogging());
    // The arguments outlive this test, so they are cleared for the ones that follow.
    setProgramArguments({});
}

TEST_F(DiagnosticLogTest, passwordsNeverReachTheLog)
{
    WriteLogText(u"Provider=PG;User ID=kiv;Password=\"s3cret\";Data Source=db"_s, u"Соединение"_s);
    // Sent before the hook is installed, so it must be absent from the two lines expected below.
    DebugHook(u"ignored"_s);
    setDebugHook(LogDebug);
    DebugHook(u"ALTER ROLE kiv PASSWORD 's3cret'"_s);
    const QByteArray content = readFileBytes(logFile());
    EXPECT_FALSE(content.contains("s3cret"));
    EXPECT_EQ(logLines(),
        (QStringList {
            u"03.03.2024 10:15:30.123 : Соединение : Provider=PG;User ID=kiv;Password=\"***\";Data Source=db (0 -> 0)"_s,
            u"03.03.2024 10:15:30.123 : Debug : ALTER ROLE kiv PASSWORD '***' (0 -> 0)"_s}));
}

TEST(MaskPasswords, connectionEntriesAndSqlLiteralsAfterAPasswordWord)
{
    // The value becomes *** while its quotes stay. Inside quotes a semicolon does not end the
    // value and a doubled apostrophe does not end the literal; an unterminated quote masks to the
    // end. An empty value stays empty. Where two spans overlap, one mask reaches to the further
    // end: in pwd 'a;Password=b'c;d=1 the literal stops after b but the entry's value only at the
    // semicolon, so ;d=1 is what remains.
    const QList<std::pair<QString, QString>> rows {
        {u"HostName=db;Password=secret;Database=kiv"_s, u"HostName=db;Password=***;Database=kiv"_s},
        {u"User ID=kiv;Password=\"se;cret\";Persist Security Info=True"_s,
            u"User ID=kiv;Password=\"***\";Persist Security Info=True"_s},
        {u"PWD = secret"_s, u"PWD = ***"_s},
        {u"host=db password='x y' dbname=kiv"_s, u"host=db password='***' dbname=kiv"_s},
        {u"OldPassword=abc;x=1"_s, u"OldPassword=***;x=1"_s},
        {u"ALTER ROLE kiv PASSWORD 'it''s'; SELECT 'keep'"_s,
            u"ALTER ROLE kiv PASSWORD '***'; SELECT 'keep'"_s},
        {u"exec SP_CHANGEPASSWORD 'old', 'new'"_s, u"exec SP_CHANGEPASSWORD '***', '***'"_s},
        {u"Password=\"unterminated"_s, u"Password=\"***"_s},
        {u"Password=;User=kiv"_s, u"Password=;User=kiv"_s},
        {u"select * from users where name = 'kiv'"_s, u"select * from users where name = 'kiv'"_s},
        {u"password authentication failed for user \"kiv\""_s,
            u"password authentication failed for user \"kiv\""_s},
        {u""_s, u""_s},
        // A literal after a password word ran into the entry's quoted value and the scan went
        // on behind it: the rest of the password was written out.
        {u"User ID=\"pwd'x\";Password=\"s'e;c'ret\""_s, u"User ID=\"pwd'***\""_s},
        {u"pwd 'a;Password=b'c;d=1"_s, u"pwd '***;d=1"_s},
    };
    for (const auto &[text, masked] : rows) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(MaskPasswords(text), masked);
    }
}

} // namespace
} // namespace kiv
