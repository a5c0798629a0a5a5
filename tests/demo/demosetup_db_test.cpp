/*
 * Checks the demo database through SQL: aliases, setup tables and views, stored scripts, list
 * metadata, catalog entries and the save log. The tests share one fixture, DemoTest, whose session
 * db they query; the using-aliases give it several names, so the results are grouped by subject.
 * Constant tables hold many of the expected values, and loops compare them entry by entry, naming
 * the current one through SCOPED_TRACE. ASSERT macros stop a test when a result lacks what the
 * following lines need, while EXPECT macros let it go on. The one test that writes does so in a
 * transaction it rolls back.
 */
#include "demotesting.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using demotest::DemoTest;
using kivtest::PgResult;
using namespace demotest::pgtypes;

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

using DbDemoAliases = DemoTest;

struct AliasCase
{
    const char *rootId;
    const char *name;
    const char *prefix; // nullptr: none
};

// The setup alias keeps two blanks on each side; the values alias exists for its "V+".
constexpr AliasCase kAliases[] = {
    {"  SETUP  ", "Основные настройки", "SETUP_"},
    {"KIV", "Основные данные", nullptr},
    {" ЗНАЧЕНИЯ V+ S- F-", "Значения настроек", "SETUP_"},
};

TEST_F(DbDemoAliases, theAliasesTableAnswersTheSetupMainAndValuesAliases)
{
    const PgResult aliases = db.query("select * from ALIASES");
    // With the count equal and each of the three different ROOTIDs found below, the table has no
    // room for a further alias.
    ASSERT_EQ(aliases.rows.size(), std::size(kAliases));
    for (const AliasCase &expected : kAliases) {
        SCOPED_TRACE(expected.rootId);
        const std::size_t row = aliases.find("ROOTID", expected.rootId);
        // A ROOTID that is not found gives an index past the last row, so the test has to stop
        // here before text and at use that index.
        ASSERT_LT(row, aliases.rows.size());
        EXPECT_EQ(aliases.text(row, "NAME"), expected.name);
        // A null TABLEPREFIX and an empty one pass alike: both become "", which is also what an
        // entry with a nullptr prefix, such as KIV, is compared with.
        EXPECT_EQ(
            aliases.at(row, "TABLEPREFIX").value_or(""), expected.prefix ? expected.prefix : "");
    }
    // Guards the constant, not the database: 2 blanks, 5 letters and 2 blanks make 9. Blanks lost
    // both here and in the table would still pass the lookup above, but not this check.
    EXPECT_EQ(std::string(kAliases[0].rootId).size(), 9u);
}

TEST_F(DbDemoAliases, everyAliasIsAPostgreSqlOneWithoutDriverConnectionOrDboPrefix)
{
    const PgResult aliases = db.query("select * from ALIASES");
    // Without a row the loop below would check nothing and the test would pass.
    ASSERT_FALSE(aliases.rows.empty());
    for (const char *column :
        {"ROOTID", "NAME", "DATABASE", "DRIVERNAME", "TABLEPREFIX", "TABLESUFFIX", "ALIAS"})
        EXPECT_GE(aliases.column(column), 0) << column;
    // The answer for a column the result does not have is -1, which is why 0 or more means present
    // in the loop above.
    EXPECT_EQ(aliases.column("CONNSTR"), -1) << "every alias shares the login connection";
    // The seven names checked above and one more make 8, so a column added to ALIASES fails here
    // until the number is raised.
    EXPECT_EQ(aliases.columns.size(), 8u) << "the columns the loader reads and one of our own";
    for (std::size_t row = 0; row < aliases.rows.size(); ++row) {
        const std::string rootId = aliases.text(row, "ROOTID");
        SCOPED_TRACE(rootId);
        // Case-sensitive: only "_PGS" gives the PostgreSQL dialect and select procedures.
        EXPECT_TRUE(contains(aliases.text(row, "DATABASE"), "_PGS"));
        EXPECT_EQ(aliases.at(row, "DRIVERNAME").value_or(""), "");
        const std::string prefix = aliases.at(row, "TABLEPREFIX").value_or("");
        // Folding lowers the ASCII letters first, so "DBO." and "Dbo." are found as well.
        EXPECT_FALSE(contains(demotest::folded(prefix), "dbo."));
        // A setup alias without the prefix would read "LISTS_V" instead of "SETUP_LISTS_V".
        if (rootId.empty() || rootId[0] == ' ') {
            EXPECT_EQ(prefix, "SETUP_");
        }
    }
}

