#include "demotesting.h"
#include "support/testenv.h"

#include <array>
#include <gtest/gtest.h>

// Row versions of the editable lists: a change or deletion brings the version the row was read
// with and is refused once another session changed the row.
namespace {

using demotest::DemoCopyTest;
using demotest::Values;
using kivtest::PgResult;
using kivtest::PgValue;

constexpr const char *kChangedByOther
    = "Запись изменена другим пользователем. Обновите список и повторите изменение.";

struct VersionCase
{
    const char *name;
    const char *list;
    const char *table;
    Values inserted; // every field a new row needs but the key
    const char *field; // the field the changes write
    // What they write: the first user, the second, the first again, a session outside the lists'
    // statements, another user before a deletion.
    std::array<const char *, 5> values = {"первый", "второй", "снова", "извне", "другой"};
    // How the list's rows are read: its function with NULL arguments, or this query.
    const char *read = nullptr;
};

void PrintTo(const VersionCase &version, std::ostream *out)
{
    *out << version.name;
}

const VersionCase kVersions[] = {
    {"units", "единицы", "units", {{"CODE", "мм"}, {"NAME", "Миллиметр"}}, "NAME"},
    {"counterparties", "контрагенты", "counterparties", {{"NAME", "ООО «Версия»"}}, "TOWN"},
    {"documents", "документы", "documents",
        {{"DOCDATE", "2024-02-03"}, {"DOCNO", "В-1"}, {"AMOUNT", "1.00"}}, "DOCNO"},
    {"samples", "образцы", "samples", {{"NAME", "Образец версии"}}, "MATERIAL"},
    {"bookmarks", "закладки", "bookmarks", {{"NODEID", "2"}, {"NAME", "Закладка"}}, "NAME"},
    // Read through a view; the key comes from the table's own sequence and only the answer of the
    // insert tells it.
    {"letters", "письмо", "flow_letters", {{"RECIPIENT", "a@example.org"}, {"LETTERTEXT", "Т"}},
        "LETTERTEXT"},
    // Read through a view with a looked-up state; the card changes only the next state.
    {"flowDocuments", "фп_документы", "flow_documents",
        {{"ROOTID", "ВХ-9"}, {"DOCDATE", "2024-02-03"}, {"DOCTYPEID", "1"}, {"NAME", "Письмо"}},
        "NEXTSTATE", {"12", "13", "11", "0", "12"}},
    // The jobs given in a letter's card: two users changing the same job's recipient.
    {"flowRecipients", "карточка_резолюции_с", "flow_recipients",
        {{"STATEID", "101"}, {"SENDER", "1"}, {"TYPEID", "202"}, {"USERID", "2"},
            {"NEWSTATE", "12"}},
        "USERID", {"1", "3", "2", "1", "3"},
        "select * from карточка_резолюции_с(101, null, null, null)"},
};

using DbDemoJobTextVersions = DemoCopyTest;
using DbDemoResolutionVersions = DemoCopyTest;

class DbDemoVersions : public DemoCopyTest, public ::testing::WithParamInterface<VersionCase>
{
protected:
    void SetUp() override
    {
        DemoCopyTest::SetUp();
        list = demotest::readList(db(), GetParam().list);
        tagged = demotest::taggedProperties(db(), GetParam().list);
    }

    PgResult run(const std::string &statement, const Values &now, const Values &before)
    {
        const demotest::StatementCall call = demotest::prepareStatement(statement, tagged);
        return db().exec(call.sql, demotest::bind(call, now, before));
    }

    // The row's version and the changed field as the table holds them; "(none)" without a row.
    std::string stored(const std::string &key)
    {
        const PgResult row = db().query(std::string("select rowver::text || '/' || coalesce(")
                + demotest::folded(GetParam().field) + "::text, '') as v from " + GetParam().table
                + " where id = $1",
            {key});
        return row.rows.empty() ? "(none)" : row.text(0, "v");
    }

    // A new row through the list's insert statement; answers its key.
    std::string insertRow()
    {
        Values row = GetParam().inserted;
        const bool ownKey = list.insertSql.find(":ID") != std::string::npos;
        if (ownKey) {
            const PgResult key
                = db().query("select max(id) + 1000 as id from " + std::string(GetParam().table));
            row["ID"] = key.text(0, "id");
        }
        const PgResult inserted = run(list.insertSql, row, {});
        EXPECT_TRUE(inserted.ok) << inserted.error;
        EXPECT_EQ(inserted.rows.size(), 1u);
        EXPECT_EQ(inserted.text(0, "ROWVER"), "1") << "a new row answers its first version";
        // The key too, the one the server gave included.
        const std::string key = inserted.text(0, "ID");
        if (ownKey) {
            EXPECT_EQ(key, *row["ID"]);
        }
        return key;
    }

    Values changeOf(const std::string &key, const std::string &value)
    {
        Values row = GetParam().inserted;
        row["ID"] = key;
        row[GetParam().field] = value;
        return row;
    }

