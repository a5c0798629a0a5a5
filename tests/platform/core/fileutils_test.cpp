/*
 * Exercises the file routines on real files: opening, copying, searching, path handling, private
 * folders, and record and text files. Routines that answer a bool leave their error number for
 * IOResult, while the others raise. The fixture gives each of its tests an empty temporary folder,
 * in which put() creates files and modeOf() reads back type and rights. Tests that change the
 * environment or the current folder save the old state first and restore it.
 */
#include "platform/core/exceptions.h"
#include "platform/core/filepath.h"
#include "platform/core/fileutils.h"
#include "platform/core/random.h"
#include "platform/core/searchrec.h"
#include "platform/core/textfilewriter.h"
#include "platform/core/typedfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The temporary folder is removed with its contents when the fixture is destroyed, so tests cannot
// see each other's files.
class FilesTest : public testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString put(const QString &name, const QByteArray &content = "data")
    {
        writeFileBytes(path(name), content);
        return path(name);
    }
    // Uses lstat, so a symbolic link is reported as a link and not as its target. A missing file
    // answers 0, which fails the checks on type and rights made here.
    static mode_t modeOf(const QString &fileName)
    {
        struct stat st;
        return ::lstat(QFile::encodeName(fileName).constData(), &st) == 0 ? st.st_mode : 0;
    }

    QTemporaryDir m_dir;
};

// Testing for write access must neither empty an existing file nor create a missing one, so
// content and absence are checked after the call.
TEST_F(FilesTest, openTestNeverChangesTheFile)
{
    const QString file = put(u"out.txt"_s, "keep me");
    for (FileAccess access : {FileAccess::Read, FileAccess::Write, FileAccess::ReadWrite}) {
        SCOPED_TRACE(int(access));
        EXPECT_TRUE(canOpenFile(file, access));
        EXPECT_EQ(readFileBytes(file), "keep me");
    }
    // Drops any error left behind earlier, so that the next one read belongs to the failing call
    // below.
    IOResult();
    EXPECT_FALSE(canOpenFile(path(u"absent.txt"_s), FileAccess::Write));
    EXPECT_FALSE(QFile::exists(path(u"absent.txt"_s)));
    EXPECT_EQ(IOResult(), ENOENT);
    EXPECT_EQ(IOResult(), 0); // reading resets it
    EXPECT_FALSE(canOpenFile(m_dir.path(), FileAccess::Read)); // a folder is no file
    EXPECT_EQ(IOResult(), EISDIR);
}

TEST_F(FilesTest, wholeFilesAndTheRoutinesAnsweringBool)
{
    // The length is given because the first byte is zero and would otherwise end the string at
    // once.
    const QString a = put(u"a.bin"_s, QByteArray("\0\1\2", 3));
    EXPECT_EQ(readFileBytes(a), QByteArray("\0\1\2", 3));
    EXPECT_EQ(FileSize(a), 3);
    EXPECT_TRUE(FileAge(a).isValid());
    EXPECT_FALSE(FileAge(path(u"none"_s)).isValid());
    // Answers -1 for a missing file, which keeps it distinct from an empty one of size 0.
    EXPECT_EQ(FileSize(path(u"none"_s)), -1);
    EXPECT_THROW(readFileBytes(path(u"none"_s)), EFOpenError);
    EXPECT_THROW(writeFileBytes(path(u"no/such/folder.txt"_s), "x"), EFCreateError);

    // Longer than the three bytes copied over it, so a copy that failed to shorten the target
    // would leave a visible tail.
    const QString b = put(u"b.bin"_s, "old longer content");
    EXPECT_TRUE(CopyFile(a, b));
    EXPECT_EQ(readFileBytes(b), QByteArray("\0\1\2", 3));
    EXPECT_TRUE(RenameFile(b, path(u"c.bin"_s)));
    EXPECT_FALSE(FileExists(b));
    EXPECT_TRUE(DeleteFile(path(u"c.bin"_s)));
    EXPECT_FALSE(DeleteFile(path(u"c.bin"_s)));
    EXPECT_EQ(IOResult(), ENOENT);
    EXPECT_FALSE(CopyFile(path(u"none"_s), b));
    EXPECT_EQ(IOResult(), ENOENT);

    EXPECT_TRUE(ForceDirectories(path(u"x/y/z"_s)));
    EXPECT_TRUE(DirectoryExists(path(u"x/y/z"_s)));
    EXPECT_FALSE(FileExists(path(u"x/y/z"_s)));
    EXPECT_FALSE(ForceDirectories(a + u"/sub"_s)); // a file is in the way
    EXPECT_FALSE(CreateDir(path(u"x"_s)));
    EXPECT_EQ(IOResult(), EEXIST);
    EXPECT_FALSE(RemoveDir(path(u"x"_s))); // not empty
    EXPECT_TRUE(RemoveDir(path(u"x/y/z"_s)));
}

