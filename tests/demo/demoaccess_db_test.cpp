/*
 * Calls the demo database's access-rights functions directly and checks the rows, flags and
 * refusals they answer. DbDemoAccess only reads the demo's own settings, while DbDemoAccessChange
 * stores settings in a copy and looks at them through further connections. Both go through
 * operationOf, which picks one operation's row for a node, a user and a form element. Values
 * travel as text, so flags are compared as "t" and "f" and a missing value as "<null>".
 */
#include "demotesting.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

namespace {

using demotest::DemoCopyTest;
using demotest::DemoTest;
using kivtest::PgResult;
using kivtest::PgSession;
using kivtest::PgValue;

// User ids as text, since they are bound as parameters and compared with text columns such as
// SENDER.
constexpr const char *kPetrova = "2";
constexpr const char *kOperator = "1";

// The row of an operation in the operations list of a user on a node (FORMID given).
struct OperationRow
{
    // The first two hold the setting made on the node itself; inherited holds a word such as
    // "Разрешено" when the setting comes from above, or "<null>".
    std::string granted;
    std::string denied;
    std::string inherited;
};

// find() answers the row count when nothing matches, so that case must return before text() is
// called with the index. The failure is recorded without stopping the test, because GoogleTest's
// fatal assertions need a function returning void; the empty row then fails the caller's
// comparisons too.
OperationRow operationOf(PgSession &db, const PgValue &node, const PgValue &user,
    const PgValue &form, const std::string &type)
{
    const PgResult rows = db.query(
        "select * from доступ_операции_н($1, $2, $3, $4)", {node, user, form, PgValue {}});
    const std::size_t row = rows.find("TYPEID", type);
    if (row == rows.rows.size()) {
        ADD_FAILURE() << "operation " << type << " not listed";
        return {};
    }
    return {rows.text(row, "GRANTED"), rows.text(row, "DENIED"), rows.text(row, "INHERITED")};
}

using DbDemoAccess = DemoTest;

// One expected row of the operations list. A grant shows as own or as inherited depending on the
// node asked: -311010 gives granted "t" on the root "-1", but on node "5" granted is "f" and
// inherited is "Разрешено".
struct RightCase
{
    const char *name;
    const char *node;
    const char *user;
    const char *type;
    const char *granted;
    const char *denied;
    const char *inherited;
};

// The demo's settings: Петрова may view from the root down, and may not change counterparties.
const RightCase kRights[] = {
    {"grantedOnTheRootItself", "-1", kPetrova, "-311010", "t", "f", "<null>"},
    {"inheritedTwoLevelsDown", "5", kPetrova, "-311010", "f", "f", "Разрешено"},
    {"deniedOnItsNodeOnly", "2", kPetrova, "-311020", "f", "t", "<null>"},
    {"aDenialWithoutChildDoesNotReachBelow", "7", kPetrova, "-311020", "f", "f", "<null>"},
    {"anotherUserInheritsNothing", "5", kOperator, "-311010", "f", "f", "<null>"},
};

TEST_F(DbDemoAccess, theOperationsListShowsOwnAndInheritedSettings)
{
    for (const RightCase &right : kRights) {
        SCOPED_TRACE(right.name);
        const OperationRow row = operationOf(db, right.node, right.user, "0", right.type);
        EXPECT_EQ(row.granted, right.granted);
        EXPECT_EQ(row.denied, right.denied);
        EXPECT_EQ(row.inherited, right.inherited);
    }
}

TEST_F(DbDemoAccess, everyNodeListsTheFourOperationsWithTheTwoSpecialOnes)
{
    const PgResult rows = db.query("select * from доступ_операции_н($1, $2, $3, $4, $5)",
        {"3", kPetrova, "-1", PgValue {}, "1"});
    // This has to stop the test on a mismatch, since row 0 is read below.
    ASSERT_EQ(rows.rows.size(), 4u);
    for (const char *type : {"-311001", "-311002"})
        EXPECT_LT(rows.find("TYPEID", type), rows.rows.size()) << type;
    for (const char *name : {"Просмотр", "Изменение"})
        EXPECT_LT(rows.find("NAME", name), rows.rows.size()) << name;
    // -1 (the object window's call) is the node itself.
    EXPECT_EQ(rows.text(0, "FORMID"), "0");
}

TEST_F(DbDemoAccess, theDocumentsNodeHoldsThreeFormElementsAndCountsThem)
{
    const PgResult children = db.query("select * from дерево_потомки_дост($1)", {"3"});
    int elements = 0;
    for (std::size_t row = 0; row < children.rows.size(); ++row) {
        const int type = std::stoi(children.text(row, "TYPEID"));
        // The upper bound is included and the lower one is not: -300000 and -300501 count as form
        // elements, -301000 does not.
        if (type > -301000 && type <= -300000) {
            ++elements;
            EXPECT_EQ(children.text(row, "PARENTID"), "3");
        }
    }
    EXPECT_EQ(elements, 3);
    const PgResult roots = db.query("select * from дерево_корни_доступ($1)", {PgValue {}});
    ASSERT_EQ(roots.rows.size(), 1u);
    const PgResult documents = db.query("select * from дерево_потомки_дост($1)", {"-1"});
    const std::size_t row = documents.find("ID", "3");
    ASSERT_LT(row, documents.rows.size());
    // COUNT covers the node's children of every type, so it is compared with all rows and not with
    // the number of form elements.
    EXPECT_EQ(documents.text(row, "COUNT"), std::to_string(children.rows.size()));
}

TEST_F(DbDemoAccess, theSourcesOfASettingNameTheUserAndTheNodeItWasMadeOn)
{
    const PgResult sources = db.query(
        "select * from доступ_операция_н($1, $2, $3, $4, $5)", {"5", "-311010", "0", {}, {}});
    // The setting was made on the root, which NODENAME shows, while PARENTID repeats the node that
    // was asked about, 5.
    ASSERT_EQ(sources.rows.size(), 1u);
    EXPECT_EQ(sources.text(0, "SENDER"), kPetrova);
    EXPECT_EQ(sources.text(0, "NODENAME"), "Демонстрационная база");
    EXPECT_EQ(sources.text(0, "PARENTID"), "5");
    // Node 7 lies below the counterparties' denial, which does not reach descendants.
    const PgResult none
        = db.query("select * from доступ_операция($1, $2, $3, $4)", {"7", "-311020", {}, {}});
    EXPECT_TRUE(none.rows.empty());
}

using DbDemoAccessChange = DemoCopyTest;

// Toggling "GRANTED" of "Изменение" for Петрова on "Документы" as the list's modify statement
// does, seen by another connection; clearing both flags goes back to the inherited setting.
TEST_F(DbDemoAccessChange, aStoredSettingIsSeenByAnotherConnectionAndClearingForgetsIt)
{
    const demotest::ListRow list = demotest::readList(db(), "доступ_операции_н");
    // The prepared call is used for three rows below; bind() matches the values to it by column
    // name.
    const demotest::StatementCall call = demotest::prepareStatement(list.modifySql, {});
    const demotest::Values row {{"PARENTID", "3"}, {"UID", kPetrova}, {"TYPEID", "-311020"},
        {"FORMID", "0"}, {"GRANTED", "t"}, {"DENIED", "f"}, {"CHILD", "f"}};
    db().query(call.sql, demotest::bind(call, row, {}));
    // No transaction is opened on db(), so each change is committed at once and visible to this
    // second connection.
    PgSession other(copy.pgConnectionText());
    EXPECT_EQ(operationOf(other, "3", kPetrova, "0", "-311020").granted, "t");
    // CHILD is "f" in the first row, so node 4 shows nothing inherited. The next row sets CHILD to
    // "t", and node 5 then inherits the denial.
    EXPECT_EQ(operationOf(other, "4", kPetrova, "0", "-311020").inherited, "<null>");

    demotest::Values child = row;
    child["GRANTED"] = "f";
    child["DENIED"] = "t";
    child["CHILD"] = "t";
    db().query(call.sql, demotest::bind(call, child, {}));
    EXPECT_EQ(operationOf(other, "5", kPetrova, "0", "-311020").inherited, "Запрещено");

    // DENIED and CHILD are already "f" in row, so only GRANTED has to be cleared. With both flags
    // off the record itself disappears, which the count of 0 confirms.
    demotest::Values cleared = row;
    cleared["GRANTED"] = "f";
    db().query(call.sql, demotest::bind(call, cleared, {}));
    EXPECT_EQ(other.query("select count(*) as n from access_rights where nodeid = 3 and formid = 0")
                  .text(0, "n"),
        "0");
}

TEST_F(DbDemoAccessChange, aSettingOnAFormElementStaysWithTheElement)
{
    // The fourth argument limits the setting to one form element: neither the element -300502 nor
    // the node itself, form 0, picks it up.
    db().query("select * from доступ_изм($1, $2, $3, $4, $5, $6, $7)",
        {"3", kPetrova, "-311020", "-300501", "t", "f", "f"});
    EXPECT_EQ(operationOf(db(), "3", kPetrova, "-300501", "-311020").granted, "t");
    EXPECT_EQ(operationOf(db(), "3", kPetrova, "-300502", "-311020").granted, "f");
    EXPECT_EQ(operationOf(db(), "3", kPetrova, "0", "-311020").granted, "f");
}

TEST_F(DbDemoAccessChange, bothFlagsAtOnceAreRefusedAndStoreNothing)
{
    const PgResult refused = db().exec("select * from доступ_изм($1, $2, $3, $4, $5, $6, $7)",
        {"3", kPetrova, "-311020", "0", "t", "t", "f"});
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("одновременно"), std::string::npos) << refused.error;
    EXPECT_EQ(operationOf(db(), "3", kPetrova, "0", "-311020").granted, "f");
}