    demotest::ListRow list;
    std::map<int, std::string> tagged;
};

TEST_P(DbDemoVersions, aChangeOfTheVersionReadAnswersTheNextAndAStaleOneIsRefused)
{
    const std::string key = insertRow();
    ASSERT_FALSE(key.empty());
    ASSERT_NE(list.modifySql.find(":OLD_ROWVER"), std::string::npos) << list.modifySql;

    // Both users read version 1; the first change wins and answers version 2.
    const auto &values = GetParam().values;
    const PgResult first
        = run(list.modifySql, changeOf(key, values[0]), {{"ID", key}, {"ROWVER", "1"}});
    ASSERT_TRUE(first.ok) << first.error;
    ASSERT_EQ(first.rows.size(), 1u);
    EXPECT_EQ(first.text(0, "ROWVER"), "2");

    const PgResult second
        = run(list.modifySql, changeOf(key, values[1]), {{"ID", key}, {"ROWVER", "1"}});
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.sqlState, "40001");
    EXPECT_NE(second.error.find(kChangedByOther), std::string::npos) << second.error;
    EXPECT_EQ(stored(key), std::string("2/") + values[0]) << "the first change stays";

    // The same user again, with the version the first change answered.
    const PgResult again
        = run(list.modifySql, changeOf(key, values[2]), {{"ID", key}, {"ROWVER", "2"}});
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.text(0, "ROWVER"), "3");

    // A change made outside the lists' statements counts as well.
    db().query("update " + std::string(GetParam().table) + " set "
            + demotest::folded(GetParam().field) + " = $2 where id = $1",
        {key, values[3]});
    EXPECT_EQ(stored(key), std::string("4/") + values[3]);
    const PgResult stale
        = run(list.modifySql, changeOf(key, values[1]), {{"ID", key}, {"ROWVER", "3"}});
    EXPECT_EQ(stale.sqlState, "40001") << stale.error;
    EXPECT_EQ(stored(key), std::string("4/") + values[3]);
}

