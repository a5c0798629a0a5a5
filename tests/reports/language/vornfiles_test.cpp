/*
 * Checks the file, environment and registry helpers by calling them directly, with no report being
 * run. Tests that touch the disk share a fixture holding a temporary folder, and most build a
 * small tree there, call one helper and compare names, bytes or permission bits with what they
 * expect. Environment changes are undone by a scoped guard so that they do not reach later tests.
 * The registry tests go through a store file in the same folder and follow a list of remembered
 * values step by step, each step starting from the list the one before it left.
 */
#include "platform/core/exceptions.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "reports/language/kivvornfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace kiv;

namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment
{
public:
    // An empty optional asks for the variable to be unset, while an empty byte array sets it to
    // "". The old state is stored before the change.
    ScopedEnvironment(
        std::initializer_list<std::pair<const char *, std::optional<QByteArray>>> values)
    {
        for (const auto &[name, value] : values) {
            // qgetenv alone cannot tell an unset variable from an empty one, so that is asked
            // separately; otherwise the destructor would set variables that did not exist. If a
            // name is given twice, emplace keeps the first saved value, which is the true old one.
            m_saved.emplace(name,
                qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }
    // A copy would put the old values back a second time, possibly in the middle of another test.
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    std::map<std::string, std::optional<QByteArray>> m_saved;
};

AnsiString pathOf(const QString &path)
{
    return toAnsi(path);
}

// Opening with WriteOnly alone truncates the file, so the old content is gone. A failed ASSERT
// ends this helper, not the test that called it.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The marker keeps a file that cannot be opened apart from an empty one.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// lstat does not follow links, so for a link the answer is about the link itself. Only the
// permission bits are kept, and 0 also stands for a path that cannot be examined.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// The aliases made from this class further down serve as the suite names of the tests while
// sharing its set-up. Each test gets its own folder, which QTemporaryDir removes with the fixture.
class VornFilesFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

} // namespace

TEST(VornFilesFolders, TempFolder)
{
    struct TempCase
    {
        std::optional<QByteArray> temp;
        std::optional<QByteArray> tmp;
        std::optional<QByteArray> tmpdir;
        const char *expected;
    };
    // TEMP is asked first, then TMP, then TMPDIR, and "/tmp/" is the last resort. An empty
    // variable counts as not set: in the third case TEMP is "" and TMP is missing, so "/t3" wins.
    // The result ends with one slash, whether or not the variable had it.
    const TempCase cases[] = {
        {"/t1", "/t2", "/t3", "/t1/"},
        {std::nullopt, "/t2/", "/t3", "/t2/"},
        {"", std::nullopt, "/t3", "/t3/"},
        {std::nullopt, std::nullopt, std::nullopt, "/tmp/"},
    };
    for (const TempCase &c : cases) {
        SCOPED_TRACE(c.expected);
        const ScopedEnvironment env({{"TEMP", c.temp}, {"TMP", c.tmp}, {"TMPDIR", c.tmpdir}});
        EXPECT_EQ(TempFolder(), c.expected);
    }
}

TEST(VornFilesFolders, JoinFolder)
{
    // With a subfolder given, the result ends with a single slash and backslashes at the joints
    // become slashes. An empty folder adds no slash in front, since "/a/" would be an absolute
    // path. An empty subfolder leaves the folder as it came, so "/tmp" gets no slash.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"/tmp/", "KIVVorn", "/tmp/KIVVorn/"},
        {"/tmp", "KIVVorn\\", "/tmp/KIVVorn/"},
        {"/tmp\\", "KIVVorn/", "/tmp/KIVVorn/"},
        {"", "a", "a/"},
        {"/tmp", "", "/tmp"},
        {"", "", ""},
        {"a", "b/c", "a/b/c/"},
    };
    for (const auto &[folder, sub, expected] : cases) {
        SCOPED_TRACE(std::string(folder) + " + " + sub);
        EXPECT_EQ(JoinFolder(folder, sub), expected);
    }
}

using VornFilesTemp = VornFilesFixture;

