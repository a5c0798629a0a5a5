/*
 * Exercises TRegistry, a tree of keys and typed values kept in an XML file, by writing through one
 * instance and reading through another, so that what is checked is the file and not just the tree
 * in memory. Instances share nothing but the file path, which the fixture places in its own
 * temporary folder. Other tests put damaged, too deep or non-regular files at the path and expect
 * the constructor to raise. Two tests change process-wide state, a file size limit and an
 * environment variable, and must restore it before they check anything that could end the test
 * early.
 */
#include "filekinds.h"
#include "platform/core/exceptions.h"
#include "platform/core/fileutils.h"
#include "platform/core/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The leading backslash makes the path start at the root whatever key is open; the trailing one
// lets a key name be appended directly.
const QString kHistory = u"\\Software\\Tellmar\\KIVVorn\\DefHistory\\"_s;

class RegistryTest : public testing::Test
{
protected:
    QString storeFile() const { return m_dir.filePath(u"config/kiv/registry.xml"_s); }

    QTemporaryDir m_dir;
};

TEST_F(RegistryTest, valuesSurviveANewInstance)
{
    {
        TRegistry reg(storeFile());
        ASSERT_TRUE(reg.OpenKey(kHistory + u"Отчёт"_s, true));
        reg.WriteString(u"Val1"_s, u"последнее"_s);
        // The control character \x01 is not allowed in XML 1.0 and a bare carriage return is
        // normalised by XML parsers, so this value comes back only if the store encodes such
        // characters itself.
        reg.WriteString(u"Val2"_s, u"a\r\nb\t<&>\x01"_s);
        reg.WriteInteger(u"Count"_s, -42);
        reg.WriteBool(u"Flag"_s, true);
    }
    TRegistry reg(storeFile());
    EXPECT_FALSE(reg.ValueExists(u"Val1"_s)); // a new instance starts at the root
    ASSERT_TRUE(reg.OpenKey(kHistory + u"Отчёт"_s, false));
    // CurrentPath reports the path without the leading backslash that was given to OpenKey.
    EXPECT_EQ(reg.CurrentPath(), u"Software\\Tellmar\\KIVVorn\\DefHistory\\Отчёт"_s);
    EXPECT_EQ(reg.ReadString(u"Val1"_s), u"последнее"_s);
    EXPECT_EQ(reg.ReadString(u"Val2"_s), u"a\r\nb\t<&>\x01"_s);
    EXPECT_EQ(reg.ReadInteger(u"Count"_s), -42);
    // An integer can be read as text, but not the other way round: ReadInteger on a string value
    // raises even when the text is a number.
    EXPECT_EQ(reg.ReadString(u"Count"_s), u"-42"_s);
    EXPECT_TRUE(reg.ReadBool(u"Flag"_s));
    // Names come back in the order they were first written, not sorted.
    EXPECT_EQ(reg.GetValueNames(), (QStringList {u"Val1"_s, u"Val2"_s, u"Count"_s, u"Flag"_s}));
}

