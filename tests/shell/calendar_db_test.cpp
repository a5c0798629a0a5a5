#include "support/demodatabase.h"
#include "support/pgsession.h"

#include <gtest/gtest.h>

namespace kiv::calendar_db_test {

// The demo database's session list that the working-date calendar reads and writes: one row
// for the caller's login, its date NULL until stored; the modify statement stores a day (its
// time dropped) that another session sees once committed, and NULL clears it.
class DbCalendarSessionList : public ::testing::Test
{
protected:
    std::string storedSeen()
    {
        const kivtest::PgResult rows = watcher.query("select coalesce(spdate::text, 'NULL') as d "
                                                     "from user_sessions where login = 'kiv_demo'");
        return rows.rows.empty() ? "(none)" : rows.text(0, "d");
    }

    kivtest::DemoDatabase demo;
    kivtest::PgSession db {demo.pgConnectionText()};
    kivtest::PgSession watcher {demo.pgConnectionText()};
};

TEST_F(DbCalendarSessionList, theListAnswersTheCallersRowAndItsStatementStoresTheDay)
{
    ASSERT_TRUE(demo.isReady());
    const kivtest::PgResult first = db.query("select * from сеанс()");
    ASSERT_EQ(first.rows.size(), 1u);
    EXPECT_EQ(first.text(0, "login"), "kiv_demo");
    EXPECT_EQ(first.text(0, "spdate"), "<null>");

    db.query("begin");
    db.query("select * from сеанс_изм($1)", {"2024-03-05 18:30:00"});
    EXPECT_EQ(storedSeen(), "(none)") << "not before the commit";
    db.query("commit");
    EXPECT_EQ(storedSeen(), "2024-03-05");
    EXPECT_EQ(db.query("select spdate::text as d from сеанс()").text(0, "d"), "2024-03-05");

    db.query("select * from сеанс_изм($1)", {"2024-04-01"});
    EXPECT_EQ(storedSeen(), "2024-04-01") << "one row per login, changed in place";
    EXPECT_EQ(watcher.query("select count(*) as n from user_sessions").text(0, "n"), "1");

    db.query("select * from сеанс_изм(null)");
    EXPECT_EQ(storedSeen(), "NULL");
}

TEST_F(DbCalendarSessionList, theMetadataDescribesTheListAndItsModifyStatement)
{
    ASSERT_TRUE(demo.isReady());
    const kivtest::PgResult list = db.query(
        "select objectname, modifysql, primaryfields from SETUP_LISTS_V where rootid = 'сеанс'");
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.text(0, "objectname"), "сеанс");
    EXPECT_EQ(list.text(0, "modifysql"), "EXEC сеанс_изм :SPDATE");
    const kivtest::PgResult fields = db.query("select fieldname from SETUP_LISTFLD_V "
                                              "where rootid = 'сеанс' order by fieldindex");
    ASSERT_EQ(fields.rows.size(), 2u);
    EXPECT_EQ(fields.text(0, "fieldname"), "LOGIN");
    EXPECT_EQ(fields.text(1, "fieldname"), "SPDATE");
}

} // namespace kiv::calendar_db_test
