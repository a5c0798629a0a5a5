/*
 * Tests reading INI files and locating the settings file, using real files in a temporary folder.
 * Most tests write bytes to disk, open a TIniFile on the path and query it, so decoding, line
 * splitting and lookup are exercised together. Further tests cover absent files, names that are
 * not regular files and links that cannot be opened. The location tests change the current folder
 * and the program arguments of the whole process, so their fixture restores the folder and clears
 * the arguments afterwards.
 */
#include "filekinds.h"
#include "platform/core/codepage.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/core/fileutils.h"
#include "platform/core/inifile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class IniFileTest : public testing::Test
{
protected:
    // Returns the full path, so a call can be nested in a TIniFile constructor. The name may
    // include a subfolder, as in the location tests.
    QString write(const QByteArray &content, const QString &name = u"KIV.INI"_s)
    {
        const QString fileName = m_dir.filePath(name);
        writeFileBytes(fileName, content);
        return fileName;
    }

    // GoogleTest builds a new fixture for each test, so tests share no files, and the folder is
    // removed with the fixture.
    QTemporaryDir m_dir;
};

// Line breaks are mixed on purpose: a lone CR is all that separates 600 from the second
// [connection]. That section differs from the first in case alone, so its keys join it: Later is
// found there, while its IgnoreCmdLine=0 loses to the earlier 1. The Cyrillic part comes without a
// byte order mark.
const QByteArray kSample = "; settings\n"
                           "[Connection]\n"
                           "ConnectionString = host=db;port=5432;user=\"kiv user\" ; tail\n"
                           "  ; an indented comment\n"
                           "IgnoreCmdLine=1\n"
                           "Empty=\n"
                           "Blank =   \n"
                           "Quoted='a=b'\n"
                           "Hex=$1F\n"
                           "NegHex=-$10\n"
                           "CHex=0x10\n"
                           "Text=abc\n"
                           "Big=99999999999\n"
                           "Spaced=1 2\n"
                           "ignored line without equals\n"
                           "Dup=first\n"
                           "DUP=second\n"
                           "\r\n"
                           "[DB]\r\n"
                           "SelectTimeout=600\r"
                           "[connection]\n"
                           "Later=yes\n"
                           "IgnoreCmdLine=0\n"
                           "[Раздел]\n"
                           "Ключ=Значение\n";

struct ReadRow
{
    const char *name;
    QString section;
    QString key;
    QString expected; // "<default>" when the default comes back
};

TEST_F(IniFileTest, readStringTable)
{
    const TIniFile ini(write(kSample));
    // The sample holds no such value, so a returned default cannot be confused with a stored text,
    // not even with an empty one.
    const QString def = u"<default>"_s;
    // A semicolon inside a value belongs to it, which the connection string depends on. Names are
    // compared without regard to case or outer blanks, Cyrillic ones included. A key that exists
    // without a value gives empty text, not the default.
    const ReadRow rows[] = {
        {"semicolons and quotes kept", u"Connection"_s, u"ConnectionString"_s,
            u"host=db;port=5432;user=\"kiv user\" ; tail"_s},
        {"section and key ignore case", u"CONNECTION"_s, u"ignorecmdline"_s, u"1"_s},
        {"blanks around the name", u" Connection "_s, u" IgnoreCmdLine"_s, u"1"_s},
        {"empty value is not the default", u"Connection"_s, u"Empty"_s, QString()},
        {"blank value trims to empty", u"Connection"_s, u"Blank"_s, QString()},
        {"only the first = splits", u"Connection"_s, u"Quoted"_s, u"'a=b'"_s},
        {"missing key", u"Connection"_s, u"Nothing"_s, def},
        {"missing section", u"Nowhere"_s, u"IgnoreCmdLine"_s, def},
        {"comment is no key", u"Connection"_s, u"; an indented comment"_s, def},
        {"first duplicate wins", u"Connection"_s, u"dup"_s, u"first"_s},
        {"repeated section merges", u"Connection"_s, u"Later"_s, u"yes"_s},
        {"CR and CR LF breaks", u"DB"_s, u"SelectTimeout"_s, u"600"_s},
        {"Cyrillic names fold", u"РАЗДЕЛ"_s, u"ключ"_s, u"Значение"_s},
    };
    for (const ReadRow &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ini.ReadString(r.section, r.key, def), r.expected);
    }
}

