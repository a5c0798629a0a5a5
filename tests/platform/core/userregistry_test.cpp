#include "platform/core/exceptions.h"
#include "platform/core/registry.h"
#include "support/userregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv::userregistry_test {
using namespace Qt::StringLiterals;

// The user's configuration folder of the test's own while it lives.
class ConfigHomeIn
{
public:
    explicit ConfigHomeIn(const QString &folder)
        : m_saved(qgetenv("XDG_CONFIG_HOME"))
        , m_wasSet(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    }
    ~ConfigHomeIn()
    {
        if (m_wasSet)
            qputenv("XDG_CONFIG_HOME", m_saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    ConfigHomeIn(const ConfigHomeIn &) = delete;
    ConfigHomeIn &operator=(const ConfigHomeIn &) = delete;

private:
    QByteArray m_saved;
    bool m_wasSet;
};

class UserRegistry : public testing::Test
{
protected:
    QTemporaryDir m_dir;
    ConfigHomeIn m_home {m_dir.filePath(u"xdg"_s)};
};

// Without an installer the opener opens the user's own file; each installer's file is opened
// while it lives, and each puts back the one it replaced.
TEST_F(UserRegistry, installersNestAndPutBackTheFileTheyReplaced)
{
    const QString own = m_dir.filePath(u"xdg/kiv/registry.xml"_s);
    const QString outer = m_dir.filePath(u"outer.xml"_s);
    const QString inner = m_dir.filePath(u"inner.xml"_s);
    ASSERT_EQ(TRegistry::defaultFileName(), own);
    EXPECT_EQ(UserRegistryFileName(), own);
    {
        const kivtest::ScopedUserRegistry first(outer);
        EXPECT_EQ(UserRegistryFileName(), outer);
        ASSERT_TRUE(OpenUserRegistry()->OpenKey(u"\\Outer"_s, true));
        {
            const kivtest::ScopedUserRegistry second(inner);
            const std::unique_ptr<TRegistry> store = OpenUserRegistry();
            EXPECT_EQ(store->fileName(), inner);
            EXPECT_FALSE(store->KeyExists(u"\\Outer"_s));
            ASSERT_TRUE(store->OpenKey(u"\\Inner"_s, true));
        }
        const std::unique_ptr<TRegistry> store = OpenUserRegistry();
        EXPECT_EQ(store->fileName(), outer);
        EXPECT_TRUE(store->KeyExists(u"\\Outer"_s));
        EXPECT_FALSE(store->KeyExists(u"\\Inner"_s));
    }
    EXPECT_EQ(UserRegistryFileName(), own);
    EXPECT_EQ(OpenUserRegistry()->fileName(), own);
    EXPECT_FALSE(QFileInfo::exists(own)) << "opening alone writes nothing";
}

// Each call is a store of its own, read afresh: one left at a key does not move the next.
TEST_F(UserRegistry, eachOpeningIsANewStoreAtTheRoot)
{
    const kivtest::ScopedUserRegistry installed(m_dir.filePath(u"store.xml"_s));
    const std::unique_ptr<TRegistry> first = OpenUserRegistry();
    ASSERT_TRUE(first->OpenKey(u"\\Software\\Tellmar"_s, true));
    first->WriteString(u"Name"_s, u"значение"_s);
    const std::unique_ptr<TRegistry> second = OpenUserRegistry();
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(second->CurrentPath(), QString());
    ASSERT_TRUE(second->OpenKey(u"Software\\Tellmar"_s, false));
    EXPECT_EQ(second->ReadString(u"Name"_s), u"значение"_s);
}

// A file that does not read raises from the opener as from the store itself.
TEST_F(UserRegistry, anInstalledFileThatDoesNotReadRaises)
{
    const QString folder = m_dir.filePath(u"folder.xml"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const kivtest::ScopedUserRegistry installed(folder);
    EXPECT_THROW(OpenUserRegistry(), ERegistryException);
}

// Every part stays one key whatever it holds and plain names stay as they are; the written
// forms are those the stores of users already hold, so they may not change.
TEST(RegistryKeyPart, escapesTheSeparatorTheEscapeAndControlCharacters)
{
    const struct
    {
        const char *name;
        QString text;
        QString part;
    } cases[] {
        {"empty", QString(), QString()},
        {"plain", u"rep.key"_s, u"rep.key"_s},
        {"blanks stay", u" a  b "_s, u" a  b "_s},
        {"a backslash", u"\\"_s, u"%5C"_s},
        {"a path", u"a\\..\\b\\"_s, u"a%5C..%5Cb%5C"_s},
        {"a percent", u"50%"_s, u"50%25"_s},
        {"an escape as text", u"%5C"_s, u"%255C"_s},
        {"Cyrillic", u"Отчёт №1 Ёж"_s, u"Отчёт №1 Ёж"_s},
        {"Cyrillic around a backslash", u"Петрова\\фирмы"_s, u"Петрова%5Cфирмы"_s},
        {"control characters", u"a\tb\nc\r\x01\x1F"_s, u"a%09b%0Ac%0D%01%1F"_s},
        {"beyond the controls", u"\x7F~ 😀"_s, u"\x7F~ 😀"_s},
        {"a slash and a bar", u"db1:5432/firms|F"_s, u"db1:5432/firms|F"_s},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString part = RegistryKeyPart(c.text);
        EXPECT_EQ(part, c.part);
        if (part.isEmpty())
            continue;
        // The store takes it as one key under the root.
        TRegistry store(dir.filePath(u"%1.xml"_s.arg(c.name)));
        ASSERT_TRUE(store.OpenKey(u"\\"_s + part, true));
        store.CloseKey();
        EXPECT_EQ(store.GetKeyNames(), QStringList {part});
    }
}

} // namespace kiv::userregistry_test