TEST_F(VornFilesTemp, UniqueFilesInAPrivateSubfolder)
{
    const AnsiString base = pathOf(path("base"));
    const AnsiString first = MakeUniqueTempFile(base, "KIVVorn", "vorn", ".txt");
    const AnsiString second = MakeUniqueTempFile(base, "KIVVorn", "vorn", ".txt");
    EXPECT_NE(first, second);
    // The expected name is the prefix, an upper-case hexadecimal number without leading zeros, and
    // the extension. The folder part is escaped because it may hold characters that mean something
    // in a pattern.
    const QRegularExpression name(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(path("base/KIVVorn/vorn")) + "[1-9A-F][0-9A-F]*\\.txt"));
    for (const AnsiString &file : {first, second}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(name.match(fromAnsi(file)).hasMatch());
        // The file already exists, empty, when its name is returned, so the name is taken from
        // then on and only its owner can read or write it.
        EXPECT_EQ(QFileInfo(fromAnsi(file)).size(), 0);
        EXPECT_EQ(modeOf(fromAnsi(file)), 0600u);
    }
    // The subfolder was made by the first call and used again by the second, and it still admits
    // its owner alone.
    EXPECT_EQ(modeOf(path("base/KIVVorn")), 0700u);
    // Without a subfolder the folder chain is made as it is asked for.
    const AnsiString plain = MakeUniqueTempFile(pathOf(path("x/y")), "", "r", "");
    EXPECT_TRUE(QFileInfo(fromAnsi(plain)).isFile());
    EXPECT_EQ(QFileInfo(fromAnsi(plain)).path(), path("x/y"));
}

// A name planted before the draw, as a link or as a file, is never opened: the next draw wins.
TEST_F(VornFilesTemp, PlantedNamesAreSkipped)
{
    // The subfolder is made beforehand so that a name can be planted in it, and it is given the
    // same mode as one made by the call itself.
    ASSERT_TRUE(QDir().mkpath(path("base/KIVVorn")));
    ::chmod(QFile::encodeName(path("base/KIVVorn")).constData(), 0700);
    for (bool asLink : {true, false}) {
        SCOPED_TRACE(asLink ? "link" : "file");
        // The same seed gives the same numbers. The test draws one to learn which name comes
        // first, plants that name, and seeds again so that the call meets it. This holds only
        // while the name below is built just as the function builds it, with the same limit for
        // Random and upper-case hexadecimal digits.
        setRandomSeed(77);
        const QString drawn = path("base/KIVVorn/vorn")
            + QString::number(Random(2147483647), 16).toUpper() + QStringLiteral(".htm");
        const QString target = path(asLink ? "target-of-link" : "ignored");
        // The link from the first round is still there in the second. Removing it deletes the link
        // itself, so the plain file can take its name.
        QFile::remove(drawn);
        QFile::remove(target);
        if (asLink) {
            // The target does not exist, so the link dangles. Creating a file through it would
            // make the target appear, which is what the check after the call looks for.
            ASSERT_TRUE(QFile::link(target, drawn));
        } else {
            writeBytes(drawn, "old");
        }
        setRandomSeed(77);
        const AnsiString made = MakeUniqueTempFile(pathOf(path("base")), "KIVVorn", "vorn", ".htm");
        EXPECT_NE(fromAnsi(made), drawn);
        EXPECT_FALSE(QFileInfo::exists(target));
        if (!asLink) {
            EXPECT_EQ(readBytes(drawn), "old");
        }
    }
}

TEST_F(VornFilesTemp, LinkedSubfolderIsRefused)
{
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    ASSERT_TRUE(QDir().mkpath(path("base")));
    // The link leads to an existing folder in which a file could well be made. The call must
    // notice the link itself, raise the error and leave that folder empty.
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("base/KIVVorn")));
    EXPECT_THROW(MakeUniqueTempFile(pathOf(path("base")), "KIVVorn", "vorn", ".txt"), EInOutError);
    EXPECT_TRUE(QDir(path("elsewhere")).isEmpty());
}