// Every alias that takes part in the setup loading (ROOTID empty or beginning with a blank) has
// the views the loader reads under its own prefix, and a "V+" alias its settings table.
TEST_F(DbDemoAliases, everySetupAliasHasItsTablesUnderItsPrefix)
{
    const PgResult aliases = db.query("select * from ALIASES");
    int setupAliases = 0;
    for (std::size_t row = 0; row < aliases.rows.size(); ++row) {
        const std::string rootId = aliases.text(row, "ROOTID");
        // "KIV" is passed over here, while the other two ROOTIDs begin with a blank. An empty
        // ROOTID counts as a setup alias too and is not skipped.
        if (!rootId.empty() && rootId[0] != ' ')
            continue;
        SCOPED_TRACE(rootId);
        ++setupAliases;
        const std::string prefix = aliases.at(row, "TABLEPREFIX").value_or("");
        std::vector<std::string> tables {"LISTS_V", "LISTFLD_V", "SCRIPTS_V"};
        // " ЗНАЧЕНИЯ V+ S- F-" gets a fourth name, which with its prefix becomes SETUP_VALLIST; "
        // SETUP  " has no "V+" and stays with the three views.
        if (contains(rootId, "V+"))
            tables.push_back("VALLIST");
        // "where false" returns no rows, yet the server still has to resolve the name, so ok turns
        // false for a missing table or view.
        for (const std::string &table : tables)
            EXPECT_TRUE(db.query("select * from " + prefix + table + " where false").ok) << table;
    }
    // Shows that the loop did its work: if the ROOTIDs lost their leading blanks, their rows would
    // be skipped and none of the checks above would fail.
    EXPECT_EQ(setupAliases, 2);
}

// The package scripts, read through the scripts view: each declares its functions.
TEST_F(DbDemoAliases, thePackageScriptsAreReadThroughTheScriptsView)
{
    // The pattern picks the ROOTIDs with a leading colon. "Демо.Шапка" and "Демо.Расчет", which
    // the same view also holds, stay out and do not count towards the three.
    const PgResult packages
        = db.query("select rootid, script from SETUP_SCRIPTS_V where rootid like ':%'");
    ASSERT_EQ(packages.rows.size(), 3u);
    const struct
    {
        const char *name;
        const char *declares;
    } expected[] = {
        {":ДемоПакет", "function ДемоКвадрат(X: Integer)"},
        {":Библиотека", "function НДС(Сумма: Variant; Ставка: Variant)"},
        {":Библиотека2", "function БезНДС(Сумма: Variant)"},
    };
    for (const auto &package : expected) {
        SCOPED_TRACE(package.name);
        // The server returns the unquoted rootid in lower case while the lookup says "ROOTID", so
        // this relies on column names being matched without regard to case.
        const std::size_t row = packages.find("ROOTID", package.name);
        ASSERT_LT(row, packages.rows.size());
        EXPECT_TRUE(contains(packages.text(row, "SCRIPT"), package.declares));
    }
}

using DbDemoSetup = DemoTest;

struct ViewCase
{
    const char *view;
    std::vector<std::string> columns;
};

