// The stored grid set-ups of the demo and the procedures the program reads them with, called as
// the program calls them: "SELECT * FROM name(<parameter text>)".
#include "demotesting.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using demotest::DemoTest;
using kivtest::PgResult;
using namespace demotest::pgtypes;

struct ReadColumn
{
    const char *call;
    const char *column;
    unsigned type;
};

// Every column the program reads, with a type its field classes read as integer or text.
constexpr ReadColumn kReadColumns[] = {
    {"FP_GRIDSETUPS(-45500,NULL,NULL,NULL,'документы')", "ID", kInteger},
    {"FP_GRIDSETUPS(-45500,NULL,NULL,NULL,'документы')", "UserFlag", kInteger},
    {"FP_GRIDSETUPITEMCS(1)", "TYPEID", kInteger},
    {"FP_GRIDSETUPITEMCS(1)", "VAL", kVarchar},
    {"FP_GRIDSETUPFIELDS(1)", "ROOTID", kVarchar},
    {"FP_GRIDSETUPFIELDS(1)", "FIELDINDEX", kInteger},
    {"FP_GRIDSETUPFIELDS(1)", "FIELDVISIBLE", kInteger},
    {"FP_GRIDSETUPFIELDS(1)", "FIELDPROPERTYVISIBLE", kInteger},
    {"FP_GRIDSETUPFIELDS(1)", "FIELDCOLUMNWIDTH", kInteger},
    {"FP_GRIDSETUPBID(4)", "BASEID", kVarchar},
};

using DbDemoGridSetups = DemoTest;

TEST_F(DbDemoGridSetups, theProceduresAnswerTheColumnsTheProgramReads)
{
    for (const ReadColumn &read : kReadColumns) {
        SCOPED_TRACE(std::string(read.call) + " " + read.column);
        const PgResult rows = db.query(std::string("SELECT * FROM ") + read.call);
        ASSERT_FALSE(rows.rows.empty());
        const int found = rows.column(read.column);
        ASSERT_GE(found, 0);
        EXPECT_EQ(rows.types[found], read.type);
    }
}

struct SetupQuery
{
    const char *what;
    const char *call;
    std::vector<std::string> ids;
};

const SetupQuery kSetupQueries[] = {
    {"both documents set-ups in order", "FP_GRIDSETUPS(-45500,NULL,NULL,NULL,'документы')",
        {"1", "2"}},
    {"a list without set-ups", "FP_GRIDSETUPS(-45500,NULL,NULL,NULL,'контрагенты')", {}},
    {"an unknown list", "FP_GRIDSETUPS(-45500,NULL,NULL,NULL,'нет такого')", {}},
    {"another kind of question", "FP_GRIDSETUPS(-45501,NULL,NULL,NULL,'документы')", {}},
};

TEST_F(DbDemoGridSetups, setUpsAreFoundByTheListsNameOnly)
{
    for (const SetupQuery &query : kSetupQueries) {
        SCOPED_TRACE(query.what);
        const PgResult rows = db.query(std::string("SELECT * FROM ") + query.call);
        std::vector<std::string> ids;
        for (std::size_t row = 0; row < rows.rows.size(); ++row)
            ids.push_back(rows.text(row, "id"));
        EXPECT_EQ(ids, query.ids);
    }
}

// What the program can use: at most ten settings, each field row a property of the set-up's
// list, the indexes a permutation, and the grid list present so the program reads them at all.
TEST_F(DbDemoGridSetups, everySetUpFitsTheProgramsLimitsAndItsList)
{
    const PgResult setups = db.query("select id, listname from grid_setups order by id");
    ASSERT_GE(setups.rows.size(), 2u);
    for (std::size_t s = 0; s < setups.rows.size(); ++s) {
        const std::string id = setups.text(s, "id");
        SCOPED_TRACE(id);
        const PgResult items = db.query("SELECT * FROM FP_GRIDSETUPITEMCS(" + id + ")");
        EXPECT_GE(items.rows.size(), 1u);
        EXPECT_LE(items.rows.size(), 10u);
        const PgResult fields = db.query("SELECT * FROM FP_GRIDSETUPFIELDS(" + id + ")");
        ASSERT_GE(fields.rows.size(), 1u);
        std::set<int> indexes;
        for (std::size_t f = 0; f < fields.rows.size(); ++f) {
            const std::string field = fields.text(f, "rootid");
            const PgResult property
                = db.query("select 1 from SETUP_LISTFLD_V where rootid = $1 and fieldname = $2",
                    {setups.text(s, "listname"), field});
            EXPECT_EQ(property.rows.size(), 1u) << field;
            indexes.insert(std::stoi(fields.text(f, "fieldindex")));
        }
        EXPECT_EQ(indexes.size(), fields.rows.size());
        EXPECT_EQ(*indexes.rbegin(), int(fields.rows.size()) - 1);
    }
    const PgResult flag
        = db.query("select 1 from SETUP_LISTS_V where lower(rootid) = lower('фп_гриднастройки')");
    EXPECT_EQ(flag.rows.size(), 1u);
}

// The base of a tree object is the folder it lies in: the root has none, an unknown object no row.
TEST_F(DbDemoGridSetups, theBaseOfAnObjectIsItsFolder)
{
    const std::vector<std::pair<std::string, std::string>> cases
        = {{"5", "4"}, {"4", "3"}, {"3", "-1"}, {"-1", ""}};
    for (const auto &[object, base] : cases) {
        const PgResult rows = db.query("SELECT * FROM FP_GRIDSETUPBID(" + object + ")");
        ASSERT_EQ(rows.rows.size(), 1u) << object;
        EXPECT_EQ(rows.text(0, "baseid"), base) << object;
    }
    EXPECT_TRUE(db.query("SELECT * FROM FP_GRIDSETUPBID(999)").rows.empty());
}

// The statements list shows each list's statements as the metadata holds them, the documents'
// delete by its tagged key among them.
TEST_F(DbDemoGridSetups, theStatementsListShowsTheListsStatements)
{
    const PgResult rows = db.query("SELECT * FROM фп_списки(NULL, NULL)");
    const PgResult lists = db.query("select rootid, deletesql from SETUP_LISTS_V");
    EXPECT_EQ(rows.rows.size(), lists.rows.size());
    const PgResult documents
        = db.query("SELECT * FROM фп_списки($1, NULL)", {"rootid = 'документы'"});
    ASSERT_EQ(documents.rows.size(), 1u);
    EXPECT_EQ(documents.text(0, "deletesql"), "EXEC документы_уд :-1, :OLD_ROWVER");
}

} // namespace