TEST(VornFilesEnvironment, ExpandEnvVars)
{
    const ScopedEnvironment env({{"KIV_T_HOME", "/home/u"}, {"KIV_T_PCT", "%KIV_T_HOME%"},
        {"KIV_T_EMPTY", ""}, {"KIV_T_UNSET", std::nullopt}});
    // References to unset and to empty variables stay as written. In "%KIV_T_UNSET%KIV_T_HOME%"
    // the second percent sign already closed the first reference, so what follows is plain text
    // with one lone sign, and the known variable is not expanded.
    const std::pair<const char *, const char *> cases[] = {
        {"%KIV_T_HOME%/x", "/home/u/x"},
        {"%KIV_T_UNSET%/x", "%KIV_T_UNSET%/x"},
        {"%KIV_T_EMPTY%/x", "%KIV_T_EMPTY%/x"},
        {"50%", "50%"},
        {"%KIV_T_PCT%", "%KIV_T_HOME%"}, // a value is not expanded again
        {"%KIV_T_HOME%%KIV_T_HOME%", "/home/u/home/u"},
        {"a%%b", "a%%b"},
        // The search goes on after the second "%" of a reference that stays.
        {"%KIV_T_UNSET%KIV_T_HOME%", "%KIV_T_UNSET%KIV_T_HOME%"},
        {"", ""},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        // The text is changed in place, so each case works on a copy of its own.
        AnsiString s = text;
        ExpandEnvVars(s);
        EXPECT_EQ(s, expected);
    }
}

using VornFilesContent = VornFilesFixture;

TEST_F(VornFilesContent, CanOpenFileChangesNothing)
{
    const QString file = path("data.bin");
    // The length is given because the text has a zero byte in the middle; without it the array
    // would end after "abc".
    writeBytes(file, QByteArray("abc\0def", 7));
    // The values 0 to 3 are accepted and their neighbours on both sides are refused, even though
    // the file exists. The content is compared after each try, since an opening that truncates
    // would show there.
    const std::pair<int, bool> cases[]
        = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {-1, false}};
    for (const auto &[access, expected] : cases) {
        SCOPED_TRACE(access);
        EXPECT_EQ(CanOpenFile(pathOf(file), access), expected);
        EXPECT_EQ(readBytes(file), QByteArray("abc\0def", 7));
    }
    EXPECT_FALSE(CanOpenFile(pathOf(path("missing")), 1));
    // Asking about a missing file must not create it. A folder and an empty name are refused as
    // well.
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
    EXPECT_FALSE(CanOpenFile(pathOf(m_dir.path()), 1));
    EXPECT_FALSE(CanOpenFile("", 1));
}

TEST_F(VornFilesContent, LoadAndSave)
{
    const QString file = path(QString::fromUtf16(u"отчёт.txt"));
    // Holds a zero byte, a line end and bytes above 127, which would be lost or altered if the
    // text stopped at the zero or line ends were converted. The length 6 counts the zero byte too.
    const AnsiString bytes("\x00\xFF\r\n\xE0z", 6);
    EXPECT_TRUE(SaveStringToFile(pathOf(file), bytes));
    EXPECT_EQ(readBytes(file), QByteArray(bytes.data(), 6));
    // Two bytes over six: the rest of the old content must not remain behind the new.
    EXPECT_TRUE(SaveStringToFile(pathOf(file), "ab"));
    EXPECT_EQ(readBytes(file), "ab");

    AnsiString text = "unchanged";
    EXPECT_TRUE(LoadFileToString(text, pathOf(file)));
    EXPECT_EQ(text, "ab");
    EXPECT_TRUE(SaveStringToFile(pathOf(file), bytes));
    EXPECT_TRUE(LoadFileToString(text, pathOf(file)));
    EXPECT_EQ(text, bytes);

    // A failed load leaves the caller's text alone, for an empty name, a missing file and a folder
    // alike.
    text = "unchanged";
    EXPECT_FALSE(LoadFileToString(text, ""));
    EXPECT_FALSE(LoadFileToString(text, pathOf(path("missing"))));
    EXPECT_FALSE(LoadFileToString(text, pathOf(m_dir.path())));
    EXPECT_EQ(text, "unchanged");

    // A file that cannot be created raises an exception here, whereas loading reports failure
    // through its result.
    EXPECT_THROW(SaveStringToFile(pathOf(path("no/such/folder/f.txt")), "x"), EFCreateError);
}

using VornFilesDelete = VornFilesFixture;

