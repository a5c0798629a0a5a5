/*
 * Runs the insert, modify and delete statements stored with four demo lists against a PostgreSQL
 * database and checks the rows that come back. ListStatements reads a list's description once,
 * then executes its statements, selects its rows and draws new keys through one borrowed session.
 * The parameterised tests take their field values from kEdits, get a key from a counter, and
 * compare the list with a snapshot taken before the first statement. The remaining tests cover
 * refused amounts, the counters themselves, and the isolation and removal of database copies.
 */
#include "demotesting.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

namespace {

using demotest::DemoCopyTest;
using demotest::ListRow;
using demotest::Values;
using kivtest::PgResult;
using namespace demotest::pgtypes;
using kivtest::PgValue;

// The statements of one list, run as the data layer will run them.
class ListStatements
{
public:
    ListStatements(kivtest::PgSession &db, const std::string &rootId)
        : m_db(db)
        , m_list(demotest::readList(db, rootId))
        , m_tagged(demotest::taggedProperties(db, rootId))
    { }

    const ListRow &list() const { return m_list; }

    // `now` holds the field values after the statement and `before` those that find the existing
    // row. An insert therefore passes an empty `before`, while a change or deletion passes the key
    // there.
    PgResult run(const std::string &statement, const Values &now, const Values &before)
    {
        const demotest::StatementCall call = demotest::prepareStatement(statement, m_tagged);
        return m_db.exec(call.sql, demotest::bind(call, now, before));
    }

    // Every row of the list, or those of one key.
    PgResult rows(const PgValue &key = {})
    {
        // The key becomes filter text, so key 5 is sent as "ID = 5" in the first parameter.
        // Without a key both parameters are null.
        return m_db.query("SELECT * FROM " + m_list.objectName + "($1, $2)",
            {key ? PgValue {"ID = " + *key} : PgValue {}, PgValue {}});
    }

