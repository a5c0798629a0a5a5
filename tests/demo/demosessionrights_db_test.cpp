#include "demotesting.h"

#include <gtest/gtest.h>
#include <set>

// How the rights act on a session: the user check names the session's program user, and the
// tree, the list statements and the session's access records follow that user's settings.
namespace sessionrights_db_test {

using demotest::DemoCopyTest;
using kivtest::PgResult;
using kivtest::PgSession;
using kivtest::PgValue;

using User = demotest::DemoUser;
using demotest::kAsAdm;
using demotest::kAsNobody;
using demotest::kAsOperator;
using demotest::kAsPetrova;
using demotest::logIn;

std::string asciiUpper(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

std::set<std::string> column(const PgResult &rows, const char *name)
{
    std::set<std::string> values;
    for (std::size_t row = 0; row < rows.rows.size(); ++row)
        values.insert(rows.text(row, name));
    return values;
}

using DbSessionRights = DemoCopyTest;

// Петрова's "Видимость узла" is denied on "Пустая папка" (6) and her "Доступность узла" on
// "Прошлые годы" (5); nobody else's.
struct TreeCase
{
    const char *name;
    User user;
    bool emptyFolderShown;
    bool pastYearsOpens;
};
const TreeCase kTreeCases[] = {
    {"noProgramUser", kAsNobody, true, true},
    {"operator", kAsOperator, true, true},
    {"petrova", kAsPetrova, false, false},
};

TEST_F(DbSessionRights, theTreeHidesAndRefusesNodesByTheSessionsUser)
{
    for (const TreeCase &c : kTreeCases) {
        SCOPED_TRACE(c.name);
        PgSession own(copy.pgConnectionText());
        logIn(own, c.user);
        const std::set<std::string> children
            = column(own.query("select * from дерево_потомки($1)", {"-1"}), "ID");
        EXPECT_EQ(children.count("6") == 1, c.emptyFolderShown);
        EXPECT_EQ(children.count("3") == 1, true) << "a node without a denial shows";
        // The root's COUNT counts only what its user sees.
        const PgResult root = own.query("select * from дерево_корни($1)", {PgValue {}});
        ASSERT_EQ(root.rows.size(), 1u);
        EXPECT_EQ(root.text(0, "COUNT"), std::to_string(children.size()));
        // Asked by key, the hidden node is not there, and the tree cannot be led to it.
        const PgResult hidden
            = own.query("select * from дерево_элемент($1, null, null, null)", {"6"});
        EXPECT_EQ(hidden.rows.size(), c.emptyFolderShown ? 1u : 0u);
        const PgResult path = own.query("select * from дерево_путь($1, $2)", {"-1", "6"});
        EXPECT_EQ(path.rows.empty(), !c.emptyFolderShown);
        // The unavailable node is listed under its parent but does not open.
        const std::set<std::string> archive
            = column(own.query("select * from дерево_потомки($1)", {"4"}), "ID");
        EXPECT_EQ(archive.count("5"), 1u);
        const PgResult opened
            = own.exec("select * from дерево_элемент($1, null, null, null)", {"5"});
        EXPECT_EQ(opened.ok, c.pastYearsOpens);
        if (!c.pastYearsOpens) {
            EXPECT_NE(opened.error.find("Недостаточно прав: узел «Прошлые годы» недоступен"),
                std::string::npos)
                << opened.error;
        }
        // The tree's search passes over both: after 4 come 5, then 6, and nothing more.
        const PgResult next
            = own.query("select * from дерево_элемент($1, $2, 1, null)", {"4", "name <> ''"});
        EXPECT_EQ(next.rows.empty() ? "none" : next.text(0, "ID"), c.pastYearsOpens ? "5" : "none");
    }
}

// Петрова's "Изменение" is denied on "Контрагенты" (2): the counterparties' statements refuse
// her whatever node she came from; the units, and everyone else, are not touched.
struct ChangeCase
{
    const char *name;
    User user;
    const char *list;
    bool refused;
};
const ChangeCase kChangeCases[] = {
    {"petrovaOnCounterparties", kAsPetrova, "контрагенты", true},
    {"petrovaOnUnits", kAsPetrova, "единицы", false},
    {"operatorOnCounterparties", kAsOperator, "контрагенты", false},
    {"noProgramUserOnCounterparties", kAsNobody, "контрагенты", false},
};

TEST_F(DbSessionRights, theListStatementsRefuseAUserDeniedTheChange)
{
    for (const ChangeCase &c : kChangeCases) {
        SCOPED_TRACE(c.name);
        PgSession own(copy.pgConnectionText());
        logIn(own, c.user);
        const demotest::ListRow list = demotest::readList(own, c.list);
        const std::string table = std::string(c.list) == "единицы" ? "units" : "counterparties";
        const PgResult before = own.query("select * from " + table + " where id = 1");
        ASSERT_EQ(before.rows.size(), 1u);
        demotest::Values row;
        for (const std::string &name : before.columns)
            row[asciiUpper(name)] = before.at(0, name);
        // Allowed, a new row 900 is added, changed and deleted; refused, row 1 is tried.
        demotest::Values added = row;
        added["ID"] = PgValue {"900"};
        added["CODE"] = PgValue {"зз"};
        added["NAME"] = PgValue {"Новая строка"};
        const demotest::Values &target = c.refused ? row : added;
        demotest::Values changed = target;
        changed["NAME"] = PgValue {"Изменено"};
        const auto run = [&](const std::string &statement, const demotest::Values &now,
                             const demotest::Values &old) {
            const demotest::StatementCall call = demotest::prepareStatement(statement, {});
            return own.exec(call.sql, demotest::bind(call, now, old));
        };
        const auto count = [&](const std::string &where) {
            return own.query("select count(*) as n from " + table + " where " + where).text(0, "n");
        };
        const PgResult inserted = run(list.insertSql, added, {});
        EXPECT_EQ(count("id = 900"), c.refused ? "0" : "1");
        const PgResult modified = run(list.modifySql, changed, target);
        EXPECT_EQ(count("name = 'Изменено'"), c.refused ? "0" : "1");
        // The row takes the version the change answered, as the program's row does.
        if (modified.ok && !modified.rows.empty())
            changed["ROWVER"] = modified.at(0, "ROWVER");
        const PgResult deleted = run(list.deleteSql, {}, changed);
        EXPECT_EQ(count("id = 1"), "1");
        EXPECT_EQ(count("id = 900"), "0");
        for (const PgResult *result : {&inserted, &modified, &deleted}) {
            if (!c.refused) {
                EXPECT_TRUE(result->ok) << result->error;
                continue;
            }
            EXPECT_FALSE(result->ok);
            EXPECT_EQ(result->sqlState, "42501");
            EXPECT_NE(result->error.find("Недостаточно прав для изменения: «Контрагенты»"),
                std::string::npos)
                << result->error;
        }
    }
}

// The letters of the flow folder (10) and the jobs of theirs (9) are lists of nodes as the others:
// a user denied "Изменение" on the node is refused adding, changing and deleting their rows
// (a script or a card calls the same statements), anyone else is not.
TEST_F(DbSessionRights, theFlowsLettersAndTheJobsFollowTheirNodesChange)
{
    struct Case
    {
        const char *name;
        const char *statement;
        const char *node;
        const char *rows; // what the statement changes
    };
    const Case cases[] = {
        {"letterAdded", "select * from фп_документы_вст('ВХ-9', current_date, null, 'Новое')",
            "Документооборот", "select count(*) as n from flow_documents"},
        {"letterChanged", "select * from фп_документы_изм(1, 13, null)", "Документооборот",
            "select nextstate as n from flow_documents where id = 1"},
        {"letterDeleted", "select * from фп_документы_уд(3, null)", "Документооборот",
            "select (select count(*) from flow_documents) || ':' || (select count(*) from "
            "flow_states) as n"},
        {"jobTextSaved", "select * from поле_текст_изм(2, 1, 'Новый текст', null)", "Задания",
            "select text as n from jobs where id = 2"},
    };
    db().query("select доступ_изм(10, 2, -311020, 0, false, true, false), "
               "доступ_изм(9, 2, -311020, 0, false, true, false)");
    for (const Case &c : cases) {
        for (const User &user : {kAsPetrova, kAsOperator}) {
            const bool refused = user.name == kAsPetrova.name;
            SCOPED_TRACE(std::string(c.name) + (refused ? " denied" : " allowed"));
            PgSession own(copy.pgConnectionText());
            logIn(own, user);
            own.query("begin");
            const std::string before = own.query(c.rows).text(0, "n");
            own.query("savepoint change");
            const PgResult changed = own.exec(c.statement);
            EXPECT_EQ(changed.ok, !refused) << changed.error;
            if (refused) {
                EXPECT_EQ(changed.sqlState, "42501");
                EXPECT_NE(changed.error.find(
                              std::string("Недостаточно прав для изменения: «") + c.node + "»"),
                    std::string::npos)
                    << changed.error;
                own.query("rollback to savepoint change");
                EXPECT_EQ(own.query(c.rows).text(0, "n"), before);
            } else {
                EXPECT_NE(own.query(c.rows).text(0, "n"), before);
            }
            own.query("rollback");
        }
    }
}

// The tree row of a node whose change is denied answers DA, EA and IA false to that user only.
TEST_F(DbSessionRights, theTreeRowOfADeniedNodeTakesAwayItsActions)
{
    for (const User &user : {kAsNobody, kAsOperator, kAsPetrova}) {
        SCOPED_TRACE(user.name ? user.name : "none");
        PgSession own(copy.pgConnectionText());
        logIn(own, user);
        const PgResult rows = own.query("select * from дерево_потомки($1)", {"-1"});
        const bool denied = user.name == kAsPetrova.name;
        for (std::size_t row = 0; row < rows.rows.size(); ++row) {
            const bool parties = rows.text(row, "ID") == "2";
            for (const char *flag : {"DA", "EA", "IA"})
                EXPECT_EQ(rows.text(row, flag), parties && denied ? "f" : "t")
                    << rows.text(row, "ID") << " " << flag;
        }
    }
}

// The session's access records: none without a user; for any user but ADM the denial of the
// flow administrator's "Переход" (an element whose change must be granted: edit and delete, by
// the button's caption with code 0) and of the scenario offered with it, "Карточка
// администратора" (its view code, by the scenario's caption). Петрова's denials first (that
// button's, edit and delete of the documents' table element and of the counterparties' grids), then
// her view of the documents' table inherited from the root.
TEST_F(DbSessionRights, theSessionsRecordsAreItsUsersEffectiveSettings)
{
    const std::vector<std::string> columns {
        "FORMID", "KIND", "ALLOWED", "ID", "PARENTID", "CONTROLCODE", "TEXT"};
    const auto texts = [](const PgResult &rows) {
        std::vector<std::string> seen;
        for (std::size_t row = 0; row < rows.rows.size(); ++row)
            seen.push_back(rows.text(row, "KIND") + ":" + rows.text(row, "ALLOWED") + ":"
                + rows.text(row, "CONTROLCODE") + ":" + rows.text(row, "TEXT"));
        return seen;
    };
    const std::vector<std::string> adminMove {
        "-9997527:f:0:Переход", "-9997526:f:0:Переход", "-9997521:f:0:Карточка администратора"};
    const std::vector<std::string> adminMoveGranted {
        "-9997527:t:0:Переход", "-9997526:t:0:Переход", "-9997521:t:0:Карточка администратора"};
    const struct
    {
        User user;
        std::vector<std::string> records;
    } withoutOthers[] = {{kAsNobody, {}}, {kAsOperator, adminMove}, {kAsAdm, adminMoveGranted}};
    for (const auto &c : withoutOthers) {
        PgSession own(copy.pgConnectionText());
        logIn(own, c.user);
        const PgResult rows = own.query("select * from доступ_записи()");
        EXPECT_TRUE(rows.ok);
        EXPECT_EQ(texts(rows), c.records) << (c.user.name ? c.user.name : "none");
    }
    PgSession own(copy.pgConnectionText());
    logIn(own, kAsPetrova);
    const PgResult rows = own.query("select * from доступ_записи()");
    for (std::size_t i = 0; i < columns.size(); ++i)
        ASSERT_EQ(asciiUpper(rows.columns.at(i)), columns[i]);
    const std::vector<std::vector<std::string>> expected {
        {"0", "-9997527", "f", "1", "0", "0", "Переход"},
        {"0", "-9997526", "f", "2", "0", "0", "Переход"},
        {"0", "-9997521", "f", "3", "0", "0", "Карточка администратора"},
        {"0", "-9997527", "f", "4", "0", "-300200", "Элемент"},
        {"0", "-9997526", "f", "5", "0", "-300200", "Элемент"},
        {"0", "-9997527", "f", "6", "0", "-300200", "Документы"},
        {"0", "-9997526", "f", "7", "0", "-300200", "Документы"},
        {"0", "-9997527", "f", "8", "0", "-300200", "Контрагенты"},
        {"0", "-9997526", "f", "9", "0", "-300200", "Контрагенты"},
        {"0", "-9997521", "t", "10", "0", "-300200", "Элемент"},
        {"0", "-9997521", "t", "11", "0", "-300200", "Документы"},
    };
    ASSERT_EQ(rows.rows.size(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row)
        for (std::size_t col = 0; col < columns.size(); ++col)
            EXPECT_EQ(rows.text(row, columns[col].c_str()), expected[row][col])
                << row << " " << columns[col];

    // A grant on the element, made by a session no user check named (she may set up no access
    // herself), replaces the denial; the change shows at her next reading.
    db().query("select * from доступ_изм($1, $2, $3, $4, $5, $6, $7)",
        {"3", "2", "-311020", "-300501", "t", "f", "f"});
    const PgResult granted = own.query("select * from доступ_записи()");
    int allowedEdits = 0;
    for (std::size_t row = 0; row < granted.rows.size(); ++row)
        if (granted.text(row, "TEXT") == "Документы" && granted.text(row, "KIND") == "-9997526")
            allowedEdits += granted.text(row, "ALLOWED") == "t" ? 1 : -1;
    EXPECT_EQ(allowedEdits, 1);
}

// A refused attempt of another user keeps the session's user: it does not lift the denials.
TEST_F(DbSessionRights, aRefusedUserCheckKeepsTheSessionsUser)
{
    logIn(db(), kAsPetrova);
    const PgResult refused = db().query(
        "select * from xp_user($1, $2, 0, '')", {PgValue {"operator"}, PgValue {"неверный"}});
    ASSERT_EQ(refused.text(0, "userid"), "0");
    const PgResult modified = db().exec("update counterparties set town = town where id = 1");
    EXPECT_FALSE(modified.ok);
    logIn(db(), kAsOperator);
    EXPECT_TRUE(db().exec("update counterparties set town = town where id = 1").ok);
}

} // namespace sessionrights_db_test