// A lower limit, not a full description: further columns do no harm, but dropping or renaming one
// of these fails the test. SETUP_VALLIST stands beside SETUP_VALLIST_V with the same columns, so a
// column missing from just one of the two is noticed.
const ViewCase kViews[] = {
    {"SETUP_LISTS_V",
        {"ROOTID", "NAME", "OBJECTNAME", "MOVESALIAS", "COMPONENTNAME", "KEY", "CUSTOMFIELDS",
            "PARENTID", "PRIMARYFIELDS", "TTLALIASES", "INSERTSQL", "MODIFYSQL", "DELETESQL",
            "CLSNAME", "CLSPARENTNAME"}},
    // The columns the property reader needs, then those the demo sets besides.
    {"SETUP_LISTFLD_V",
        {"ROOTID", "FIELDNAME", "LINKLISTID", "LINKID", "SEARCH", "DISPLAYFORMAT", "EDITFORMAT",
            "VISIBLE", "PROPERTYVISIBLE", "DISPLAYWIDTH", "NAME", "DISPLAYLABEL", "HINT",
            "SELFFIELDNAME", "PARENTFIELDNAME", "PARAMNAME", "DEFAULTVALUE", "FIELDINDEX", "TAG",
            "CUSTOMFIELD", "REQUIRED", "PROPERTYNAME"}},
    {"SETUP_SCRIPTS_V", {"ROOTID", "SCRIPT"}},
    {"SETUP_VALLIST", {"ROOTID", "VSTRING", "VFLOAT", "VINTEGER", "VDATE", "VTIME", "VBOOLEAN"}},
    {"SETUP_VALLIST_V", {"ROOTID", "VSTRING", "VFLOAT", "VINTEGER", "VDATE", "VTIME", "VBOOLEAN"}},
};

TEST_F(DbDemoSetup, theSetupTablesAndViewsHaveTheColumnsTheLoadersRead)
{
    for (const ViewCase &view : kViews) {
        SCOPED_TRACE(view.view);
        const PgResult rows = db.query(std::string("select * from ") + view.view + " where false");
        // Stops at the view that cannot be queried, which gives one clear failure in place of one
        // for each of its columns.
        ASSERT_TRUE(rows.ok);
        for (const std::string &column : view.columns)
            EXPECT_GE(rows.column(column), 0) << column;
    }
}

struct SetupViewColumn
{
    const char *view;
    const char *column;
    // Compared for equality with the type the result reports, so changing a column to a related
    // type fails the test even if its values still read the same.
    unsigned type;
};

constexpr SetupViewColumn kSetupViewColumns[] = {
    {"SETUP_LISTFLD_V", "SEARCH", kBoolean},
    {"SETUP_LISTFLD_V", "VISIBLE", kBoolean},
    {"SETUP_LISTFLD_V", "PROPERTYVISIBLE", kBoolean},
    {"SETUP_LISTFLD_V", "CUSTOMFIELD", kBoolean},
    {"SETUP_LISTFLD_V", "REQUIRED", kBoolean},
    {"SETUP_LISTFLD_V", "DISPLAYWIDTH", kInteger},
    {"SETUP_LISTFLD_V", "FIELDINDEX", kInteger},
    {"SETUP_LISTFLD_V", "TAG", kInteger},
    {"SETUP_LISTS_V", "PARENTID", kInteger},
    {"SETUP_VALLIST", "VSTRING", kText},
    {"SETUP_VALLIST", "VFLOAT", kFloat8},
    {"SETUP_VALLIST", "VINTEGER", kInteger},
    {"SETUP_VALLIST", "VDATE", kDate},
    {"SETUP_VALLIST", "VTIME", kTime},
    {"SETUP_VALLIST", "VBOOLEAN", kBoolean},
};

TEST_F(DbDemoSetup, flagsAreBooleanColumnsAndSettingsHaveTheirTypes)
{
    for (const SetupViewColumn &typed : kSetupViewColumns) {
        SCOPED_TRACE(std::string(typed.view) + "." + typed.column);
        // Selecting a single column puts its type at index 0. The result describes its columns
        // even though "where false" leaves it without rows.
        const PgResult rows = db.query(
            std::string("select ") + typed.column + " from " + typed.view + " where false");
        ASSERT_EQ(rows.types.size(), 1u);
        EXPECT_EQ(rows.types[0], typed.type);
    }
}