TEST_F(FilesTest, atomicWriteReplacesWithOwnerOnlyRights)
{
    const QString file = put(u"store.xml"_s, "old");
    writeFileAtomically(file, "new");
    EXPECT_EQ(readFileBytes(file), "new");
    // The new file is readable and writable by its owner alone, whatever rights the replaced one
    // had.
    EXPECT_EQ(modeOf(file) & 0777, 0600u);
    // The listing holds the one file, so no temporary file was left beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList {u"store.xml"_s});
}

struct MaskRow
{
    const char *mask;
    // Adds kinds of entries to the ordinary files and does not filter by them: with faDirectory,
    // "*.txt" finds the folder sub.txt as well as the text files. With 0, folders and names
    // starting with a point are left out.
    int attributes;
    // Compared in order, so the search must answer sorted names, with capitals before small
    // letters.
    QStringList found;
};

TEST_F(FilesTest, findFirstMaskTable)
{
    for (const QString &name : {u"rep01.txt"_s, u"rep1.txt"_s, u"report.doc"_s, u"a.b.c"_s,
             u"noext"_s, u".hidden"_s, u"Rep02.TXT"_s})
        put(name);
    ASSERT_TRUE(CreateDir(path(u"sub.txt"_s)));
    const MaskRow rows[] = {
        {"*", 0,
            {u"Rep02.TXT"_s, u"a.b.c"_s, u"noext"_s, u"rep01.txt"_s, u"rep1.txt"_s,
                u"report.doc"_s}},
        {"*.*", 0,
            {u"Rep02.TXT"_s, u"a.b.c"_s, u"noext"_s, u"rep01.txt"_s, u"rep1.txt"_s,
                u"report.doc"_s}},
        {"rep??.txt", 0, {u"rep01.txt"_s}},
        {"rep*.txt", 0, {u"rep01.txt"_s, u"rep1.txt"_s}},
        {"*.txt", faDirectory, {u"rep01.txt"_s, u"rep1.txt"_s, u"sub.txt"_s}},
        {"?.b.?", 0, {u"a.b.c"_s}},
        {"*.hidden", 0, {}},
        {"*.hidden", faHidden, {u".hidden"_s}},
        {".*", faDirectory | faHidden, {u"."_s, u".."_s, u".hidden"_s}},
        {"none*", faAnyFile, {}},
    };
    for (const MaskRow &r : rows) {
        SCOPED_TRACE(r.mask);
        QStringList found;
        TSearchRec rec;
        // Both search calls answer 0 for an entry found. The loop ends with ENOENT, whether
        // entries ran out or none matched, and the record is closed either way.
        int rc = FindFirst(path(QString::fromLatin1(r.mask)), r.attributes, rec);
        for (; rc == 0; rc = FindNext(rec))
            found.append(rec.Name);
        FindClose(rec);
        EXPECT_EQ(rc, ENOENT);
        EXPECT_EQ(found, r.found);
    }
}