// The login is the owner's for every program user: the program user the session's check named
// decides too. Петрова may neither read the rights nor lift her own denial on counterparties;
// the operator and ADM set access up.
TEST_F(DbDemoAccessChange, onlyTheProgramsAccessAdministratorsSetUpAccess)
{
    struct UserCase
    {
        const char *name;
        const char *password;
        bool allowed;
    };
    // The order matters. The refused user comes first, while the denial is still stored; the
    // operator then lifts it, and ADM repeats the call on a setting already cleared, which is
    // accepted as well.
    const UserCase users[] = {
        {"Петрова", "весна2024", false},
        {"operator", "demo123", true},
        {"ADM", "adm2024", true},
    };
    const PgValue null;
    for (const UserCase &user : users) {
        SCOPED_TRACE(user.name);
        // A new session for each user, because the program user named by xp_user belongs to the
        // session.
        PgSession named(copy.pgConnectionText());
        ASSERT_TRUE(named.isConnected());
        const PgResult checked = named.query(
            "select * from xp_user($1, $2, 0, '')", {PgValue {user.name}, PgValue {user.password}});
        ASSERT_EQ(checked.rows.size(), 1u);
        // A user id of 0 means the check failed, and the results below would then say nothing
        // about this user.
        ASSERT_NE(checked.text(0, "userid"), "0");
        const PgResult listed
            = named.query("select * from доступ_пользователи($1, $2, $3)", {"-1", null, null});
        // Reading without the right is no error, it just gives no rows; only the change is refused
        // with a message.
        EXPECT_TRUE(listed.ok);
        EXPECT_EQ(listed.rows.empty(), !user.allowed);
        const PgResult lifted = named.exec("select * from доступ_изм($1, $2, $3, $4, $5, $6, $7)",
            {"2", kPetrova, "-311020", "0", "f", "f", "f"});
        EXPECT_EQ(lifted.ok, user.allowed) << lifted.error;
        if (!user.allowed) {
            EXPECT_NE(
                lifted.error.find("Недостаточно прав для настройки доступа"), std::string::npos)
                << lifted.error;
            // Read through the other connection, so it shows what is stored and not what the
            // refused session sees.
            EXPECT_EQ(operationOf(db(), "2", kPetrova, "0", "-311020").denied, "t");
        }
    }
    EXPECT_EQ(operationOf(db(), "2", kPetrova, "0", "-311020").denied, "f");
}