TEST_F(DbDemoSetup, settingsHoldValuesOfEveryTypeAndOneEmptyRow)
{
    for (const char *column : {"VSTRING", "VFLOAT", "VINTEGER", "VDATE", "VTIME", "VBOOLEAN"}) {
        // count(column) leaves nulls out, so each of the six types needs two rows with a value,
        // and the empty row below adds to none of the counts. The result column has no alias and
        // takes the function's name, "count".
        const PgResult count
            = db.query(std::string("select count(") + column + ") from SETUP_VALLIST_V");
        EXPECT_GE(std::stoi(count.text(0, "count")), 2) << column;
    }
    // num_nonnulls tells how many of its arguments are not null; 0 picks the rows in which all six
    // value columns are null.
    const PgResult empty = db.query(
        "select rootid from SETUP_VALLIST_V where num_nonnulls(vstring, vfloat, vinteger, vdate, "
        "vtime, vboolean) = 0");
    EXPECT_EQ(empty.rows.size(), 1u);
    // The program finds a setting ignoring case: two keys differing in case would hide one.
    const PgResult twins
        = db.query("select lower(rootid) from SETUP_VALLIST_V group by 1 having count(*) > 1");
    // "VATRATE" and "VatRate" would share the group "vatrate" with a count of 2 and show up here,
    // because "group by 1" groups by the lowered key, not by the stored one.
    EXPECT_TRUE(twins.rows.empty());
}