TEST_F(IniFileTest, readIntegerAndBool)
{
    const TIniFile ini(write(kSample));
    // The default -7 is no number in the sample, so it marks a fallback. $1F is 1 * 16 + 15 = 31,
    // and a sign goes before the prefix, so -$10 is -16. Big exceeds 32 bits and falls back
    // instead of being cut, and 1 2 is refused as a whole rather than read as 1.
    const struct
    {
        const char *key;
        int expected;
    } rows[] = {
        {"IgnoreCmdLine", 1},
        {"Hex", 31},
        {"NegHex", -16},
        {"CHex", 16},
        {"Text", -7},
        {"Big", -7},
        {"Empty", -7},
        {"Spaced", -7},
        {"Missing", -7},
        {"Quoted", -7},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(ini.ReadInteger(u"connection"_s, QString::fromLatin1(r.key), -7), r.expected);
    }
    EXPECT_TRUE(ini.ReadBool(u"Connection"_s, u"IgnoreCmdLine"_s, false));
    // Hex holds 31, so a number other than 1 counts as true as well.
    EXPECT_TRUE(ini.ReadBool(u"Connection"_s, u"Hex"_s, false));
    EXPECT_FALSE(ini.ReadBool(u"Connection"_s, u"Text"_s, false));
    EXPECT_TRUE(ini.ReadBool(u"Connection"_s, u"Missing"_s, true));
}

TEST_F(IniFileTest, sectionsAndValuesAreListed)
{
    const TIniFile ini(write(kSample));
    EXPECT_TRUE(ini.SectionExists(u"db"_s));
    EXPECT_FALSE(ini.SectionExists(u"HELP"_s));
    EXPECT_TRUE(ini.ValueExists(u"connection"_s, u"EMPTY"_s));
    EXPECT_FALSE(ini.ValueExists(u"connection"_s, u"Nothing"_s));
    // Sections are listed in order of first appearance and in the spelling used there, so
    // [connection] adds no entry.
    EXPECT_EQ(ini.ReadSections(), (QStringList {u"Connection"_s, u"DB"_s, u"Раздел"_s}));
    EXPECT_EQ(ini.ReadSection(u"DB"_s), QStringList {u"SelectTimeout"_s});
    EXPECT_EQ(ini.ReadSectionValues(u"раздел"_s), QStringList {u"Ключ=Значение"_s});
    EXPECT_EQ(ini.ReadSection(u"Connection"_s).first(), u"ConnectionString"_s);
    // QStringList::contains respects case by default, so this pair of checks shows that the first
    // spelling of a duplicate key is the one listed.
    EXPECT_TRUE(ini.ReadSection(u"Connection"_s).contains(u"Dup"_s));
    EXPECT_FALSE(ini.ReadSection(u"Connection"_s).contains(u"DUP"_s));
}

TEST_F(IniFileTest, encodings)
{
    // The leading bytes EF BB BF are the UTF-8 byte order mark. If they stayed in the text, the
    // first line would not start with a bracket and the section would be lost.
    const QByteArray bom = "\xEF\xBB\xBF[HELP]\nFile=Справка.chm\n";
    EXPECT_EQ(TIniFile(write(bom, u"bom.ini"_s)).ReadString(u"help"_s, u"file"_s, QString()),
        u"Справка.chm"_s);

    // This text has no mark and is not UTF-8, so the encoding must be worked out from the bytes.
    const AnsiString ansi = toAnsi(u"[Помощь]\nФайл=Справка.chm\n"_s);
    const QString cp1251 = write(QByteArray(ansi.data(), qsizetype(ansi.size())), u"1251.ini"_s);
    EXPECT_EQ(TIniFile(cp1251).ReadString(u"ПОМОЩЬ"_s, u"файл"_s, QString()), u"Справка.chm"_s);
}

TEST_F(IniFileTest, missingFileGivesEveryDefault)
{
    // An absent file is not an error: the object acts like an empty file and hands back each
    // caller's default.
    const TIniFile ini(m_dir.filePath(u"absent.ini"_s));
    EXPECT_EQ(ini.ReadString(u"HELP"_s, u"File"_s, u"KIV.CHM"_s), u"KIV.CHM"_s);
    EXPECT_EQ(ini.ReadInteger(u"DB"_s, u"SelectTimeout"_s, 300), 300);
    EXPECT_FALSE(ini.SectionExists(u"HELP"_s));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
}