TEST_F(FilesTest, findFirstDescribesTheEntry)
{
    put(u"one.txt"_s, "12345");
    ASSERT_TRUE(CreateDir(path(u"dir"_s)));
    TSearchRec rec;
    ASSERT_EQ(FindFirst(m_dir.path() + u"\\one.*"_s, faAnyFile, rec), 0); // "\" separates too
    EXPECT_EQ(rec.Name, u"one.txt"_s);
    EXPECT_EQ(rec.Size, 5);
    // Masked to the two flags of interest, so other attributes of the file cannot disturb the
    // comparison.
    EXPECT_EQ(rec.Attr & (faArchive | faDirectory), faArchive);
    EXPECT_EQ(rec.Time, FileAge(path(u"one.txt"_s)));
    ASSERT_EQ(FindFirst(path(u"d*"_s), faDirectory, rec), 0);
    EXPECT_EQ(rec.Attr & faDirectory, faDirectory);
    // A missing folder gives the same code as a mask without matches, so a caller cannot tell them
    // apart by it.
    EXPECT_EQ(FindFirst(path(u"missing/*"_s), faAnyFile, rec), ENOENT);
}

// Matching "abcbc" with "a*bc" needs a second try: the star first stops before the inner "bc",
// where text is left over, and has to be extended to "bc". An empty name matches "*" but not "?".
TEST(FileMask, wildcards)
{
    const struct
    {
        const char *name;
        const char *mask;
        bool matches;
    } rows[] = {
        {"abc", "a*c", true},
        {"ac", "a*c", true},
        {"abcbc", "a*bc", true},
        {"abcd", "a*c", false},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"ABC", "abc", false},
        {"abc", "*", true},
        {"", "*", true},
        {"", "?", false},
        {"noext", "*.*", true},
        {"a.b", "*.", false},
        {"x.txt", "*.txt", true},
        {"x.txt.bak", "*.txt", false},
        {"a*b", "a*b", true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.name) + " ~ " + r.mask);
        EXPECT_EQ(MatchesMask(QString::fromLatin1(r.name), QString::fromLatin1(r.mask)), r.matches);
    }
}

// Both kinds of slash separate folders, and the parts keep the kind they came with. The folder
// loses its trailing separator unless it is the root. An extension starts at the last point of the
// file name itself, so "dir.d/noext" has none and "a.tar.gz" has ".gz".
TEST(FilePath, routinesAcceptBothSeparators)
{
    const struct
    {
        QString name;
        QString path;
        QString dir;
        QString file;
        QString ext;
        QString changed; // ChangeFileExt(name, ".rtf")
    } rows[] = {
        {u"/tmp/rep/a.txt"_s, u"/tmp/rep/"_s, u"/tmp/rep"_s, u"a.txt"_s, u".txt"_s,
            u"/tmp/rep/a.rtf"_s},
        {u".\\out\\отчёт.html"_s, u".\\out\\"_s, u".\\out"_s, u"отчёт.html"_s, u".html"_s,
            u".\\out\\отчёт.rtf"_s},
        {u"dir.d/noext"_s, u"dir.d/"_s, u"dir.d"_s, u"noext"_s, QString(), u"dir.d/noext.rtf"_s},
        {u"a.tar.gz"_s, QString(), QString(), u"a.tar.gz"_s, u".gz"_s, u"a.tar.rtf"_s},
        {u"/a.txt"_s, u"/"_s, u"/"_s, u"a.txt"_s, u".txt"_s, u"/a.rtf"_s},
        {u"c:\\dir\\"_s, u"c:\\dir\\"_s, u"c:\\dir"_s, QString(), QString(), u"c:\\dir\\.rtf"_s},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name.toStdString());
        EXPECT_EQ(ExtractFilePath(r.name), r.path);
        EXPECT_EQ(ExtractFileDir(r.name), r.dir);
        EXPECT_EQ(ExtractFileName(r.name), r.file);
        EXPECT_EQ(ExtractFileExt(r.name), r.ext);
        EXPECT_EQ(ChangeFileExt(r.name, u".rtf"_s), r.changed);
    }
    // An empty extension takes the point away too.
    EXPECT_EQ(ChangeFileExt(u"a.txt"_s, QString()), u"a"_s);
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/tmp"_s), u"/tmp/"_s);
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"c:\\tmp\\"_s), u"c:\\tmp\\"_s);
    // An empty path becomes the root folder, so a caller that means the current folder must not
    // pass an empty string.
    EXPECT_EQ(IncludeTrailingPathDelimiter(QString()), u"/"_s);
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/tmp\\"_s), u"/tmp"_s);
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/"_s), u"/"_s);
    EXPECT_EQ(SetDirSeparators(u".\\a\\b"_s), u"./a/b"_s);
}