    // A new key from the counter that the key property names ("COUNTER" is counter 0).
    std::string nextKey()
    {
        const PgResult keyProperty = m_db.query(
            "select paramname from SETUP_LISTFLD_V where rootid = $1 and fieldname = 'ID'",
            {m_list.rootId});
        // Cuts off the seven characters of "COUNTER": "COUNTER12" gives "12", and plain "COUNTER"
        // gives an empty string, replaced by "0" below. A name shorter than seven characters would
        // make substr throw.
        const std::string counter = keyProperty.text(0, "PARAMNAME").substr(7);
        return m_db.query("SELECT * FROM sf_counter($1)", {counter.empty() ? "0" : counter})
            .rows.at(0)
            .at(0)
            .value_or("");
    }

private:
    // Borrowed, so the session must outlive this object.
    kivtest::PgSession &m_db;
    ListRow m_list;
    std::map<int, std::string> m_tagged;
};

struct EditCase
{
    const char *name;
    const char *list;
    Values inserted; // every field but the key
    Values changed; // the fields the change replaces
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EditCase. Failure messages then show the short name.
void PrintTo(const EditCase &edit, std::ostream *out)
{
    *out << edit.name;
}

// Values are compared as text with what the server returns, so they must be spelled its way: "t"
// for true, "1000.50" with both decimals. An empty `{}` is null, which checks that a change can
// clear a field.
const EditCase kEdits[] = {
    {"units", "единицы", {{"CODE", "мм"}, {"NAME", "Миллиметр"}}, {{"NAME", "Миллиметры"}}},
    {"counterparties", "контрагенты",
        {{"NAME", "ООО «Новый день»"}, {"TOWN", "Пенза"}, {"INN", "5801000031"}, {"ACTIVE", "t"},
            {"CREDIT", "1000.50"}, {"SINCE", "2024-05-06"}, {"примечание", "Проверка"}},
        {{"TOWN", "Саратов"}, {"ACTIVE", "f"}, {"примечание", {}}}},
    {"documents", "документы",
        {{"DOCDATE", "2024-02-03"}, {"DOCNO", "Т-1"}, {"CONTRID", "3"}, {"UNITID", "1"},
            {"QTY", "2.500"}, {"AMOUNT", "99.90"}, {"BODY", "\\x789c03000000000001"}},
        {{"AMOUNT", "0.00"}, {"CONTRID", "4"}, {"BODY", {}}}},
    {"samples", "образцы",
        {{"BASEID", "1"}, {"TYPEID", "0"}, {"NAME", "Копия образца"}, {"MATERIAL", "Сталь 20"}},
        {{"BASEID", {}}, {"TYPEID", "3"}, {"MATERIAL", "Латунь"}}},
};

class DbDemoStatements : public DemoCopyTest, public ::testing::WithParamInterface<EditCase>
{
protected:
    void expectRow(ListStatements &statements, const std::string &key, const Values &expected)
    {
        // A failed ASSERT leaves only this helper, and the calling test goes on. Fields missing
        // from `expected` are not compared.
        const PgResult row = statements.rows(key);
        ASSERT_EQ(row.rows.size(), 1u);
        for (const auto &[field, value] : expected)
            EXPECT_EQ(row.at(0, field), value) << field;
    }
};

// A snapshot of every row but the one of the key, to show that nothing else changed.
std::vector<std::vector<PgValue>> othersOf(const PgResult &rows, const std::string &key)
{
    // Row order is kept, so comparing two results also notices a changed order.
    std::vector<std::vector<PgValue>> others;
    for (std::size_t row = 0; row < rows.rows.size(); ++row)
        if (rows.text(row, "ID") != key)
            others.push_back(rows.rows[row]);
    return others;
}

TEST_P(DbDemoStatements, insertChangeAndDeleteTouchExactlyOneRow)
{
    const EditCase &edit = GetParam();
    ListStatements statements(db(), edit.list);
    const std::string key = statements.nextKey();
    ASSERT_FALSE(key.empty());
    db().query("begin");
    const PgResult before = statements.rows();

    // `row` is both the input of the statements and the expected content of the stored row, so it
    // is updated before each run.
    Values row = edit.inserted;
    row["ID"] = key;
    const PgResult inserted = statements.run(statements.list().insertSql, row, {});
    ASSERT_TRUE(inserted.ok) << inserted.error;
    expectRow(statements, key, row);
    EXPECT_EQ(othersOf(statements.rows(), key), othersOf(before, key));

    // The changes are laid over the full row. For "units" NAME becomes "Миллиметры" while CODE
    // stays "мм", so the check also proves that unchanged fields survive.
    for (const auto &[field, value] : edit.changed)
        row[field] = value;
    const PgResult changed = statements.run(statements.list().modifySql, row, {{"ID", key}});
    ASSERT_TRUE(changed.ok) << changed.error;
    expectRow(statements, key, row);
    EXPECT_EQ(othersOf(statements.rows(), key), othersOf(before, key));

    const PgResult deleted = statements.run(statements.list().deleteSql, row, {{"ID", key}});
    ASSERT_TRUE(deleted.ok) << deleted.error;
    // Compared while the transaction is still open, so it is the deletion, not the rollback, that
    // restores the list.
    EXPECT_EQ(statements.rows().rows, before.rows);

    db().query("rollback");
    EXPECT_EQ(statements.rows().rows, before.rows);
}

TEST_P(DbDemoStatements, aChangeOrDeletionOfAMissingRowRaises)
{
    ListStatements statements(db(), GetParam().list);
    Values row = GetParam().inserted;
    row["ID"] = "999999";
    // No transaction is opened here: inside one, PostgreSQL would reject the second statement
    // merely because the first had failed.
    for (const std::string &statement :
        {statements.list().modifySql, statements.list().deleteSql}) {
        SCOPED_TRACE(statement);
        const PgResult missing = statements.run(statement, row, {{"ID", "999999"}});
        EXPECT_FALSE(missing.ok);
        EXPECT_EQ(missing.sqlState, "P0002");
        EXPECT_NE(missing.error.find("999999"), std::string::npos) << missing.error;
    }
}

// The name becomes part of the test name, which must be unique and made of ASCII letters, digits
// or underscores. Hence EditCase has a name apart from the list's own.
INSTANTIATE_TEST_SUITE_P(Lists, DbDemoStatements, ::testing::ValuesIn(kEdits),
    [](const ::testing::TestParamInfo<EditCase> &param) { return std::string(param.param.name); });

using DbDemoDocumentAmounts = DemoCopyTest;

TEST_F(DbDemoDocumentAmounts, aNegativeAmountIsRefused)
{
    ListStatements documents(db(), "документы");
    const PgResult first = documents.rows("1");
    ASSERT_EQ(first.rows.size(), 1u);
    Values row;
    // Starts from a complete stored row, so the amount is the only value changed before the first
    // statement.
    for (std::size_t c = 0; c < first.columns.size(); ++c)
        row[first.columns[c]] = first.rows[0][c];
    row["AMOUNT"] = "-0.01";
    const PgResult changed = documents.run(documents.list().modifySql, row, {{"ID", "1"}});
    // A fresh key keeps the insert from failing as a duplicate of row 1 instead of on its amount.
    row["ID"] = documents.nextKey();
    const PgResult inserted = documents.run(documents.list().insertSql, row, {});
    for (const PgResult *refused : {&changed, &inserted}) {
        EXPECT_FALSE(refused->ok);
        EXPECT_EQ(refused->sqlState, "23514");
        EXPECT_NE(refused->error.find("сумма_не_отрицательна"), std::string::npos)
            << refused->error;
    }
    EXPECT_EQ(documents.rows("1").rows, first.rows);
}

using DbDemoCounters = DemoCopyTest;

TEST_F(DbDemoCounters, eachCounterGivesIncreasingIntegersOfItsOwn)
{
    const auto next = [this](const char *counter) {
        const PgResult value = db().query("SELECT * FROM sf_counter($1)", {counter});
        EXPECT_EQ(value.rows.size(), 1u);
        EXPECT_EQ(value.types.at(0), kInteger) << "an integer, never int8";
        return std::stol(value.rows.at(0).at(0).value_or("0"));
    };
    // The calls are interleaved to expose a shared counter. Starting at 10, one shared counter
    // would give 10, 11, 12, and the third call would miss the expected 11.
    const long first = next("0");
    const long other = next("1");
    EXPECT_EQ(next("0"), first + 1);
    EXPECT_EQ(next("1"), other + 1);
    const PgResult unknown = db().exec("SELECT * FROM sf_counter($1)", {"42"});
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.sqlState, "22023");
}

TEST_F(DbDemoCounters, newKeysLieAboveTheKeysOfTheDemoRows)
{
    for (const char *list : {"единицы", "контрагенты", "документы", "образцы"}) {
        SCOPED_TRACE(list);
        ListStatements statements(db(), list);
        const PgResult rows = statements.rows();
        const long key = std::stol(statements.nextKey());
        // Keys are compared as numbers, since as text "10" would sort before "9".
        for (std::size_t row = 0; row < rows.rows.size(); ++row)
            EXPECT_LT(std::stol(rows.text(row, "ID")), key);
    }
}

using DbDemoDatabaseCopy = ::testing::Test;

TEST_F(DbDemoDatabaseCopy, aWritingTestOnACopyLeavesTheDemoAndOtherCopiesUntouched)
{
    kivtest::PgSession demo(kivtest::demoPgConnectionText());
    kivtest::PgSession admin(kivtest::pgConnectionText());
    const std::string count = "select count(*) from counterparties";
    const std::string demoCount = demo.query(count).text(0, "count");
    std::string name;
    {
        // The copies live in this inner block so that they are gone before the last check.
        // Sessions opened on them are declared later and so close first; PostgreSQL does not
        // normally drop a database that still has connections.
        kivtest::DemoDatabase first;
        kivtest::DemoDatabase second;
        ASSERT_TRUE(first.isReady() && second.isReady());
        // Kept outside the block, to look the database up after its object is destroyed.
        name = first.name();
        EXPECT_NE(first.name(), second.name());
        EXPECT_NE(first.pgConnectionText().find("dbname=" + first.name()), std::string::npos);
        EXPECT_NE(
            first.connectionText().find(";Database=" + first.name() + ";"), std::string::npos);
        EXPECT_NE(first.connectionText().find("User=kiv_demo"), std::string::npos);

        kivtest::PgSession written(first.pgConnectionText());
        ListStatements statements(written, "контрагенты");
        const PgResult inserted = statements.run(
            statements.list().insertSql, {{"ID", statements.nextKey()}, {"NAME", "Копия"}}, {});
        ASSERT_TRUE(inserted.ok) << inserted.error;
        // Read through the writing session, then compared below with the second copy and the demo,
        // which must both keep the old count.
        EXPECT_EQ(std::stoi(written.query(count).text(0, "count")), std::stoi(demoCount) + 1);
        kivtest::PgSession other(second.pgConnectionText());
        EXPECT_EQ(other.query(count).text(0, "count"), demoCount);
        EXPECT_EQ(demo.query(count).text(0, "count"), demoCount);
    }
    EXPECT_TRUE(admin.query("select 1 from pg_database where datname = $1", {name}).rows.empty());
}

} // namespace