TEST_F(RegistryTest, namesIgnoreCaseAndKeepTheFirstCase)
{
    TRegistry reg(storeFile());
    ASSERT_TRUE(reg.OpenKey(u"Software\\DefHistory"_s, true));
    reg.WriteString(u"Val1"_s, u"one"_s);
    reg.WriteString(u"VAL1"_s, u"two"_s);
    EXPECT_EQ(reg.GetValueNames(), QStringList {u"Val1"_s});
    // The second write replaced the value under the existing name instead of adding another entry.
    EXPECT_EQ(reg.ReadString(u"val1"_s), u"two"_s);

    reg.CloseKey();
    EXPECT_TRUE(reg.KeyExists(u"SOFTWARE\\defhistory"_s));
    ASSERT_TRUE(reg.OpenKey(u"software\\DEFHISTORY\\Ключ"_s, true));
    // The backslash is needed because a key is already open; without it the path would be looked
    // up below that key. Creating with another case must find the existing keys, so the path keeps
    // its first spelling.
    ASSERT_TRUE(reg.OpenKey(u"\\SOFTWARE\\DefHistory\\КЛЮЧ"_s, true));
    EXPECT_EQ(reg.CurrentPath(), u"Software\\DefHistory\\Ключ"_s);
    ASSERT_TRUE(reg.OpenKey(u"\\Software"_s, false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList {u"DefHistory"_s});
}

TEST_F(RegistryTest, missingThingsAndWrongTypes)
{
    TRegistry reg(storeFile());
    // Opening without the create flag must not leave part of the path behind, which the next check
    // confirms.
    EXPECT_FALSE(reg.OpenKey(u"Software\\Missing"_s, false));
    EXPECT_FALSE(reg.KeyExists(u"Software"_s));
    EXPECT_FALSE(QFile::exists(storeFile())); // nothing written yet
    EXPECT_EQ(reg.ReadString(u"Nothing"_s), QString());
    EXPECT_THROW(reg.ReadInteger(u"Nothing"_s), ERegistryException);
    reg.WriteString(u"Text"_s, u"12"_s);
    EXPECT_THROW(reg.ReadInteger(u"Text"_s), ERegistryException);
    EXPECT_TRUE(reg.DeleteValue(u"TEXT"_s));
    EXPECT_FALSE(reg.DeleteValue(u"Text"_s));
    EXPECT_FALSE(reg.DeleteKey(u"Software"_s));
}

TEST_F(RegistryTest, deleteKeyRemovesTheSubtree)
{
    TRegistry reg(storeFile());
    ASSERT_TRUE(reg.OpenKey(u"A\\B\\C"_s, true));
    reg.WriteString(u"x"_s, u"1"_s);
    ASSERT_TRUE(reg.OpenKey(u"\\A\\Other"_s, true));
    // Makes the current key one that lies inside the subtree deleted next.
    ASSERT_TRUE(reg.OpenKey(u"\\A\\B\\C"_s, false));

    EXPECT_TRUE(reg.DeleteKey(u"\\a\\b"_s));
    EXPECT_EQ(reg.CurrentPath(), QString()); // the open key went with it
    EXPECT_FALSE(reg.KeyExists(u"A\\B\\C"_s));
    EXPECT_FALSE(reg.KeyExists(u"A\\B"_s));
    EXPECT_TRUE(reg.KeyExists(u"A\\Other"_s));

    // Reads the file afresh while reg is still alive, which shows that the deletion was written at
    // once and not when the instance is destroyed.
    TRegistry again(storeFile());
    EXPECT_FALSE(again.KeyExists(u"A\\B"_s));
    EXPECT_TRUE(again.KeyExists(u"A\\Other"_s));
}

// Two program instances of one user, each with a store read before the other wrote: a change
// keeps what the other instance wrote meanwhile (the file is read again under a lock before each
// change), and the later write of the same value wins.
TEST_F(RegistryTest, aChangeKeepsWhatAnotherInstanceWroteMeanwhile)
{
    struct Change
    {
        const char *name;
        std::function<void(TRegistry &)> apply;
    };
    // Each entry is a single changing call, made on an instance whose tree is out of date.
    // ASSERT_TRUE inside a lambda leaves only that lambda, not the test.
    const std::vector<Change> changes {
        {"WriteString", [](TRegistry &r) { r.WriteString(u"Width"_s, u"640"_s); }},
        {"WriteInteger", [](TRegistry &r) { r.WriteInteger(u"Width"_s, 640); }},
        {"OpenKey", [](TRegistry &r) { ASSERT_TRUE(r.OpenKey(u"Новый"_s, true)); }},
        {"DeleteValue", [](TRegistry &r) { EXPECT_TRUE(r.DeleteValue(u"Old"_s)); }},
        {"DeleteKey", [](TRegistry &r) { EXPECT_TRUE(r.DeleteKey(u"\\Grids\\Old"_s)); }},
    };
    for (const Change &change : changes) {
        // Without a fresh file, Columns and Shared = 2 from the previous round would satisfy the
        // checks below even if this change had lost them.
        QFile::remove(storeFile());
        {
            TRegistry setup(storeFile());
            ASSERT_TRUE(setup.OpenKey(u"\\Grids\\Old"_s, true));
            ASSERT_TRUE(setup.OpenKey(u"\\Options"_s, true));
            setup.WriteInteger(u"Old"_s, 1);
            setup.WriteInteger(u"Shared"_s, 1);
        }
        TRegistry first(storeFile());
        TRegistry second(storeFile());
        // At this point first holds Shared = 1 and no Columns. Were it to save that tree as it
        // stands, both of the writes made by second would vanish.
        ASSERT_TRUE(first.OpenKey(u"Options"_s, false));
        ASSERT_TRUE(second.OpenKey(u"Grids"_s, false));
        second.WriteString(u"Columns"_s, u"Код;Наименование"_s);
        ASSERT_TRUE(second.OpenKey(u"\\Options"_s, false));
        second.WriteInteger(u"Shared"_s, 2);
        change.apply(first);

        TRegistry after(storeFile());
        ASSERT_TRUE(after.OpenKey(u"Grids"_s, false)) << change.name;
        EXPECT_EQ(after.ReadString(u"Columns"_s), u"Код;Наименование"_s) << change.name;
        ASSERT_TRUE(after.OpenKey(u"\\Options"_s, false)) << change.name;
        EXPECT_EQ(after.ReadInteger(u"Shared"_s), 2) << change.name;
    }
}

TEST_F(RegistryTest, fileIsOwnerOnly)
{
    TRegistry reg(storeFile());
    reg.OpenKey(u"Software"_s, true);
    reg.WriteString(u"v"_s, u"secret-ish"_s);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(storeFile()).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, interruptedWriteLeavesThePreviousFileIntact)
{
    {
        TRegistry reg(storeFile());
        reg.OpenKey(u"Software"_s, true);
        reg.WriteString(u"v"_s, u"kept"_s);
    }
    const QByteArray before = readFileBytes(storeFile());

    // The disk fills up half way through the next write.
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with EFBIG instead and can be reported as an exception.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Leaves room for the old content plus 16 bytes, so a rewrite with a value of 4096 characters
    // stops part way.
    limited.rlim_cur = rlim_t(before.size() + 16);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool raised = false;
    // The outcome is only noted here and checked later, because the limit applies to the whole
    // process and has to be lifted first.
    try {
        TRegistry reg(storeFile());
        reg.OpenKey(u"Software"_s, false);
        reg.WriteString(u"v"_s, QString(4096, u'x'));
    } catch (const EInOutError &e) {
        raised = e.errorCode() == EFBIG;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(raised);
    // Equal bytes mean the failed write never touched the file itself.
    EXPECT_EQ(readFileBytes(storeFile()), before);
    TRegistry reg(storeFile());
    ASSERT_TRUE(reg.OpenKey(u"Software"_s, false));
    EXPECT_EQ(reg.ReadString(u"v"_s), u"kept"_s);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(m_dir.filePath(u"config/kiv"_s)).entryList(QDir::Files),
        QStringList {u"registry.xml"_s});
}

TEST_F(RegistryTest, corruptFileRaisesAndIsNotOverwritten)
{
    // The damaged files are written directly, so the folder has to exist before any TRegistry is
    // made.
    ForceDirectories(m_dir.filePath(u"config/kiv"_s));
    // The message is the user's: Russian, with the line where the file went wrong.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString why; // after the file's name; "" where the XML reader words it
        int line;
    } cases[] {
        {"cutShort", "<registry><key name=\"a\">", {}, 1},
        {"notAnInteger",
            "<registry>\n<key name=\"a\">\n<value name=\"n\" type=\"integer\">12ab</value>",
            u"значение \"12ab\" не целое число"_s, 3},
        {"anUnknownElement", "<registry>\n\n<folder/></registry>",
            u"неизвестный элемент <folder>"_s, 3},
        {"anotherRoot", "<settings/>", u"нет элемента <registry>"_s, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(storeFile(), c.bytes);
        try {
            // The file is parsed in the constructor, so a damaged store never yields an instance
            // that could later save over it.
            TRegistry reg(storeFile());
            ADD_FAILURE() << "a damaged store was read";
        } catch (const ERegistryException &e) {
            const QString start = u"Файл реестра \"%1\" повреждён: "_s.arg(storeFile()) + c.why;
            // Checking the start and the end separately leaves the middle free for the XML
            // reader's own wording when why is empty.
            EXPECT_TRUE(e.message().startsWith(start)) << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith(u" (строка %1)"_s.arg(c.line)))
                << e.message().toStdString();
        }
        EXPECT_EQ(readFileBytes(storeFile()), c.bytes);
    }
}