// What the name holds is never waited on or read unless it is a regular file.
TEST_F(IniFileTest, anythingButARegularFileReadsAsMissing)
{
    const QString folder = m_dir.filePath(u"folder.ini"_s);
    ASSERT_TRUE(CreateDir(folder));
    // Opening a FIFO for reading normally blocks until a writer appears, so code that opened the
    // name before checking its type could hang here.
    const QString fifo = makeFifo(m_dir.filePath(u"fifo.ini"_s));
    const QString socketName = m_dir.filePath(u"socket.ini"_s);
    const int fd = makeSocket(socketName);
    const QString device = m_dir.filePath(u"device.ini"_s);
    // The link leads to a character device, so the type of the target has to be looked at, not
    // just the link.
    ASSERT_TRUE(QFile::link(u"/dev/null"_s, device));

    for (const QString &name : {folder, fifo, socketName, device}) {
        SCOPED_TRACE(name.toStdString());
        callWithoutWaitingOn(
            [&] {
                const TIniFile ini(name);
                EXPECT_TRUE(ini.ReadSections().isEmpty());
                EXPECT_EQ(ini.ReadInteger(u"DB"_s, u"SelectTimeout"_s, 300), 300);
            },
            fifo);
    }
    ::close(fd);
}

TEST_F(IniFileTest, unreadableFileRaises)
{
    // Two links that point at each other cannot be opened, by root either.
    const QString first = m_dir.filePath(u"first.ini"_s);
    const QString second = m_dir.filePath(u"second.ini"_s);
    // The target comes first in QFile::link, so first.ini points at second.ini, which a symbolic
    // link allows before the target exists.
    ASSERT_TRUE(QFile::link(second, first));
    ASSERT_TRUE(QFile::link(first, second));
    // The name is present but cannot be resolved. That raises, unlike an absent file, which would
    // hide the problem behind defaults.
    EXPECT_THROW(TIniFile {first}, EFOpenError);
}

// Makes the process look as if bin/kivb had been started from work, so that the current folder and
// the program folder are two different places.
class SettingsFileLocation : public IniFileTest
{
protected:
    void SetUp() override
    {
        // Saved before the first assertion, because GoogleTest runs TearDown even when SetUp
        // fails, and TearDown returns to this folder.
        m_saved = GetCurrentDir();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(CreateDir(m_dir.filePath(u"work"_s)));
        ASSERT_TRUE(CreateDir(m_dir.filePath(u"bin"_s)));
        setProgramArguments({m_dir.filePath(u"bin/kivb"_s)});
        ASSERT_TRUE(SetCurrentDir(m_dir.filePath(u"work"_s)));
    }
    void TearDown() override
    {
        // Runs before the fixture is destroyed, so the process has left the temporary folder by
        // the time it is removed.
        SetCurrentDir(m_saved);
        setProgramArguments({});
    }

    QString m_saved;
};

TEST_F(SettingsFileLocation, currentFolderComesBeforeTheProgramFolder)
{
    // The first lookup has one candidate, in bin. Adding a second file in work must then change
    // the answer, which proves the order of the search. The timeouts 2 and 1 tell the files apart.
    write("[DB]\nSelectTimeout=2\n", u"bin/KIV.INI"_s);
    EXPECT_EQ(locateSettingsFile(u"KIV.INI"_s), m_dir.filePath(u"bin/KIV.INI"_s));

    write("[DB]\nSelectTimeout=1\n", u"work/KIV.INI"_s);
    const QString found = locateSettingsFile(u"KIV.INI"_s);
    EXPECT_EQ(found, m_dir.filePath(u"work/KIV.INI"_s));
    EXPECT_EQ(TIniFile(found).ReadInteger(u"DB"_s, u"SelectTimeout"_s, 0), 1);
}

TEST_F(SettingsFileLocation, noFileAnywhereNamesTheProgramFolder)
{
    // Without a file in either folder the result is still a path, and a TIniFile opened on it
    // would give defaults.
    EXPECT_EQ(locateSettingsFile(u"KIV.INI"_s), m_dir.filePath(u"bin/KIV.INI"_s));
}

} // namespace
} // namespace kiv