TEST_F(FilesTest, expandFileNameResolvesRelativePaths)
{
    // The current folder belongs to the whole process, so it is kept here and set back at the end,
    // before the fixture removes the temporary folder.
    const QString saved = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(m_dir.path()));
    // Asked from the system and not taken from m_dir, because the temporary path may itself lead
    // through a symbolic link and then read differently.
    const QString here = GetCurrentDir();
    // No folder "out" exists here, so ".." has to be resolved in the text of the path alone.
    EXPECT_EQ(ExpandFileName(u".\\out\\..\\rep.txt"_s), here + u"/rep.txt"_s);
    EXPECT_EQ(ExpandFileName(u"sub/"_s), here + u"/sub/"_s);
    EXPECT_EQ(ExpandFileName(u"/a/./b/../c"_s), u"/a/c"_s);
    EXPECT_EQ(ExpandFileName(u"/"_s), u"/"_s);
    SetCurrentDir(saved);
}

// The same seed makes the first candidate name predictable. One run learns the name, a link is put
// in its place, and a second run with that seed must pass over it and choose another.
TEST_F(FilesTest, uniqueFilesSkipAnExistingSymbolicLink)
{
    const QString target = path(u"target"_s);
    setUniqueFileSeed(7);
    const QString first = createUniqueFile(m_dir.path(), u"vorn"_s, u".txt"_s);
    ASSERT_TRUE(QFile::remove(first));
    // The target does not exist, so a plain existence test that follows links would wrongly take
    // this name as free.
    ASSERT_EQ(
        ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(first).constData()), 0);

    setUniqueFileSeed(7);
    const QString made = createUniqueFile(m_dir.path(), u"vorn"_s, u".txt"_s);
    EXPECT_NE(made, first);
    EXPECT_TRUE(made.startsWith(path(u"vorn"_s)));
    EXPECT_TRUE(made.endsWith(u".txt"_s));
    EXPECT_FALSE(QFile::exists(target)); // the link was never followed
    EXPECT_TRUE(S_ISLNK(modeOf(first)));
    EXPECT_TRUE(S_ISREG(modeOf(made)));
    EXPECT_EQ(modeOf(made) & 0777, 0600u);
    EXPECT_EQ(FileSize(made), 0);

    // A missing folder cannot be cured by trying another name, so the call has to end with an
    // exception.
    EXPECT_THROW(createUniqueFile(path(u"missing"_s), u"vorn"_s, u".txt"_s), EInOutError);
}