// Another login gets no rows and its change is refused with the server's message: the client
// has no say in who may edit rights.
TEST_F(DbDemoAccessChange, anotherLoginSeesNothingAndMayChangeNothing)
{
    const char *login = std::getenv("KIV_TEST_PG_LOGIN");
    ASSERT_NE(login, nullptr) << "KIV_TEST_PG_LOGIN is not set: run scripts/test.sh";
    // The variable holds the start of a connection string, to which the copy's database name is
    // added.
    PgSession other(std::string(login) + " dbname=" + copy.name());
    ASSERT_TRUE(other.isConnected());
    const PgValue null;
    const std::pair<const char *, std::vector<PgValue>> lists[] = {
        {"select * from доступ_пользователи($1, $2, $3)", {"-1", null, null}},
        {"select * from доступ_операции_н($1, $2, $3, $4)", {"-1", kPetrova, "0", null}},
        {"select * from дерево_корни_доступ($1)", {null}},
        {"select * from дерево_потомки_дост($1)", {"-1"}},
        {"select * from доступ_операция_н($1, $2, $3, $4, $5)", {"-1", "-311010", "0", null, null}},
    };
    for (const auto &[sql, params] : lists) {
        SCOPED_TRACE(sql);
        // The owner's connection must get rows from the same call first; otherwise an empty answer
        // below could come from the parameters instead of the login.
        EXPECT_FALSE(db().query(sql, params).rows.empty());
        const PgResult rows = other.query(sql, params);
        EXPECT_TRUE(rows.ok);
        EXPECT_TRUE(rows.rows.empty());
    }
    const PgResult refused = other.exec("select * from доступ_изм($1, $2, $3, $4, $5, $6, $7)",
        {"3", kPetrova, "-311020", "0", "t", "f", "f"});
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("Недостаточно прав для настройки доступа"), std::string::npos)
        << refused.error;
    EXPECT_EQ(operationOf(db(), "3", kPetrova, "0", "-311020").granted, "f");
}

} // namespace