TEST_P(DbDemoVersions, aDeletionAfterAnotherChangeIsRefusedAndAMissingRowIsNotFound)
{
    const std::string key = insertRow();
    ASSERT_FALSE(key.empty());
    ASSERT_NE(list.deleteSql.find(":OLD_ROWVER"), std::string::npos) << list.deleteSql;
    ASSERT_TRUE(
        run(list.modifySql, changeOf(key, GetParam().values[4]), {{"ID", key}, {"ROWVER", "1"}})
            .ok);

    const PgResult refused
        = run(list.deleteSql, changeOf(key, GetParam().values[4]), {{"ID", key}, {"ROWVER", "1"}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.sqlState, "40001");
    EXPECT_NE(refused.error.find(kChangedByOther), std::string::npos) << refused.error;
    EXPECT_EQ(stored(key), std::string("2/") + GetParam().values[4]) << "the row stays";

    const PgResult deleted
        = run(list.deleteSql, changeOf(key, GetParam().values[4]), {{"ID", key}, {"ROWVER", "2"}});
    ASSERT_TRUE(deleted.ok) << deleted.error;
    EXPECT_EQ(stored(key), "(none)");

    // A row that is gone is not found, whatever version the caller read.
    for (const std::string &statement : {list.modifySql, list.deleteSql}) {
        SCOPED_TRACE(statement);
        const PgResult missing
            = run(statement, changeOf(key, GetParam().values[0]), {{"ID", key}, {"ROWVER", "2"}});
        EXPECT_FALSE(missing.ok);
        EXPECT_EQ(missing.sqlState, "P0002");
        EXPECT_NE(missing.error.find("не найден(а)"), std::string::npos) << missing.error;
    }
}

TEST_P(DbDemoVersions, theListReadsTheVersionWithItsRows)
{
    const std::string key = insertRow();
    ASSERT_FALSE(key.empty());
    ASSERT_TRUE(
        run(list.modifySql, changeOf(key, GetParam().values[0]), {{"ID", key}, {"ROWVER", "1"}})
            .ok);
    const PgResult rows = GetParam().read ? db().query(GetParam().read)
                                          : demotest::callWithNulls(db(), list.objectName);
    const std::size_t row = rows.find("ID", key);
    ASSERT_LT(row, rows.rows.size());
    EXPECT_EQ(rows.text(row, "ROWVER"), "2");
    // Its property is hidden: no grid shows it, no search offers it.
    const PgResult property = db().query(
        "select visible, search from SETUP_LISTFLD_V where rootid = $1 and fieldname = 'ROWVER'",
        {GetParam().list});
    ASSERT_EQ(property.rows.size(), 1u);
    EXPECT_EQ(property.text(0, "visible"), "f");
    EXPECT_EQ(property.text(0, "search"), "f");
}

// A job's text belongs to its object (ID and TYPEID): saving it brings the version it was read
// with, and the frame's other statements go through the same change.
TEST_F(DbDemoJobTextVersions, aJobTextSavedOverAnotherUsersSaveIsRefused)
{
    const demotest::ListRow list = demotest::readList(db(), "поле_текст");
    ASSERT_NE(list.modifySql.find(":OLD_ROWVER"), std::string::npos) << list.modifySql;
    const auto run = [&](const std::string &statement, const Values &now, const Values &before) {
        const demotest::StatementCall call = demotest::prepareStatement(statement, {});
        return db().exec(call.sql, demotest::bind(call, now, before));
    };
    const auto text = [&] {
        const PgResult row = db().query("select * from поле_текст(2, 1)");
        return row.text(0, "TEXT") + "/" + row.text(0, "ROWVER");
    };
    EXPECT_EQ(text(), "/1");
    const Values job {{"ID", "2"}, {"TYPEID", "1"}};
    const Values read {{"ID", "2"}, {"TYPEID", "1"}, {"ROWVER", "1"}};
    Values first = job;
    first["TEXT"] = "-LET A 1";
    const PgResult saved = run(list.modifySql, first, read);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(saved.text(0, "ROWVER"), "2");

    Values second = job;
    second["TEXT"] = "-LET A 2";
    for (const std::string &statement : {list.modifySql, list.deleteSql}) {
        SCOPED_TRACE(statement);
        const PgResult refused = run(statement, second, read);
        EXPECT_EQ(refused.sqlState, "40001") << refused.error;
        EXPECT_NE(refused.error.find(kChangedByOther), std::string::npos) << refused.error;
    }
    EXPECT_EQ(text(), "-LET A 1/2");

    const PgResult missing
        = run(list.modifySql, {{"TEXT", "x"}}, {{"ID", "2"}, {"TYPEID", "7"}, {"ROWVER", "2"}});
    EXPECT_EQ(missing.sqlState, "P0002") << missing.error;
}

// A resolution of a letter's card that another user chose on since it was read (which may have
// made it theirs) is neither chosen on again nor deleted: refused as a change by another user, the
// first choice kept, whoever the later user is; read again, the choice goes through.
TEST_F(DbDemoResolutionVersions, aChoiceOnAResolutionAnotherUserChoseOnIsRefused)
{
    const demotest::ListRow list = demotest::readList(db(), "карточка_резолюции");
    ASSERT_NE(list.modifySql.find(":OLD_ROWVER"), std::string::npos) << list.modifySql;
    ASSERT_NE(list.deleteSql.find(":OLD_ROWVER"), std::string::npos) << list.deleteSql;
    const auto run = [](kivtest::PgSession &who, const std::string &statement, const Values &now,
                         const Values &before) {
        const demotest::StatementCall call = demotest::prepareStatement(statement, {});
        return who.exec(call.sql, demotest::bind(call, now, before));
    };
    const auto stored = [&] {
        const PgResult rows = db().query("select sender || ':' || etypeid || '/' || rowver as r "
                                         "from flow_events where stateid = 101 order by sender");
        std::string seen;
        for (std::size_t row = 0; row < rows.rows.size(); ++row)
            seen += rows.text(row, "r") + ";";
        return seen;
    };
    const PgResult read = db().query("select * from карточка_резолюции(101, null, null, null)");
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.text(0, "rowver"), "1");
    const Values readRow {{"ID", "101"}, {"SENDER", "1"}, {"TYPEID", "100"}, {"ROWVER", "1"}};

    kivtest::PgSession clerk(copy.pgConnectionText());
    demotest::logIn(clerk, demotest::kAsOperator);
    const PgResult first = run(clerk, list.modifySql, {{"ETYPEID", "101"}}, readRow);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.text(0, "ROWVER"), "2");
    ASSERT_EQ(stored(), "1:101/2;");

    struct Case
    {
        const char *name;
        demotest::DemoUser user;
        bool deletion;
    };
    const Case cases[] = {
        {"administratorsChoice", demotest::kAsAdm, false},
        {"anotherUsersChoice", demotest::kAsPetrova, false},
        {"administratorsDeletion", demotest::kAsAdm, true},
        {"ownDeletionFromAnotherWindow", demotest::kAsOperator, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kivtest::PgSession later(copy.pgConnectionText());
        demotest::logIn(later, c.user);
        const PgResult refused = run(
            later, c.deletion ? list.deleteSql : list.modifySql, {{"ETYPEID", "102"}}, readRow);
        EXPECT_EQ(refused.sqlState, "40001") << refused.error;
        EXPECT_NE(refused.error.find(kChangedByOther), std::string::npos) << refused.error;
        EXPECT_EQ(stored(), "1:101/2;") << "the first choice stays";
    }

    kivtest::PgSession administrator(copy.pgConnectionText());
    demotest::logIn(administrator, demotest::kAsAdm);
    Values readAgain = readRow;
    readAgain["ROWVER"] = "2";
    const PgResult again = run(administrator, list.modifySql, {{"ETYPEID", "102"}}, readAgain);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.text(0, "ROWVER"), "3");
    EXPECT_EQ(stored(), "3:102/3;");
}

INSTANTIATE_TEST_SUITE_P(Lists, DbDemoVersions, ::testing::ValuesIn(kVersions),
    [](const ::testing::TestParamInfo<VersionCase> &param) {
        return std::string(param.param.name);
    });

} // namespace