// The scripts' Random starts every run at the same seed. Names taken from it were the same in
// every run, so a folder holding a thousand files of earlier runs refused every name.
TEST_F(FilesTest, uniqueFilesIgnoreTheScriptsSequence)
{
    constexpr int kLeftovers = 1000;
    setRandomSeed(0);
    for (int i = 0; i < kLeftovers; ++i) {
        // Occupies the names that the scripts' sequence would give: prefix, number in capital
        // hexadecimal digits, extension.
        QFile leftover(
            path(u"vorn"_s + QString::number(Random(2147483647), 16).toUpper() + u".txt"_s));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    setRandomSeed(0);
    const QString made = createUniqueFile(m_dir.path(), u"vorn"_s, u".txt"_s);
    EXPECT_EQ(FileSize(made), 0);
    // Nor does making a name move the scripts' sequence.
    setRandomSeed(0);
    // The first draw after seeding. The same draw must come out below although a unique name was
    // made in between.
    const int expected = Random(1000);
    setRandomSeed(0);
    createUniqueFile(m_dir.path(), u"vorn"_s, u".txt"_s);
    EXPECT_EQ(Random(1000), expected);
}

// The folder is answered with a trailing slash, and a name that already has one is accepted. A
// link is refused even though it leads to a folder of the same user.
TEST_F(FilesTest, privateFolderRefusesLinksAndForeignFolders)
{
    const QString made = ensurePrivateFolder(path(u"KIVVorn"_s));
    EXPECT_EQ(made, path(u"KIVVorn/"_s));
    EXPECT_EQ(modeOf(path(u"KIVVorn"_s)) & 0777, 0700u);
    EXPECT_EQ(ensurePrivateFolder(made), made); // an existing one of ours is fine

    ASSERT_TRUE(CreateDir(path(u"elsewhere"_s)));
    ASSERT_EQ(::symlink(QFile::encodeName(path(u"elsewhere"_s)).constData(),
                  QFile::encodeName(path(u"link"_s)).constData()),
        0);
    put(u"plain"_s);

    // A folder of another user: one we hand over when running as root, else the root folder.
    QString foreign = u"/"_s;
    // Only root can give a folder away, and for root "/" is no foreign folder, so each case needs
    // its own example.
    if (::geteuid() == 0) {
        foreign = path(u"foreign"_s);
        ASSERT_TRUE(CreateDir(foreign));
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    }
    const struct
    {
        QString dir;
        int error;
    } rows[] = {{path(u"link"_s), ELOOP}, {path(u"plain"_s), ENOTDIR}, {foreign, EPERM}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.dir.toStdString());
        try {
            ensurePrivateFolder(r.dir);
            // Reached only when no exception came; a wrong error number is reported by the handler
            // instead.
            ADD_FAILURE() << "accepted";
        } catch (const EInOutError &e) {
            EXPECT_EQ(e.errorCode(), r.error);
        }
    }
}

// Rights of group and others are removed, but the owner's are not extended: 0755 becomes 0700,
// while 0500 stays 0500.
TEST_F(FilesTest, privateFolderTakesTheRightsOfOthersOff)
{
    const struct
    {
        mode_t before;
        mode_t after;
    } rows[] = {{0777, 0700}, {0755, 0700}, {0750, 0700}, {0705, 0700}, {0700, 0700}, {0500, 0500}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.before);
        // The mode in octal becomes part of the name, as in open755, so each row works on a folder
        // of its own.
        const QString dir = path(u"open%1"_s.arg(r.before, 0, 8));
        ASSERT_TRUE(CreateDir(dir));
        // Set explicitly, because the process's umask could take away rights given at creation.
        ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), r.before), 0);
        EXPECT_EQ(ensurePrivateFolder(dir), dir + u'/');
        EXPECT_EQ(modeOf(dir) & 0777, r.after);
    }
}

// Neither base folder exists beforehand, so the routines have to create the whole path, with the
// last folder closed to others.
TEST_F(FilesTest, userFoldersAreCreatedOwnerOnly)
{
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(u"config"_s)));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path(u"cache"_s)));
    const QString config = userConfigFolder();
    const QString cache = userCacheFolder();
    // Put back before the checks, so a failing check cannot leave the redirected folders behind.
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("XDG_CACHE_HOME", savedCache);

    EXPECT_EQ(config, path(u"config/kiv/"_s));
    EXPECT_EQ(cache, path(u"cache/kiv/"_s));
    EXPECT_EQ(modeOf(config) & 0777, 0700u);
    EXPECT_EQ(modeOf(cache) & 0777, 0700u);
}