// The stored scripts: two package scripts, the second calling the first (their names order
// them), a component text of a setting and a calculation that includes it and chooses its
// operation by whether the package is compiled.
TEST_F(DbDemoSetup, theStoredScriptsArePackagesAndAnIncludingCalculation)
{
    const PgResult rows = db.query("select rootid, script from SETUP_SCRIPTS_V order by rootid");
    ASSERT_TRUE(rows.ok) << rows.error;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < rows.rows.size(); ++i)
        names.push_back(rows.text(i, "rootid"));
    for (const char *name : {":Библиотека", ":Библиотека2", "Демо.Шапка", "Демо.Расчет"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // A script that is not found comes back as an empty text, so the checks below fail with a
    // message instead of reading a row that does not exist.
    const auto script = [&rows](const char *name) {
        const std::size_t row = rows.find("rootid", name);
        return row < rows.rows.size() ? rows.text(row, "script") : std::string();
    };
    EXPECT_NE(script(":Библиотека").find("function НДС("), std::string::npos);
    EXPECT_NE(script(":Библиотека2").find("НДС(Сумма, 20)"), std::string::npos);
    // Compares the two names byte by byte in C++, without asking the server: the first is the
    // beginning of the second and therefore the smaller one.
    EXPECT_LT(std::string(":Библиотека"), std::string(":Библиотека2"));
    // Starting at 0, rfind can match only at the very beginning, so the text has to begin with
    // this declaration; anywhere else in the script it does not count.
    EXPECT_EQ(script("Демо.Шапка").rfind("object VATRATE: tyGetValueN", 0), 0u);
    const std::string calculation = script("Демо.Расчет");
    // The line breaks belong to the check: "\n..Демо.Шапка\n" requires the include to fill a line
    // by itself. Each part is searched from the start, so their order is not checked.
    for (const char *part : {".Расчет:TY\n", "\n..Демо.Шапка\n", "{$IFDEF НДС}", "tyDiv", "{$ELSE}",
             "tyMul", "{$ENDIF}"})
        EXPECT_NE(calculation.find(part), std::string::npos) << part;
    // The setting the component text reads exists.
    const PgResult rate = db.query("select vfloat from SETUP_VALLIST_V where rootid = 'VATRATE'");
    ASSERT_EQ(rate.rows.size(), 1u);
    // Compared as text, and PostgreSQL writes the float 20 without decimals. The second package
    // passes the same 20 to НДС as a literal, so the rate stands in two places of the demo data.
    EXPECT_EQ(rate.text(0, "vfloat"), "20");
}

using DbDemoLists = DemoTest;

TEST_F(DbDemoLists, everyListNamesTheMainAliasAndOneFunction)
{
    const std::vector<demotest::ListRow> lists = demotest::readLists(db);
    ASSERT_FALSE(lists.empty());
    int unnamed = 0;
    for (const demotest::ListRow &list : lists) {
        SCOPED_TRACE(list.rootId);
        // An empty alias would select the setup alias and call "SETUP_<name>(...)".
        EXPECT_EQ(list.alias, "KIV");
        // The name goes in as a value, which the server does not fold as it would an unquoted name
        // in SQL, so folded does it here. Two overloads of one name give two rows and fail the
        // check.
        const PgResult functions = db.query("select p.oid from pg_proc p where p.proname = $1 "
                                            "and p.pronamespace = 'public'::regnamespace",
            {demotest::folded(list.objectName)});
        EXPECT_EQ(functions.rows.size(), 1u) << list.objectName;
        // Adds 1 for an empty name; readLists has already turned a null into "", so both are
        // counted.
        unnamed += list.componentName.empty();
    }
    EXPECT_GE(unnamed, 1) << "one list takes the component name the program makes itself";
}

TEST_F(DbDemoLists, everyPropertyRowNamesAList)
{
    // The two queries look in opposite directions: first for property rows whose list does not
    // exist, then for lists without a property row. "distinct" names an unknown list once, however
    // many rows refer to it.
    const PgResult orphans = db.query("select distinct rootid from SETUP_LISTFLD_V "
                                      "where rootid not in (select rootid from SETUP_LISTS_V)");
    // The text after << is evaluated only when the expectation fails, that is when row 0 exists.
    EXPECT_TRUE(orphans.rows.empty()) << orphans.text(0, "rootid");
    const PgResult bare = db.query("select rootid from SETUP_LISTS_V "
                                   "where rootid not in (select rootid from SETUP_LISTFLD_V)");
    EXPECT_TRUE(bare.rows.empty()) << bare.text(0, "rootid");
}

// One expected cell of the metadata, compared in its text form, so the integer TAG is "1". Some
// entries depend on each other: the DELETESQL of "документы" says ":-1", and prepareStatement can
// make ":OLD_ID" of it because the field ID carries TAG 1.
struct MetadataCell
{
    const char *what;
    const char *table;
    const char *rootId;
    const char *fieldName; // nullptr: a LISTS row
    const char *column;
    const char *value;
};

// What the data layer does differently because of one metadata value.
constexpr MetadataCell kMetadataCells[] = {
    {"lookup caches on", "SETUP_LISTS_V", "единицы", nullptr, "MODIFYSQL",
        " EXEC единицы_изм :OLD_ID, :ID, :CODE, :NAME, :OLD_ROWVER"},
    {"order setting", "SETUP_LISTS_V", "контрагенты", nullptr, "TTLALIASES", "ORD=(NAME)"},
    {"keys from counter 1", "SETUP_LISTFLD_V", "контрагенты", "ID", "PARAMNAME", "COUNTER1"},
    {"flag shown by display values", "SETUP_LISTFLD_V", "контрагенты", "ACTIVE", "DISPLAYFORMAT",
        "Да;Нет"},
    {"delete by tag", "SETUP_LISTS_V", "документы", nullptr, "DELETESQL",
        "EXEC документы_уд :-1, :OLD_ROWVER"},
    {"the tagged key", "SETUP_LISTFLD_V", "документы", "ID", "TAG", "1"},
    {"link to counterparties", "SETUP_LISTFLD_V", "документы", "CONTRID", "LINKLISTID",
        "контрагенты"},
    {"looked-up counterparty", "SETUP_LISTFLD_V", "документы", "CONTRNAME", "SELFFIELDNAME",
        "CONTRID.NAME"},
    {"link to units", "SETUP_LISTFLD_V", "документы", "UNITID", "LINKLISTID", "единицы"},
    {"component named by the program", "SETUP_LISTS_V", "единицы", nullptr, "COMPONENTNAME", ""},
    {"keys from counter 3", "SETUP_LISTFLD_V", "образцы", "ID", "PARAMNAME", "COUNTER3"},
    {"the copied sample's key", "SETUP_LISTFLD_V", "образцы", "BASEID", "FIELDINDEX", "1"},
    {"the copy's type", "SETUP_LISTFLD_V", "образцы", "TYPEID", "FIELDINDEX", "2"},
};

TEST_F(DbDemoLists, theMetadataCarriesTheValuesTheDataLayerActsOn)
{
    for (const MetadataCell &cell : kMetadataCells) {
        SCOPED_TRACE(cell.what);
        // The second placeholder and its value are added under the same condition, so their
        // numbers agree. Column and table names cannot be parameters and go into the text: "keys
        // from counter 1" becomes "select PARAMNAME from SETUP_LISTFLD_V where rootid = $1 and
        // fieldname = $2".
        const std::string where = cell.fieldName ? " and fieldname = $2" : "";
        std::vector<kivtest::PgValue> params {cell.rootId};
        if (cell.fieldName)
            params.emplace_back(cell.fieldName);
        const PgResult row = db.query(std::string("select ") + cell.column + " from " + cell.table
                + " where rootid = $1" + where,
            params);
        // A property row entered twice for the same field fails here just as a missing one does.
        ASSERT_EQ(row.rows.size(), 1u);
        EXPECT_EQ(row.text(0, cell.column), cell.value);
    }
}

using DbDemoObjects = DemoTest;

TEST_F(DbDemoObjects, theDemoRoleOwnsEveryObjectAndIsNoSuperuser)
{
    const PgResult role = db.query(
        "select rolsuper, rolcreatedb, rolcreaterole from pg_roles where rolname = 'kiv_demo'");
    ASSERT_EQ(role.rows.size(), 1u);
    EXPECT_EQ(role.text(0, "rolsuper"), "f");
    EXPECT_EQ(role.text(0, "rolcreatedb"), "f");
    EXPECT_EQ(role.text(0, "rolcreaterole"), "f");
    // Collects what belongs to somebody else, so an empty result is the success. A union takes its
    // column names from the first select, which is why function names are read under "name" too.
    const PgResult foreign = db.query(
        "select relname as name from pg_class c where relnamespace = 'public'::regnamespace "
        "and pg_get_userbyid(relowner) <> 'kiv_demo' union all "
        "select proname from pg_proc where pronamespace = 'public'::regnamespace "
        "and pg_get_userbyid(proowner) <> 'kiv_demo'");
    EXPECT_TRUE(foreign.rows.empty()) << foreign.text(0, "name");
}

TEST_F(DbDemoObjects, noNameNeedsQuotesToBeReached)
{
    // An unquoted name reaches only lower-case ASCII letters; Cyrillic stays as written.
    const PgResult quoted = db.query(
        "select relname as name from pg_class where relnamespace = 'public'::regnamespace "
        "union all select proname from pg_proc where pronamespace = 'public'::regnamespace "
        "union all select attname from pg_attribute a join pg_class c on c.oid = a.attrelid "
        "where c.relnamespace = 'public'::regnamespace and a.attnum > 0 "
        "union all select conname from pg_constraint where connamespace = 'public'::regnamespace");
    // The list mixes relations, functions, columns and constraints; "attnum > 0" has kept out
    // system columns such as ctid.
    ASSERT_FALSE(quoted.rows.empty());
    for (std::size_t row = 0; row < quoted.rows.size(); ++row) {
        const std::string name = quoted.text(row, "name");
        EXPECT_EQ(name, demotest::folded(name));
        // Such a character cannot stand in an unquoted name: the server would end the name there
        // or read an operator or a qualifier.
        EXPECT_EQ(name.find_first_of(" \"-+.;"), std::string::npos) << name;
    }
}

// The save log the commit query may write: one row per call, in the caller's transaction, gone
// with its rollback.
TEST_F(DbDemoObjects, theSaveProcedureWritesOneRowInTheCallersTransaction)
{
    // Holds the statements up to the rollback in one transaction. Without it each would commit by
    // itself, the log row would stay, and txid_current() would no longer match the number stored
    // with it.
    db.query("begin");
    const PgResult before = db.query("select count(*) as n from журнал_сохранений");
    const PgResult called = db.query("select * from после_сохранения()");
    ASSERT_EQ(called.rows.size(), 1u);
    // "n" counts the whole log and "mine" only the rows of this transaction, so older rows do not
    // disturb the test: 5 before the call give n = 6 and mine = 1.
    const PgResult rows = db.query("select count(*) as n, "
                                   "count(*) filter (where транзакция = txid_current()) as mine, "
                                   "max(id) as last from журнал_сохранений");
    EXPECT_EQ(std::stoi(rows.text(0, "n")), std::stoi(before.text(0, "n")) + 1);
    EXPECT_EQ(rows.text(0, "mine"), "1") << "written in the transaction of the save";
    // Takes the first result column by position, whatever its name. Its value has to be the id of
    // the row just written, the highest in the log.
    EXPECT_EQ(rows.text(0, "last"), called.text(0, called.columns.at(0)));
    db.query("rollback");
    const PgResult after = db.query("select count(*) as n from журнал_сохранений");
    EXPECT_EQ(after.text(0, "n"), before.text(0, "n"));
}

} // namespace
