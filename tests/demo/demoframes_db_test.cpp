/*
 * Compares what the demo database answers for the parameter and reference frames and for bookmarks
 * with fixed expected rows. The frame tests share one helper that calls a list function for an
 * object and picks out a single column, while another test reads the metadata tables directly. The
 * bookmark test writes, so it stands on DemoCopyTest and its db(), and its later checks depend on
 * the row its first call made.
 */
#include "demotesting.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using demotest::DemoCopyTest;
using demotest::DemoTest;
using kivtest::PgResult;

// The lists of the parameter and reference frames as the program calls them: the object first,
// every other argument an untyped NULL.
class DbDemoFrameLists : public DemoTest
{
protected:
    // The object is spliced into the SQL as written, so "2" arrives as a number and "NULL" as a
    // null. No row gives an empty vector, while a row with a null value still gives one element,
    // "<null>".
    std::vector<std::string> column(
        const std::string &function, const std::string &object, const std::string &name)
    {
        const PgResult rows
            = db.query("SELECT * FROM " + function + "(" + object + ", NULL, NULL, NULL)");
        std::vector<std::string> values;
        for (std::size_t row = 0; row < rows.rows.size(); ++row)
            values.push_back(rows.text(row, name));
        return values;
    }
};

TEST_F(DbDemoFrameLists, parametersOfAnObjectAndNoneForOthers)
{
    EXPECT_EQ(column("дерево_параметры", "2", "vstring"), std::vector<std::string> {"Партнёры"});
    EXPECT_EQ(column("дерево_параметры", "2", "vinteger"), std::vector<std::string> {"30"});
    EXPECT_EQ(column("дерево_параметры", "3", "vdate"), std::vector<std::string> {"<null>"});
    EXPECT_EQ(column("дерево_параметры", "6", "baseid"), std::vector<std::string> {});
    EXPECT_EQ(column("дерево_параметры", "NULL", "baseid"), std::vector<std::string> {});
}

TEST_F(DbDemoFrameLists, referencesCarryBothTreeEnabledValuesInTheirOrder)
{
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The query has no ORDER BY, so the order compared is the one the function itself
    // answers.
    EXPECT_EQ(column("фп_ссылки", "2", "id"), (std::vector<std::string> {"4", "6"}));
    EXPECT_EQ(column("фп_ссылки", "2", "parentid"), (std::vector<std::string> {"3", "-1"}));
    EXPECT_EQ(column("фп_ссылки", "2", "treeenabled"), (std::vector<std::string> {"1", "0"}));
    EXPECT_EQ(column("фп_ссылки", "1", "id"), std::vector<std::string> {});
}

TEST_F(DbDemoFrameLists, everyNewListHasItsPropertiesAndTheBookmarksTheirStatements)
{
    // The inner join drops a list without properties, which then shows as fewer than three rows.
    // The checks by row index rely on the ORDER BY.
    const PgResult lists
        = db.query("SELECT l.rootid, count(f.fieldname) AS fields, l.insertsql FROM setup_lists l "
                   "JOIN setup_listfld f ON f.rootid = l.rootid "
                   "WHERE l.rootid IN ('дерево_параметры', 'фп_ссылки', 'закладки') "
                   "GROUP BY l.rootid, l.insertsql ORDER BY l.rootid");
    ASSERT_EQ(lists.rows.size(), 3u);
    EXPECT_EQ(lists.text(0, "rootid"), "дерево_параметры");
    EXPECT_EQ(lists.text(0, "fields"), "5");
    EXPECT_EQ(lists.text(1, "rootid"), "закладки");
    EXPECT_EQ(lists.text(1, "fields"), "4") << "ID, NODEID, NAME and the hidden ROWVER";
    EXPECT_EQ(lists.text(1, "insertsql"), "EXEC закладки_вст :ID, :NODEID, :NAME");
    EXPECT_EQ(lists.text(2, "rootid"), "фп_ссылки");
    EXPECT_EQ(lists.text(2, "fields"), "4");
}

using DbDemoBookmarks = DemoCopyTest;

TEST_F(DbDemoBookmarks, aNodeAloneMakesABookmarkNamedAfterItAndAMissingNodeIsRefused)
{
    const PgResult made = db().query("SELECT * FROM закладки_вст(NULL, 3, NULL)");
    ASSERT_EQ(made.rows.size(), 1u);
    const std::string id = made.text(0, made.columns.at(0));
    EXPECT_EQ(id, "100");
    const PgResult row = db().query("SELECT * FROM закладки('ID = " + id + "', NULL)");
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.text(0, "nodeid"), "3");
    EXPECT_EQ(row.text(0, "name"), "Документы");
    const PgResult refused = db().exec("SELECT * FROM закладки_вст(NULL, 999, NULL)");
    EXPECT_FALSE(refused.ok);
    // One bookmark from before plus the one made above: the refused call added none.
    EXPECT_EQ(db().query("SELECT count(*) AS n FROM bookmarks").text(0, "n"), "2");
}

} // namespace