// TMP goes before TMPDIR, and /tmp/ is used when none of the three is set. The answer ends in
// exactly one slash, whether or not the variable has one.
TEST(TemporaryFolder, firstSetVariableWins)
{
    const char *names[] = {"TEMP", "TMP", "TMPDIR"};
    QByteArray saved[3];
    // All three are cleared first; a value inherited from the environment would otherwise hide the
    // fallback.
    for (int i = 0; i < 3; ++i) {
        saved[i] = qgetenv(names[i]);
        qunsetenv(names[i]);
    }
    const QString fallback = temporaryFolder();
    qputenv("TMPDIR", "/var/tmpdir");
    const QString fromTmpdir = temporaryFolder();
    qputenv("TMP", "/var/tmp/");
    const QString fromTmp = temporaryFolder();
    for (int i = 0; i < 3; ++i) {
        // A null array means the variable was not set. It is removed again, since writing an empty
        // value would leave it defined.
        if (saved[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
    }
    EXPECT_EQ(fallback, u"/tmp/"_s);
    EXPECT_EQ(fromTmpdir, u"/var/tmpdir/"_s);
    EXPECT_EQ(fromTmp, u"/var/tmp/"_s);
}

TEST_F(FilesTest, typedFileOfLittleEndianRecords)
{
    constexpr qsizetype kSize = 68;
    // Builds a full record with the id in its first four bytes, lowest byte first, and zeros after
    // it.
    auto record = [](quint32 id) {
        QByteArray r(kSize, '\0');
        qToLittleEndian(id, r.data());
        return r;
    };
    TypedFile file(path(u"protocol.dat"_s), kSize);
    EXPECT_THROW(file.Reset(), EInOutError); // Reset needs an existing file
    file.Rewrite();
    for (quint32 id : {10u, 20u, 30u})
        file.Write(record(id));
    EXPECT_EQ(file.FileSize(), 3);
    EXPECT_TRUE(file.Eof());
    // A record must have exactly the declared size; a shorter one is refused and not padded.
    EXPECT_THROW(file.Write("short"), EInOutError);
    file.Close();
    // Three records of 68 bytes make 204, so the file holds no header and nothing between records.
    EXPECT_EQ(FileSize(path(u"protocol.dat"_s)), 3 * kSize);

    file.Reset();
    // Positions count records from 0, so 1 is the record with id 20; reading it moves the position
    // to 2.
    file.Seek(1);
    EXPECT_EQ(qFromLittleEndian<quint32>(file.Read().constData()), 20u);
    EXPECT_EQ(file.FilePos(), 2);
    file.Seek(1);
    file.Write(record(21)); // rewritten in place
    // Writing moved the position on as well, so it must go back to read the same record.
    file.Seek(1);
    EXPECT_EQ(qFromLittleEndian<quint32>(file.Read().constData()), 21u);
    // Takes the last record, id 30, so that the next read is the first one beyond the end.
    file.Read();
    try {
        file.Read();
        ADD_FAILURE() << "read past the end";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.errorCode(), TypedFile::kReadBeyondEnd);
    }
    file.Close();
    EXPECT_THROW(file.Read(), EInOutError);
}

TEST_F(FilesTest, textFileCreatesAndAppendsLines)
{
    const QString log = path(u"kiv.log"_s);
    {
        // Never closed explicitly: the line must have reached the file when the block ends.
        TextFileWriter writer(log, TextFileWriter::Mode::Append); // created when missing
        writer.writeLine(u"первая"_s);
    }
    {
        TextFileWriter writer(log, TextFileWriter::Mode::Append);
        // write() adds no line end, so this text and the next call form a single line.
        writer.write(u"вто"_s);
        writer.writeLine(u"рая"_s);
        writer.close();
        EXPECT_THROW(writer.writeLine(u"closed"_s), EInOutError);
    }
    EXPECT_EQ(QString::fromUtf8(readFileBytes(log)), u"первая\nвторая\n"_s);
    {
        // Create discards the two earlier lines, and writeLine() without a text leaves a bare line
        // end.
        TextFileWriter writer(log, TextFileWriter::Mode::Create);
        writer.writeLine();
    }
    EXPECT_EQ(readFileBytes(log), "\n");
    EXPECT_THROW(
        TextFileWriter(path(u"no/folder.log"_s), TextFileWriter::Mode::Create), EInOutError);
}

} // namespace
} // namespace kiv
