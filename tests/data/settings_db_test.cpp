/*
 * Runs the settings store against a real PostgreSQL table instead of data sets in memory. The
 * fixture makes a table with one column per value type, opens it through a query with insert and
 * update statements, and registers that query with the store. Reads then go through the query's
 * rows and writes are posted back by the statements. The second test reads the table with a
 * separate query, to see what really reached the server.
 */
#include "data/services/settingsstore.h"
#include "pgconnection.h"
#include "platform/classes/tstrings.h"
#include "platform/core/datetime.h"
#include "platform/db/tfield.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "platform/sql/tzupdatesql.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// A settings table of the private server, made with unquoted names (so the server answers
// lower-case columns), read and written through the SQL layer's query and update statements.
class DbSettings : public testing::Test
{
protected:
    // A failed connection stops the set-up here, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(datatest::connectToTestServer(conn));
        // The name is unique, so that runs sharing the server do not meet in one table.
        table = QString::fromStdString(kivtest::uniqueName("vallist"));
        exec(u"create table %1 (rootid varchar(40) primary key, vstring varchar(100), "
             "vfloat double precision, vinteger integer, vdate date, vtime time, "
             "vboolean boolean)"_s.arg(table));
        // Each row fills the column of one type and leaves the others null; the row Empty has
        // nulls only.
        exec(u"insert into %1 values ('Name', 'Иван', null, null, null, null, null), "
             "('Sum', null, 2.5, null, null, null, null), "
             "('Count', null, null, 7, null, null, null), "
             "('Day', null, null, null, '2023-03-15', null, null), "
             "('Clock', null, null, null, null, '12:00:00', null), "
             "('Flag', null, null, null, null, null, true), "
             "('Empty', null, null, null, null, null, null)"_s.arg(table));

        settings->SetName(u"ValList"_s);
        settings->SetConnection(conn);
        settings->SQL()->SetText(u"select * from %1"_s.arg(table));
        // Carries the statements that post a changed row. OLD_rootid is the key as it was read, so
        // the update finds its row by the stored key.
        TZUpdateSQL *update = TZUpdateSQL::Create(owner.get());
        update->InsertSQL()->SetText(
            u"insert into %1 (rootid, vstring, vfloat, vinteger, vdate, vtime, vboolean) "
            "values (:rootid, :vstring, :vfloat, :vinteger, :vdate, :vtime, :vboolean)"_s.arg(
                table));
        update->ModifySQL()->SetText(
            u"update %1 set vstring = :vstring, vfloat = :vfloat, vinteger = :vinteger, "
            "vdate = :vdate, vtime = :vtime, vboolean = :vboolean where rootid = :OLD_rootid"_s.arg(
                table));
        settings->SetUpdateObject(update);
        AddSettingsDataSet(settings);
    }

    void TearDown() override
    {
        // The store's list is program-wide, so the query is taken out before its table is dropped.
        // The drop needs the connection, which is missing when SetUp failed early.
        ClearSettingsDataSets();
        if (conn->Connected())
            exec(u"drop table if exists "_s + table);
    }

    void exec(const QString &sql)
    {
        TZQuery *q = TZQuery::Create(owner.get());
        q->SetConnection(conn);
        q->SQL()->SetText(sql);
        q->ExecSQL();
        q->Free();
    }

    // "key:vstring:vinteger" of every row, read past the settings store.
    QStringList rows()
    {
        TZQuery *q = TZQuery::Create(owner.get());
        q->SetConnection(conn);
        // Joining a null with || would make the whole text null, so nulls are read as "-".
        q->SQL()->SetText(
            u"select rootid || ':' || coalesce(vstring, '-') || ':' || coalesce(vinteger::text, "
            "'-') from %1 order by rootid"_s.arg(table));
        q->Open();
        QStringList values;
        for (; !q->Eof(); q->Next())
            values << q->Fields(0)->AsString();
        q->Free();
        return values;
    }

    // The connection and the query are created with this owner, so it must be declared before
    // them.
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    TZConnection *conn = TZConnection::Create(owner.get());
    TZQuery *settings = TZQuery::Create(owner.get());
    QString table;
};

TEST_F(DbSettings, TypedReadsOfLowerCaseColumnsWithNullsAndTheirDefaults)
{
    EXPECT_EQ(GetSettingStr(u"NAME"_s), u"Иван"_s);
    EXPECT_TRUE(settings->Active()) << "the first read opens the table";
    EXPECT_EQ(GetSettingFloat(u"sum"_s), 2.5);
    EXPECT_EQ(GetSettingInt(u"COUNT"_s), 7);
    EXPECT_EQ(GetSettingDate(u"day"_s), EncodeDate(2023, 3, 15));
    EXPECT_EQ(GetSettingTime(u"CLOCK"_s), 0.5);
    EXPECT_TRUE(GetSettingBool(u"Flag"_s));

    // A row whose column is null is treated like a missing key: the default is answered, or an
    // empty text when none is given.
    EXPECT_EQ(GetSettingStr(u"Empty"_s), u""_s);
    EXPECT_EQ(GetSettingStrDef(u"Missing"_s, u"d"_s), u"d"_s);
    EXPECT_EQ(GetSettingFloatDef(u"Empty"_s, 1.5), 1.5);
    EXPECT_EQ(GetSettingIntDef(u"Empty"_s, 5), 5);
    EXPECT_EQ(GetSettingDateDef(u"Empty"_s, 3), 3);
    EXPECT_EQ(GetSettingTimeDef(u"Missing"_s, 0.25), 0.25);
    EXPECT_FALSE(GetSettingBoolDef(u"Empty"_s, false));
    EXPECT_TRUE(GetSettingBoolDef(u"Missing"_s, true));

    EXPECT_EQ(GetSettingValue(u"count"_s), Variant(7));
    EXPECT_EQ(GetSettingValue(u"Flag"_s), Variant(true));
    EXPECT_TRUE(GetSettingValue(u"Empty"_s).isNull());
    EXPECT_EQ(GetSettingText(nullptr, u"Day"_s, u"d"_s), u"15.03.2023"_s);
}

TEST_F(DbSettings, NewAndChangedKeysArePostedAndReadBackAfterReopening)
{
    EXPECT_EQ(SetSettingStr(u"NewKey"_s, u"значение"_s), u"значение"_s);
    // The key matches the row Count without regard to case, so that row is updated and keeps its
    // spelling; NewKey has no row and is inserted.
    EXPECT_EQ(SetSettingInt(u"count"_s, 8), 8);
    EXPECT_EQ(settings->State(), dsBrowse);
    EXPECT_EQ(rows(),
        (QStringList {u"Clock:-:-"_s, u"Count:-:8"_s, u"Day:-:-"_s, u"Empty:-:-"_s, u"Flag:-:-"_s,
            u"Name:Иван:-"_s, u"NewKey:значение:-"_s, u"Sum:-:-"_s}));

    // Closing drops the rows held by the query. The next read opens it again, so these values come
    // from the server.
    CloseSettings();
    EXPECT_FALSE(settings->Active());
    EXPECT_EQ(GetSettingStr(u"NEWKEY"_s), u"значение"_s);
    EXPECT_EQ(GetSettingInt(u"Count"_s), 8);
}

} // namespace
} // namespace kiv
