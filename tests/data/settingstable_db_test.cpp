#include "data/connections/getconnection.h"
#include "data/connections/taliasdesc.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tkivaliaslist.h"
#include "data/connections/tzconnectioncontrol.h"
#include "data/datasets/tkivzeosqlocation.h"
#include "data/registry/tkivdesclist.h"
#include "data/services/settingsstore.h"
#include "data/services/settingstable.h"
#include "env/trootenv.h"
#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "platform/sql/tzconnection.h"
#include "support/demodatabase.h"
#include "support/pgsession.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The settings store over the setup alias's VALLIST of a private demo copy.
class DbSettingsTable : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.isReady());
        InitRootEnv();
        conn = GetConnection(QString::fromStdString(demo.connectionText()));
        // What a location of the alias does on its first open: bind the connection there.
        TZConnectionControl::Create(conn)->SetDesc(
            AliasListOf(nullptr)->FindAlias(u"  SETUP  "_s)->GetConnDesc());
    }
    void TearDown() override
    {
        ClearSettingsDataSets();
        owner.reset();
        AliasListOf(nullptr)->Free();
        DoneDescLists();
        ClearAliasLists();
        ClearConnectionCache();
        DoneRootEnv();
    }

    kivtest::DemoDatabase demo;
    TZConnection *conn = nullptr;
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
};

TEST_F(DbSettingsTable, SettingsAreReadAndWrittenThroughTheAliasTable)
{
    TKIVZeosQLocation *table = OpenSettingsTable(owner.get(), u"  SETUP  "_s);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Owner(), owner.get());
    EXPECT_EQ(table->SQL()->Text().trimmed(), u"SELECT * FROM SETUP_VALLIST"_s);
    EXPECT_EQ(GetSettingStr(u"orgtown"_s), u"Самара"_s);
    EXPECT_EQ(GetSettingInt(u"PAGESIZE"_s), 50);

    SetSettingInt(u"PAGESIZE"_s, 60);
    SetSettingStr(u"NEWKEY"_s, u"новое"_s);
    table->Close();
    table->Open();
    EXPECT_EQ(GetSettingInt(u"PAGESIZE"_s), 60);
    EXPECT_EQ(GetSettingStr(u"NEWKEY"_s), u"новое"_s);
    EXPECT_EQ(GetSettingStr(u"ORGTOWN"_s), u"Самара"_s);
}

// Another user's session changes the settings after this session read them: a write of this
// session still stores its own value, whether the key was added, deleted or changed meanwhile, and
// reads it back.
TEST_F(DbSettingsTable, AWriteStoresItsValueOverWhatAnotherSessionDidMeanwhile)
{
    struct Case
    {
        const char *name;
        const char *meanwhile;
        const char16_t *key;
    };
    const Case cases[] = {
        {"addedMeanwhile", "insert into setup_vallist (rootid, vstring) values ('NEWKEY', 'чужое')",
            u"NEWKEY"},
        {"deletedMeanwhile", "delete from setup_vallist where rootid = 'ORGNAME'", u"ORGNAME"},
        {"changedMeanwhile", "update setup_vallist set vstring = 'Тула' where rootid = 'ORGTOWN'",
            u"ORGTOWN"},
    };
    kivtest::PgSession other(demo.pgConnectionText());
    ASSERT_TRUE(other.isConnected());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromUtf16(c.key);
        TKIVZeosQLocation *table = OpenSettingsTable(owner.get(), u"  SETUP  "_s);
        ASSERT_NE(table, nullptr);
        other.query(c.meanwhile);
        EXPECT_NO_THROW(SetSettingStr(key, u"своё"_s));
        EXPECT_EQ(GetSettingStr(key), u"своё"_s);
        const kivtest::PgResult stored = other.query(
            "select vstring from setup_vallist where rootid = $1", {key.toStdString()});
        ASSERT_EQ(stored.rows.size(), 1u);
        EXPECT_EQ(stored.text(0, "vstring"), "своё");
        ClearSettingsDataSets();
        table->Free();
    }
}

TEST_F(DbSettingsTable, ATableThatCannotOpenIsNotRegistered)
{
    // The main alias has no prefix: its "VALLIST" does not exist.
    EXPECT_EQ(OpenSettingsTable(owner.get(), u"KIV"_s), nullptr);
    EXPECT_TRUE(SettingsDataSets().empty());
    EXPECT_EQ(owner->ComponentCount(), 0);
}

// A login that may read the settings but not write them: the write is refused in Russian,
// naming the table, the right and the login, and the refused value is neither kept in the
// table's row nor sent again by the next write.
TEST_F(DbSettingsTable, AWriteTheLoginMayNotMakeIsNamedAndLeavesNoValueBehind)
{
    struct Case
    {
        const char *name;
        const char *key; // an existing key changes its row, a new one appends
        const char *right;
    };
    const Case cases[] = {
        {"a changed key", "PAGESIZE", "UPDATE"},
        {"a new key", "NEWKEY", "INSERT"},
    };
    TKIVZeosQLocation *table = OpenSettingsTable(owner.get(), u"  SETUP  "_s);
    ASSERT_NE(table, nullptr);
    kivtest::PgSession(demo.pgConnectionText())
        .query("revoke insert, update on setup_vallist from current_user");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromUtf8(c.key);
        const std::int32_t before = GetSettingIntDef(key, -1);
        try {
            SetSettingInt(key, 60);
            ADD_FAILURE() << "written without the right";
        } catch (const EDatabaseError &e) {
            const QString expected
                = u"Пользователю базы данных «kiv_demo» не дано право записи (%1) "
                  u"в таблицу настроек SETUP_VALLIST"_s.arg(QString::fromUtf8(c.right));
            EXPECT_TRUE(e.message().contains(expected)) << e.message().toStdString();
        }
        EXPECT_EQ(table->State(), dsBrowse);
        EXPECT_EQ(GetSettingIntDef(key, -1), before);
    }
    // Nothing refused is sent again: a write to the other table's keys posts nothing here.
    EXPECT_NO_THROW(PostSettings());
    table->Close();
    table->Open();
    EXPECT_EQ(GetSettingInt(u"PAGESIZE"_s), 50);
    EXPECT_EQ(GetSettingIntDef(u"NEWKEY"_s, -1), -1);
}

} // namespace
} // namespace kiv