TEST_F(VornFilesDelete, MasksRecursionAndLinks)
{
    const QStringList files = {"d/a.htm", "d/b.htm", "d/c.txt", "d/sub/e.htm", "d/sub/f.txt",
        "d/sub/deeper/g.htm", "d/keep/h.htm", "outside/precious.htm"};
    for (const QString &name : files) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(name)).path()));
        writeBytes(path(name), "x");
    }
    // The link's name matches "s*" like a real subfolder, and it points to a folder with a file
    // matching "*.htm". If it were followed, "precious.htm" would be deleted.
    ASSERT_TRUE(QFile::link(path("outside"), path("d/sublink")));

    // Only the matching files of the folder itself.
    EXPECT_TRUE(DeleteFiles(pathOf(path("d")), "*.htm", "", FolderRemoval::Keep));
    EXPECT_FALSE(QFileInfo::exists(path("d/a.htm")));
    EXPECT_FALSE(QFileInfo::exists(path("d/b.htm")));
    EXPECT_TRUE(QFileInfo::exists(path("d/c.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("d/sub/e.htm")));

    // Subfolders matching "s*" are emptied by the same masks and removed; what stays in them
    // makes the answer false. The link is removed, never followed.
    EXPECT_FALSE(DeleteFiles(pathOf(path("d")), "*.htm", "s*", FolderRemoval::Keep));
    EXPECT_FALSE(QFileInfo::exists(path("d/sub/e.htm")));
    EXPECT_TRUE(QFileInfo::exists(path("d/sub/deeper/g.htm"))); // "deeper" is no "s*"
    EXPECT_TRUE(QFileInfo::exists(path("d/sub/f.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("d/keep/h.htm")));
    // Asks about the link itself; exists() would look at what it points to.
    EXPECT_FALSE(QFileInfo(path("d/sublink")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(path("outside/precious.htm")));

    // Everything, with the folder itself.
    EXPECT_TRUE(DeleteFiles(pathOf(path("d/")), "*", "*", FolderRemoval::Remove));
    EXPECT_FALSE(QFileInfo::exists(path("d")));
    EXPECT_TRUE(QFileInfo::exists(path("outside/precious.htm")));
    EXPECT_FALSE(DeleteFiles(pathOf(path("d")), "*", "*", FolderRemoval::Remove));
}

using VornFilesRegistry = VornFilesFixture;

namespace {

// Reads the numbered entries one by one and marks the absent ones, so gaps and entries past the
// asked count become visible; ReadValueList leaves both out. The key is closed again so that later
// calls do not start from it.
std::vector<AnsiString> storedValues(TRegistry &registry, const char *key, int upTo)
{
    std::vector<AnsiString> values;
    EXPECT_TRUE(registry.OpenKey(QString::fromLatin1(key), false));
    for (int i = 1; i <= upTo; ++i) {
        if (registry.ValueExists(QStringLiteral("Val%1").arg(i)))
            values.push_back(toAnsi(registry.ReadString(QStringLiteral("Val%1").arg(i))));
        else
            values.push_back("<none>");
    }
    registry.CloseKey();
    return values;
}

using Values = std::vector<AnsiString>;
constexpr char kKey[] = "\\Software\\Tellmar\\KIVVorn\\DefHistory\\Report";

// The separator ends the head of a value, the part by which entries are compared: "b=3" has the
// head "b". The defaults record a value and ignore case in that comparison.
void remember(TRegistry &registry, int count, const AnsiString &value,
    RememberAction action = RememberAction::Record, TextCase textCase = TextCase::Folded,
    const AnsiString &separator = "=")
{
    RememberValue(registry, kKey, "Val", count, textCase, value, separator, action);
}

} // namespace

TEST_F(VornFilesRegistry, RememberedValues)
{
    TRegistry registry(path("store.xml"));
    // Reading from an empty store gives an empty list but creates the key, and closes it again, as
    // the next two checks show.
    EXPECT_EQ(ReadValueList(registry, kKey, "Val", 3), Values {});
    EXPECT_TRUE(registry.KeyExists(QString::fromLatin1(kKey)));
    EXPECT_EQ(registry.CurrentPath(), QString());

    // The newest value goes to the top, so recording "c", "b", "a" in this order is read back as
    // "a", "b", "c".
    for (const char *value : {"c", "b", "a"})
        remember(registry, 3, value);
    EXPECT_EQ(ReadValueList(registry, kKey, "Val", 3), (Values {"a", "b", "c"}));
    remember(registry, 3, "d");
    // With a count of 3 the store holds four entries: "c" has moved to the fourth place and not
    // been dropped. Reading with 3 does not show it.
    EXPECT_EQ(storedValues(registry, kKey, 5), (Values {"d", "a", "b", "c", "<none>"}));
    EXPECT_EQ(ReadValueList(registry, kKey, "Val", 3), (Values {"d", "a", "b"}));

    // The same head: replaced and moved to the top.
    remember(registry, 3, "B=2");
    EXPECT_EQ(ReadValueList(registry, kKey, "Val", 3), (Values {"B=2", "d", "a"}));
    // Compared exactly, "b" and "B" are different heads, so "B=2" stays and moves down. With case
    // ignored it would have been replaced, as "b" was by "B=2" just before.
    remember(registry, 3, "b=3", RememberAction::Record, TextCase::Exact);
    EXPECT_EQ(ReadValueList(registry, kKey, "Val", 4), (Values {"b=3", "B=2", "d", "a"}));

    // Removal: the entry goes and the one beyond the end is deleted.
    remember(registry, 4, "d", RememberAction::Remove);
    EXPECT_EQ(storedValues(registry, kKey, 5), (Values {"b=3", "B=2", "a", "<none>", "<none>"}));
    // Removing a value not in the list changes nothing.
    remember(registry, 4, "zzz", RememberAction::Remove);
    EXPECT_EQ(storedValues(registry, kKey, 5), (Values {"b=3", "B=2", "a", "<none>", "<none>"}));

    // The store on disk holds the same, readable by its owner alone.
    EXPECT_EQ(modeOf(path("store.xml")), 0600u);
    // A second registry object reads the file while the first is still alive, so the changes must
    // have been written without waiting for it to be destroyed.
    TRegistry reread(path("store.xml"));
    EXPECT_EQ(ReadValueList(reread, kKey, "Val", 9), (Values {"b=3", "B=2", "a"}));
}

TEST_F(VornFilesRegistry, HistoryOfOneAndGaps)
{
    TRegistry registry(path("store.xml"));
    // A count of 0 still keeps one entry, and the second value replaces the first. Reading with 0
    // gives nothing, although that entry is stored.
    remember(registry, 0, "x");
    remember(registry, 0, "y");
    EXPECT_EQ(storedValues(registry, kKey, 2), (Values {"y", "<none>"}));
    EXPECT_EQ(ReadValueList(registry, kKey, "Val", 0), Values {});

    ASSERT_TRUE(registry.OpenKey(QString::fromLatin1(kKey), false));
    registry.WriteString("Val1", "p");
    registry.WriteString("Val2", "");
    registry.WriteString("Val3", "q");
    registry.CloseKey();
    // The empty second entry is skipped and does not end the list. Recording "r" afterwards closes
    // the gap: "r", "p", "q" now fill the first three places.
    EXPECT_EQ(ReadValueList(registry, kKey, "Val", 3), (Values {"p", "q"}));
    remember(registry, 3, "r");
    EXPECT_EQ(storedValues(registry, kKey, 3), (Values {"r", "p", "q"}));
}

TEST_F(VornFilesRegistry, DeleteKeyAndUnwritableStore)
{
    TRegistry registry(path("store.xml"));
    remember(registry, 3, "a");
    // The key is named without the leading backslash that kKey has and is still found. It lies
    // above kKey, so the keys below it go as well; deleting it a second time gives false.
    EXPECT_TRUE(DeleteRegistryKey(registry, "Software\\Tellmar\\KIVVorn"));
    EXPECT_FALSE(registry.KeyExists(QString::fromLatin1(kKey)));
    EXPECT_FALSE(DeleteRegistryKey(registry, "Software\\Tellmar\\KIVVorn"));

    // A store whose file cannot be written: nothing is raised and the file is not made.
    writeBytes(path("plain"), "not a folder");
    TRegistry blocked(path("plain/store.xml"));
    EXPECT_NO_THROW(remember(blocked, 3, "a"));
    EXPECT_NO_THROW(ReadValueList(blocked, kKey, "Val", 3));
    EXPECT_EQ(readBytes(path("plain")), "not a folder");
}
