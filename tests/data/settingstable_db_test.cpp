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
#include "platform/sql/tzconnection.h"
#include "support/demodatabase.h"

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

TEST_F(DbSettingsTable, ATableThatCannotOpenIsNotRegistered)
{
    // The main alias has no prefix: its "VALLIST" does not exist.
    EXPECT_EQ(OpenSettingsTable(owner.get(), u"KIV"_s), nullptr);
    EXPECT_TRUE(SettingsDataSets().empty());
    EXPECT_EQ(owner->ComponentCount(), 0);
}

} // namespace
} // namespace kiv