TEST_F(RegistryTest, defaultFileLivesInTheUserConfigurationFolder)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(u"xdg"_s)));
    // The call also creates the folder, which is why stat comes after it: nothing else has made
    // xdg/kiv in the temporary folder.
    const QString fileName = TRegistry::defaultFileName();
    struct stat st;
    const bool folderExists
        = ::stat(QFile::encodeName(m_dir.filePath(u"xdg/kiv"_s)).constData(), &st) == 0;
    // Restored before the checks, since a failing ASSERT_TRUE returns from the test and would
    // leave the variable pointing into a folder that is about to be removed.
    qputenv("XDG_CONFIG_HOME", saved);

    EXPECT_EQ(fileName, m_dir.filePath(u"xdg/kiv/registry.xml"_s));
    ASSERT_TRUE(folderExists);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

} // namespace
} // namespace kiv

namespace kiv {
namespace {

// A store file whose keys nest `depth` levels below the root.
QByteArray nestedStore(int depth)
{
    QByteArray xml = "<?xml version=\"1.0\"?><registry>";
    for (int i = 0; i < depth; ++i)
        xml += "<key name=\"k\">";
    // The value sits in the innermost key, so reading it shows that every level was kept.
    xml += "<value name=\"deepest\" type=\"integer\">1</value>";
    for (int i = 0; i < depth; ++i)
        xml += "</key>";
    return xml + "</registry>";
}

// Builds the absolute path that matches nestedStore: a depth of 2 gives \k\k.
QString nestedPath(int depth)
{
    QStringList parts;
    for (int i = 0; i < depth; ++i)
        parts.append(u"k"_s);
    return u"\\"_s + parts.join(u'\\');
}

// The reader, writer and tree of the store recursed once per level; a deep file overflowed the
// stack.
TEST_F(RegistryTest, keysNestAtMostAHundredLevels)
{
    ForceDirectories(m_dir.filePath(u"config/kiv"_s));
    // The limit is inclusive: 100 nested keys are read and written back, 101 are refused.
    const struct
    {
        const char *name;
        int depth;
        bool refused;
    } cases[] = {
        {"at the limit", 100, false},
        {"one past it", 101, true},
        {"thirty thousand deep", 30000, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(storeFile(), nestedStore(c.depth));
        if (c.refused) {
            try {
                TRegistry reg(storeFile());
                ADD_FAILURE() << "a store nested too deep was read";
            } catch (const ERegistryException &e) {
                EXPECT_TRUE(e.message().startsWith(
                    u"Файл реестра \"%1\" повреждён: ключи вложены глубже 100 уровней"_s.arg(
                        storeFile())))
                    << e.message().toStdString();
            }
            // A refused store must stay as it was, so the same bytes are generated again for the
            // comparison.
            EXPECT_EQ(readFileBytes(storeFile()), nestedStore(c.depth));
            continue;
        }
        {
            TRegistry reg(storeFile());
            ASSERT_TRUE(reg.OpenKey(nestedPath(c.depth), false));
            EXPECT_EQ(reg.ReadInteger(u"deepest"_s), 1);
            reg.WriteInteger(u"deepest"_s, 2); // the writer goes down every level
        }
        TRegistry reg(storeFile());
        ASSERT_TRUE(reg.OpenKey(nestedPath(c.depth), false));
        EXPECT_EQ(reg.ReadInteger(u"deepest"_s), 2);
    }
}

TEST_F(RegistryTest, keysAreNotCreatedDeeperThanAFileCouldBeRead)
{
    TRegistry reg(storeFile());
    // Creates levels 1 to 99, so "last" becomes level 100 and is still accepted, while "one more"
    // would be level 101.
    ASSERT_TRUE(reg.OpenKey(nestedPath(99), true));
    EXPECT_TRUE(reg.OpenKey(u"last"_s, true));
    try {
        reg.OpenKey(u"one more"_s, true);
        FAIL() << "a key past the limit was created";
    } catch (const ERegistryException &e) {
        EXPECT_EQ(e.message(),
            u"Ключ реестра \"one more\" вложен глубже 100 уровней, файл \"%1\" его не "
            "сохранит"_s.arg(storeFile()));
    }
    // Without the create flag the same name gives false and no exception, which also shows that
    // the refused key did not stay in the tree.
    EXPECT_FALSE(reg.OpenKey(u"one more"_s, false));
    // mid(1) removes the leading backslash that CurrentPath leaves out. The failed calls have not
    // moved the current key.
    EXPECT_EQ(reg.CurrentPath(), nestedPath(99).mid(1) + u"\\last"_s);
    // A new instance can read the file at full depth, so the limit for creating keys agrees with
    // the one for reading them.
    EXPECT_TRUE(TRegistry(storeFile()).KeyExists(nestedPath(99) + u"\\last"_s));
}

// The XML writer dropped or mangled such texts, or left a file that no longer read.
TEST_F(RegistryTest, textsTheFileCouldNotGiveBackAreRefused)
{
    // Half of a surrogate pair is not a character and has no valid UTF-8 form. A complete pair,
    // such as the emoji below, must be kept.
    const QChar lone(0xD800);
    {
        TRegistry reg(storeFile());
        ASSERT_TRUE(reg.OpenKey(u"Software"_s, true));
        reg.WriteString(u"kept"_s, u"значение 😀"_s);
        // Covers value texts, value names and key names. Names are held to a stricter rule than
        // values: \x01 is refused in a name here, though a value containing it survives a round
        // trip in another test. U+FFFE is outside the characters XML 1.0 allows.
        const std::function<void()> refused[] = {
            [&] { reg.WriteString(u"v"_s, u"a"_s + lone + u"b"_s); },
            [&] { reg.WriteString(u"v"_s, QString(QChar(0xDC00))); },
            [&] { reg.WriteString(u"a\x01b"_s, u"x"_s); },
            [&] { reg.WriteInteger(u"n"_s + lone, 1); },
            [&] { reg.WriteInteger(u"n"_s + QChar(0xFFFE), 1); },
            [&] { reg.OpenKey(u"ok\\bad"_s + lone, true); },
            [&] { reg.OpenKey(u"bell\x07"_s, true); },
        };
        for (const auto &call : refused)
            EXPECT_THROW(call(), ERegistryException);
        EXPECT_EQ(reg.CurrentPath(), u"Software"_s);
        // The path ok\bad failed on its second part, yet ok is absent too, so a path is refused
        // before any of it is created.
        EXPECT_EQ(reg.GetKeyNames(), QStringList());
    }
    TRegistry reg(storeFile());
    ASSERT_TRUE(reg.OpenKey(u"Software"_s, false));
    EXPECT_EQ(reg.GetValueNames(), QStringList {u"kept"_s});
    EXPECT_EQ(reg.ReadString(u"kept"_s), u"значение 😀"_s);
}

TEST_F(RegistryTest, aStoreThatIsNoRegularFileRaisesWithoutWaiting)
{
    ForceDirectories(m_dir.filePath(u"config/kiv"_s));
    const QString folder = m_dir.filePath(u"folder.xml"_s);
    ASSERT_TRUE(CreateDir(folder));
    const QString fifo = makeFifo(m_dir.filePath(u"fifo.xml"_s));
    const QString device = m_dir.filePath(u"device.xml"_s);
    // A symbolic link to a device: the check must judge the target, while the message names the
    // link.
    ASSERT_TRUE(QFile::link(u"/dev/null"_s, device));
    const QString socketName = m_dir.filePath(u"socket.xml"_s);
    const int fd = makeSocket(socketName);

    for (const QString &name : {folder, fifo, device, socketName}) {
        SCOPED_TRACE(name.toStdString());
        try {
            // Opening a FIFO for reading normally blocks until a writer appears, so a store that
            // simply opened its file would hang the test here.
            callWithoutWaitingOn([&] { TRegistry reg(name); }, fifo);
            ADD_FAILURE() << "the store opened";
        } catch (const ERegistryException &e) {
            EXPECT_EQ(e.message(),
                u"Файл реестра \"%1\" не является обычным файлом (папка, канал или "
                "устройство)"_s.arg(name));
        }
    }
    ::close(fd);
}

} // namespace
} // namespace kiv
