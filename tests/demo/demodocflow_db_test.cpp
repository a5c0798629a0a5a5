#include "demotesting.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using demotest::DemoCopyTest;
using demotest::DemoTest;
using kivtest::PgResult;

using DbDemoDocFlow = DemoTest;

// The program passes every parameter it has no value for as an untyped NULL: each of the flow's
// functions answers that without an error (and without rows).
TEST_F(DbDemoDocFlow, everyFunctionTakesUntypedNulls)
{
    for (const char *function : {"карточка_состояния", "карточка_резолюции", "карточка_резолюции_с",
             "карточка_приложения", "фп_перечень_предков", "фп_сост_окончания", "фп_карточки",
             "фп_реестры", "фп_документфайл", "fp_testviewdoc", "fp_documents", "фп_документы",
             "письмо", "фп_типы_резолюций"}) {
        SCOPED_TRACE(function);
        const PgResult rows = demotest::callWithNulls(db, function);
        EXPECT_FALSE(rows.columns.empty());
    }
}

// The notice template of "Входящее письмо": a zlib stream of UTF-8 HTML whose anchors hold the
// link codes.
TEST_F(DbDemoDocFlow, theNoticeTemplateIsACompressedHtmlWithLinkCodes)
{
    const PgResult rows = db.query("SELECT image FROM FP_DOCUMENTS(1, -508205)");
    ASSERT_EQ(rows.rows.size(), 1u);
    const std::optional<std::string> html
        = demotest::inflated(demotest::byteaBytes(*rows.at(0, "image")));
    ASSERT_TRUE(html.has_value());
    for (const char *piece :
        {"charset=\"utf-8\"", "<a href=\"#\">~1</a>", "<a href=\"#\">~H</a>", "~F", "~O"})
        EXPECT_NE(html->find(piece), std::string::npos) << piece;
}

// The resolution types a resolution may take: those of its state's type, the chosen one always
// (a type chosen in an earlier state stays shown), every type without a state type.
TEST_F(DbDemoDocFlow, theResolutionTypesOfAStateAndTheChosenOne)
{
    struct Case
    {
        const char *args;
        std::vector<std::string> types;
    };
    const Case cases[] = {
        {"100, 1, 11, 1",
            {"100:Без резолюции", "101:Направить на исполнение", "102:Принять к сведению",
                "103:Исполнить и доложить"}},
        {"101, 1, 12, 1",
            {"101:Направить на исполнение", "200:Без отметки", "201:Исполнить поручение",
                "202:Ознакомиться"}},
        {"NULL, NULL, 13, NULL", {"300:Без отметки"}},
        {"NULL, 2, 11, NULL", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        std::string sql = "SELECT * FROM фп_типы_резолюций(";
        sql += c.args;
        sql += ") ORDER BY evtid";
        const PgResult rows = db.query(sql);
        std::vector<std::string> seen;
        for (std::size_t row = 0; row < rows.rows.size(); ++row) {
            std::string type = rows.text(row, "evtid");
            type += ':';
            type += rows.text(row, "eventname");
            seen.push_back(type);
        }
        EXPECT_EQ(seen, c.types);
    }
    EXPECT_EQ(db.query("SELECT count(*) AS n FROM фп_типы_резолюций(NULL, NULL, NULL, NULL)")
                  .text(0, "n"),
        "8");
}

// Document 1's registration: the jobs given (with and without an e-mail, for two states) and the
// jobs of "На исполнении" offered as rows with ID 0, whose rights other than adding are unknown.
TEST_F(DbDemoDocFlow, theRecipientsOfARegistrationAndTheOfferedJobs)
{
    const PgResult rows = db.query("SELECT * FROM карточка_резолюции_с(101, NULL, NULL, NULL)");
    std::vector<std::string> seen;
    for (std::size_t row = 0; row < rows.rows.size(); ++row)
        seen.push_back(rows.text(row, "id") + ":" + rows.text(row, "jobname") + ":"
            + rows.text(row, "newstate") + ":" + rows.text(row, "da"));
    EXPECT_EQ(seen,
        (std::vector<std::string> {"1:Исполнить поручение:12:t", "2:Ознакомиться:12:t",
            "3:Ознакомиться:12:t", "4:Ознакомиться:13:t", "0:Исполнить поручение:12:<null>",
            "0:Ознакомиться:12:<null>"}));
}

using DbDemoDocFlowChange = DemoCopyTest;

// A new state gives the senders of the state left a resolution of the new state's own type; the
// default recipients are added once; the view flag and the deadlines are stored.
TEST_F(DbDemoDocFlowChange, statementsOfTheCardStoreWhatTheCardSends)
{
    const PgResult state = db().query("SELECT * FROM карточка_состояния_вст(1, 12)");
    ASSERT_EQ(state.rows.size(), 1u);
    const std::string id = state.text(0, state.columns.front());
    const PgResult events
        = db().query("SELECT evtid, etypeid, sender FROM flow_events WHERE stateid = " + id);
    ASSERT_EQ(events.rows.size(), 1u);
    EXPECT_EQ(events.text(0, "evtid"), "200");
    EXPECT_EQ(events.text(0, "etypeid"), "200");
    const PgResult states
        = db().query("SELECT typeid FROM карточка_состояния(1, NULL, NULL, NULL)");
    ASSERT_EQ(states.rows.size(), 2u);
    EXPECT_EQ(states.text(0, "typeid"), "12") << "the newest state first";

    EXPECT_EQ(db().query("SELECT fp_cardevents_create(2, 12, 1) AS n").text(0, "n"), "1");
    EXPECT_EQ(db().query("SELECT fp_cardevents_create(2, 12, 1) AS n").text(0, "n"), "0");
    EXPECT_EQ(db().query("SELECT fp_cardevents_create(3, 12, 1) AS n").text(0, "n"), "0")
        << "document 3 is not in that state";

    db().query("SELECT * FROM fp_setviewflag(1)");
    EXPECT_EQ(db().query("SELECT viewflag FROM fp_testviewdoc(1)").text(0, "viewflag"), "t");
    EXPECT_TRUE(db().query("SELECT viewflag FROM fp_testviewdoc(2)").rows.empty());

    EXPECT_EQ(db().query("SELECT cnt FROM фп_расч_регламент(2)").text(0, "cnt"), "2");
    const PgResult deadlines
        = db().query("SELECT enddate - d.docdate AS days FROM фп_сост_окончания(2, "
                     "NULL, NULL) s, flow_documents d WHERE d.id = 2");
    ASSERT_EQ(deadlines.rows.size(), 2u);
    EXPECT_EQ(deadlines.text(0, "days"), "1");
    EXPECT_EQ(deadlines.text(1, "days"), "11");

    const PgResult refused = db().exec("SELECT * FROM письмо_вст('', 'текст')");
    EXPECT_FALSE(refused.ok);
}

// A letter registered through the list's own insert statement, with only what the list shows
// (number, date, content; the hidden type NULL), enters "Регистрация", unread, with the resolution
// of the registering user, so the card can move it on; a session without a program user gets the
// state alone.
TEST_F(DbDemoDocFlowChange, aRegisteredLetterEntersTheFirstStateWithItsClerksResolution)
{
    struct Case
    {
        const char *user;
        const char *password;
        std::string number;
        std::vector<std::string> resolutions; // sender:type:chosen
    };
    const Case cases[] = {
        // The session's program user stays once named: the session without one goes first.
        {nullptr, nullptr, "ВХ-10", {}},
        {"Петрова", "весна2024", "ВХ-11", {"2:100:100"}},
    };
    const PgResult list
        = db().query("SELECT insertsql FROM setup_lists WHERE rootid = 'фп_документы'");
    ASSERT_EQ(list.rows.size(), 1u);
    const demotest::StatementCall call = demotest::prepareStatement(list.text(0, "insertsql"), {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        if (c.user) {
            const PgResult user = db().query("SELECT * FROM xp_user($1, $2, 0, '')",
                {kivtest::PgValue(c.user), kivtest::PgValue(c.password)});
            ASSERT_NE(user.text(0, "userid"), "0");
        }
        const PgResult inserted = db().query(call.sql,
            demotest::bind(call,
                {{"ROOTID", kivtest::PgValue(c.number)},
                    {"DOCDATE", kivtest::PgValue("2026-12-17")},
                    {"NAME", kivtest::PgValue("Запрос цен")}},
                {}));
        ASSERT_EQ(inserted.rows.size(), 1u);
        // The list takes the answered state into the new row.
        EXPECT_EQ(inserted.text(0, "statename"), "Регистрация");
        const std::string id = inserted.text(0, "id");
        const PgResult document
            = db().query("SELECT doctypeid, statename FROM фп_документы($1, NULL)", {"id = " + id});
        ASSERT_EQ(document.rows.size(), 1u);
        EXPECT_EQ(document.text(0, "doctypeid"), "1");
        EXPECT_EQ(document.text(0, "statename"), "Регистрация");
        // Unread until someone acknowledges it in the card.
        const PgResult read
            = db().query("SELECT viewflag FROM fp_testviewdoc($1)", {kivtest::PgValue(id)});
        ASSERT_EQ(read.rows.size(), 1u);
        EXPECT_EQ(read.text(0, "viewflag"), "f");
        const PgResult events = db().query(
            "SELECT ev.sender || ':' || ev.evtid || ':' || ev.etypeid AS r FROM flow_events ev "
            "JOIN flow_states s ON s.id = ev.stateid WHERE s.baseid = $1 ORDER BY ev.sender",
            {kivtest::PgValue(id)});
        std::vector<std::string> seen;
        for (std::size_t row = 0; row < events.rows.size(); ++row)
            seen.push_back(events.text(row, "r"));
        EXPECT_EQ(seen, c.resolutions);
    }
}

// Two users on one letter: once one has moved it on, the other's card still shows the state it
// left. Its resolution there and another move into the state the letter is in are refused as a
// change by another user, and leave the letter, its states and its resolutions as they were.
TEST_F(DbDemoDocFlowChange, aStateTheLetterHasLeftTakesNoResolutionAndNoSecondMove)
{
    db().query("SELECT * FROM карточка_резолюции_изм(101, 1, 100, 101, NULL)");
    db().query("SELECT * FROM карточка_состояния_вст(1, 12)");
    const std::string before = "SELECT string_agg(s.typeid || ':' || ev.etypeid, ',' ORDER BY "
                               "s.created, s.id) AS v FROM flow_states s JOIN flow_events ev ON "
                               "ev.stateid = s.id WHERE s.baseid = 1";
    const std::string states = db().query(before).text(0, "v");
    EXPECT_EQ(states, "11:101,12:200");
    for (const char *sql : {"SELECT * FROM карточка_резолюции_изм(101, 1, 100, 102, NULL)",
             "SELECT * FROM карточка_состояния_вст(1, 12)"}) {
        SCOPED_TRACE(sql);
        const PgResult refused = db().exec(sql);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.sqlState, "40001");
        EXPECT_NE(refused.error.find("Запись изменена другим пользователем"), std::string::npos)
            << refused.error;
        EXPECT_EQ(db().query(before).text(0, "v"), states);
    }
}

using demotest::DemoUser;
using demotest::kAsAdm;
using demotest::kAsNobody;
using demotest::kAsOperator;
using demotest::kAsPetrova;
using demotest::logIn;

// The resolutions of document `doc`'s states as "state type:sender:own type:chosen type", oldest
// state first.
std::vector<std::string> resolutionsOf(kivtest::PgSession &session, int doc)
{
    const PgResult rows = session.query(
        "SELECT s.typeid || ':' || ev.sender || ':' || ev.evtid || ':' || ev.etypeid AS r "
        "FROM flow_states s JOIN flow_events ev ON ev.stateid = s.id WHERE s.baseid = $1 "
        "ORDER BY s.created, s.id, ev.sender",
        {kivtest::PgValue(std::to_string(doc))});
    std::vector<std::string> seen;
    for (std::size_t row = 0; row < rows.rows.size(); ++row)
        seen.push_back(rows.text(row, "r"));
    return seen;
}

// A choice is the choosing user's resolution, and a move makes its user the new state's sender:
// the executor who chose "Направить на исполнение" on the clerk's resolution and moved the letter
// on is the sender of both. A user with a resolution of the state already changes that one; a
// session without a program user keeps the senders as they were.
TEST_F(DbDemoDocFlowChange, aChoiceAndAMoveAreTheActingUsers)
{
    struct Case
    {
        const char *name;
        DemoUser user;
        bool ownResolution; // Петрова has her own resolution in the registration already
        std::string answeredSender;
        std::vector<std::string> resolutions;
    };
    const Case cases[] = {
        {"executor", kAsPetrova, false, "2", {"11:2:100:101", "12:2:200:200"}},
        {"executorWithOwn", kAsPetrova, true, "2",
            {"11:1:100:100", "11:2:100:101", "12:2:200:200"}},
        {"clerk", kAsOperator, false, "1", {"11:1:100:101", "12:1:200:200"}},
        {"nobody", kAsNobody, false, "1", {"11:1:100:101", "12:1:200:200"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kivtest::PgSession own(copy.pgConnectionText());
        own.query("BEGIN");
        logIn(own, c.user);
        if (c.ownResolution)
            own.query("INSERT INTO flow_events (stateid, sender, evtid, etypeid) "
                      "VALUES (101, 2, 100, 100)");
        const PgResult chosen
            = own.query("SELECT * FROM карточка_резолюции_изм(101, 1, 100, 101, NULL)");
        ASSERT_EQ(chosen.rows.size(), 1u);
        EXPECT_EQ(chosen.text(0, "sender"), c.answeredSender);
        EXPECT_EQ(chosen.text(0, "id"), "101");
        own.query("SELECT * FROM карточка_состояния_вст(1, 12)");
        EXPECT_EQ(resolutionsOf(own, 1), c.resolutions);
        own.query("ROLLBACK");
    }
}

// Only the flow's administrator (ADM, granted "Изменение" on the folder's element "Переход")
// moves a letter on from "На исполнении", which hands it over; anyone moves it on from
// "Регистрация". A refused move is a lack of rights (42501) naming the state and changes nothing.
TEST_F(DbDemoDocFlowChange, onlyTheFlowsAdministratorMovesAHandedOverLetterOn)
{
    struct Case
    {
        const char *name;
        DemoUser user;
        bool movesOn;
    };
    const Case cases[] = {
        {"operator", kAsOperator, false},
        {"Петрова", kAsPetrova, false},
        {"ADM", kAsAdm, true},
        {"nobody", kAsNobody, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kivtest::PgSession own(copy.pgConnectionText());
        own.query("BEGIN");
        logIn(own, c.user);
        const PgResult moved = own.exec("SELECT * FROM карточка_состояния_вст(2, 13)");
        EXPECT_EQ(moved.ok, c.movesOn) << moved.error;
        if (!c.movesOn) {
            EXPECT_EQ(moved.sqlState, "42501");
            EXPECT_NE(moved.error.find("Недостаточно прав: документ из состояния «На исполнении» "
                                       "переводит администратор документооборота"),
                std::string::npos)
                << moved.error;
            own.query("ROLLBACK");
            own.query("BEGIN");
            logIn(own, c.user);
        }
        const PgResult states = own.query("SELECT count(*) AS n FROM flow_states WHERE baseid = 2");
        EXPECT_EQ(states.text(0, "n"), c.movesOn ? "3" : "2");
        EXPECT_TRUE(own.exec("SELECT * FROM карточка_состояния_вст(1, 12)").ok)
            << "a registration is moved on by anyone";
        own.query("ROLLBACK");
    }
}

// Each user has a read mark of their own: Петрова's acknowledgement of document 1 leaves it unread
// for the operator; a session without a program user marks it read for everyone. Document 2 has
// no flag and counts as read.
TEST_F(DbDemoDocFlowChange, theReadMarkIsEachUsersOwn)
{
    const auto readBy = [this](const DemoUser &user, int doc) {
        kivtest::PgSession own(copy.pgConnectionText());
        logIn(own, user);
        const PgResult read = own.query(
            "SELECT viewflag FROM fp_testviewdoc($1)", {kivtest::PgValue(std::to_string(doc))});
        return read.rows.empty() ? std::string("no row") : read.text(0, "viewflag");
    };
    EXPECT_EQ(readBy(kAsPetrova, 1), "f");
    {
        kivtest::PgSession own(copy.pgConnectionText());
        logIn(own, kAsPetrova);
        own.query("SELECT * FROM fp_setviewflag(1)");
    }
    EXPECT_EQ(readBy(kAsPetrova, 1), "t");
    EXPECT_EQ(readBy(kAsOperator, 1), "f");
    EXPECT_EQ(readBy(kAsNobody, 1), "f");
    EXPECT_EQ(readBy(kAsOperator, 2), "no row");
    db().query("SELECT * FROM fp_setviewflag(1)");
    EXPECT_EQ(readBy(kAsOperator, 1), "t");
    // A letter deleted takes its marks with it.
    db().query("SELECT * FROM fp_setviewflag(3)");
    kivtest::PgSession own(copy.pgConnectionText());
    logIn(own, kAsPetrova);
    own.query("SELECT * FROM fp_setviewflag(3)");
    EXPECT_TRUE(db().exec("SELECT * FROM фп_документы_уд(3, NULL)").ok);
}

// Who may change or delete the card's rows of a letter's states (the session's user): the flow's
// administrator any; anyone else only rows of the state the letter is in, a resolution its own
// sender's (another's only while nothing is chosen on it), a state one they are a sender in, and
// no state's type. A refusal is a lack of rights (42501) in the flow's words and changes nothing;
// a session without a program user is restricted by nothing.
TEST_F(DbDemoDocFlowChange, onlyTheirSendersAndTheAdministratorChangeTheRowsOfAState)
{
    struct Case
    {
        const char *name;
        DemoUser user;
        const char *setUp; // run logged in, before the change; nil for nothing
        const char *change;
        const char *refusal; // the message after "Недостаточно прав: "; nil when allowed
    };
    const char *moveOn = "SELECT * FROM карточка_состояния_вст(1, 12)";
    const char *decided = "UPDATE flow_events SET etypeid = 102, adate = current_date "
                          "WHERE stateid = 101";
    const Case cases[] = {
        {"ownCurrentStateDeleted", kAsOperator, nullptr, "SELECT * FROM карточка_состояния_уд(101)",
            nullptr},
        {"anothersStateDeleted", kAsPetrova, nullptr, "SELECT * FROM карточка_состояния_уд(101)",
            "состояние «Регистрация» удаляет его отправитель или администратор документооборота"},
        {"pastStateDeleted", kAsOperator, nullptr, "SELECT * FROM карточка_состояния_уд(102)",
            "прошлое состояние «Регистрация» удаляет администратор документооборота"},
        {"pastStateDeletedByTheAdministrator", kAsAdm, nullptr,
            "SELECT * FROM карточка_состояния_уд(102)", nullptr},
        {"stateTypeChanged", kAsOperator, nullptr, "SELECT * FROM карточка_состояния_изм(101, 12)",
            "тип состояния «Регистрация» меняет администратор документооборота"},
        {"stateTypeChangedByTheAdministrator", kAsAdm, nullptr,
            "SELECT * FROM карточка_состояния_изм(103, 13)", nullptr},
        {"ownResolutionDeleted", kAsOperator, nullptr,
            "SELECT * FROM карточка_резолюции_уд(101, 1, 100)", nullptr},
        {"anothersResolutionDeleted", kAsPetrova, nullptr,
            "SELECT * FROM карточка_резолюции_уд(101, 1, 100)",
            "резолюцию пользователя «Оператор демонстрационной базы» удаляет её автор или "
            "администратор документооборота"},
        {"pastResolutionDeleted", kAsOperator, nullptr,
            "SELECT * FROM карточка_резолюции_уд(102, 1, 100)",
            "резолюции прошлого состояния «Регистрация» удаляет администратор документооборота"},
        {"pastResolutionDeletedByTheAdministrator", kAsAdm, nullptr,
            "SELECT * FROM карточка_резолюции_уд(102, 1, 100)", nullptr},
        {"anothersChoiceChanged", kAsPetrova, decided,
            "SELECT * FROM карточка_резолюции_изм(101, 1, 100, 101, NULL)",
            "резолюцию «Принять к сведению» пользователя «Оператор демонстрационной базы» меняет "
            "её автор или администратор документооборота"},
        {"anothersChoiceChangedByTheAdministrator", kAsAdm, decided,
            "SELECT * FROM карточка_резолюции_изм(101, 1, 100, 101, NULL)", nullptr},
        {"ownChoiceChanged", kAsOperator, decided,
            "SELECT * FROM карточка_резолюции_изм(101, 1, 100, 101, NULL)", nullptr},
        {"currentRecipientDeleted", kAsPetrova, nullptr, "SELECT * FROM карточка_резолюции_с_уд(5)",
            nullptr},
        {"pastRecipientDeleted", kAsPetrova, moveOn, "SELECT * FROM карточка_резолюции_с_уд(1)",
            "получателей прошлого состояния «Регистрация» меняет администратор документооборота"},
        {"pastRecipientChanged", kAsOperator, moveOn,
            "SELECT * FROM карточка_резолюции_с_изм(1, 1, 12)",
            "получателей прошлого состояния «Регистрация» меняет администратор документооборота"},
        {"pastRecipientDeletedByTheAdministrator", kAsAdm, moveOn,
            "SELECT * FROM карточка_резолюции_с_уд(1)", nullptr},
        {"pastStateDeletedByNobody", kAsNobody, nullptr, "SELECT * FROM карточка_состояния_уд(102)",
            nullptr},
        // Adding follows who may act on the state: a resolution as deleting one, in one's own name;
        // jobs as changing them, the default ones too.
        {"ownResolutionAdded", kAsOperator, nullptr,
            "SELECT * FROM карточка_резолюции_вст(101, 1, 102, 102)", nullptr},
        {"resolutionAddedInAnothersName", kAsPetrova, nullptr,
            "SELECT * FROM карточка_резолюции_вст(101, 1, 102, 102)",
            "резолюцию от имени пользователя «Оператор демонстрационной базы» добавляет он сам или "
            "администратор документооборота"},
        {"pastResolutionAdded", kAsOperator, nullptr,
            "SELECT * FROM карточка_резолюции_вст(102, 1, 102, 102)",
            "резолюции прошлого состояния «Регистрация» добавляет администратор документооборота"},
        {"pastResolutionAddedByTheAdministrator", kAsAdm, nullptr,
            "SELECT * FROM карточка_резолюции_вст(102, 3, 102, 102)", nullptr},
        {"currentRecipientAdded", kAsPetrova, nullptr,
            "SELECT * FROM карточка_резолюции_с_вст(103, 2, 201, 1, 13)", nullptr},
        {"pastRecipientAdded", kAsOperator, nullptr,
            "SELECT * FROM карточка_резолюции_с_вст(102, 1, 201, 2, 12)",
            "получателей прошлого состояния «Регистрация» меняет администратор документооборота"},
        {"pastRecipientAddedByTheAdministrator", kAsAdm, nullptr,
            "SELECT * FROM карточка_резолюции_с_вст(102, 3, 201, 2, 12)", nullptr},
        {"pastDefaultRecipientsAdded", kAsPetrova, nullptr, "SELECT fp_cardevents_create(2, 11, 1)",
            "получателей прошлого состояния «Регистрация» меняет администратор документооборота"},
    };
    const std::string rowsOfTheStates
        = "SELECT (SELECT string_agg(s.id || ':' || s.typeid, ',' ORDER BY s.id) FROM flow_states "
          "s) || ' ' || (SELECT string_agg(ev.stateid || ':' || ev.sender || ':' || ev.etypeid, "
          "',' ORDER BY ev.stateid, ev.sender) FROM flow_events ev) || ' ' || (SELECT "
          "string_agg(r.id || ':' || r.userid, ',' ORDER BY r.id) FROM flow_recipients r) AS v";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kivtest::PgSession own(copy.pgConnectionText());
        own.query("BEGIN");
        logIn(own, c.user);
        if (c.setUp)
            own.query(c.setUp);
        const std::string before = own.query(rowsOfTheStates).text(0, "v");
        own.query("SAVEPOINT change");
        const PgResult changed = own.exec(c.change);
        EXPECT_EQ(changed.ok, c.refusal == nullptr) << changed.error;
        if (c.refusal) {
            EXPECT_EQ(changed.sqlState, "42501");
            EXPECT_NE(changed.error.find(std::string("Недостаточно прав: ") + c.refusal),
                std::string::npos)
                << changed.error;
            own.query("ROLLBACK TO SAVEPOINT change");
            EXPECT_EQ(own.query(rowsOfTheStates).text(0, "v"), before);
        } else {
            EXPECT_NE(own.query(rowsOfTheStates).text(0, "v"), before);
        }
        own.query("ROLLBACK");
    }
    // A state or a job that is not there is not found, for the administrator too.
    for (const char *missing : {"SELECT * FROM карточка_состояния_уд(999)",
             "SELECT * FROM карточка_резолюции_с_уд(999)"}) {
        SCOPED_TRACE(missing);
        const PgResult gone = db().exec(missing);
        EXPECT_EQ(gone.sqlState, "P0002") << gone.error;
        EXPECT_NE(gone.error.find("с кодом 999 не найден(а)"), std::string::npos) << gone.error;
    }
}

// The card's rows are the letters' flow: a user denied "Изменение" on the letters' folder changes
// none of them, even those the flow's own rule gives them (each goes through once the denial is
// lifted), and the card's lists answer every row's rights false.
TEST_F(DbDemoDocFlowChange, aUserDeniedTheFoldersChangeChangesNoneOfTheCardsRows)
{
    const char *const statements[] = {
        "SELECT * FROM карточка_резолюции_изм(101, 1, 100, 101, NULL)",
        "SELECT * FROM карточка_резолюции_вст(101, 1, 102, 102)",
        "SELECT * FROM карточка_резолюции_уд(101, 1, 100)",
        "SELECT * FROM карточка_состояния_вст(1, 12)",
        "SELECT * FROM карточка_состояния_уд(101)",
        "SELECT * FROM карточка_резолюции_с_вст(103, 1, 201, 2, 13)",
        "SELECT * FROM карточка_резолюции_с_изм(5, 1, 13)",
        "SELECT * FROM карточка_резолюции_с_уд(5)",
        "SELECT fp_cardevents_create(2, 12, 1)",
    };
    const std::string rowsOfTheStates
        = "SELECT (SELECT string_agg(s.id || ':' || s.typeid, ',' ORDER BY s.id) FROM flow_states "
          "s) || ' ' || (SELECT string_agg(ev.stateid || ':' || ev.sender || ':' || ev.etypeid, "
          "',' ORDER BY ev.stateid, ev.sender, ev.evtid) FROM flow_events ev) || ' ' || (SELECT "
          "string_agg(r.id || ':' || r.userid || ':' || r.newstate, ',' ORDER BY r.id) FROM "
          "flow_recipients r) AS v";
    const char *deny = "SELECT доступ_изм(10, 1, -311020, 0, false, true, false)";
    const char *lift = "SELECT доступ_изм(10, 1, -311020, 0, false, false, false)";
    for (const char *statement : statements) {
        SCOPED_TRACE(statement);
        kivtest::PgSession own(copy.pgConnectionText());
        own.query("BEGIN");
        logIn(own, kAsOperator);
        own.query(deny);
        const std::string before = own.query(rowsOfTheStates).text(0, "v");
        own.query("SAVEPOINT change");
        const PgResult refused = own.exec(statement);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.sqlState, "42501");
        EXPECT_NE(refused.error.find("Недостаточно прав для изменения: «Документооборот»"),
            std::string::npos)
            << refused.error;
        own.query("ROLLBACK TO SAVEPOINT change");
        EXPECT_EQ(own.query(rowsOfTheStates).text(0, "v"), before);
        own.query(lift);
        const PgResult allowed = own.exec(statement);
        EXPECT_TRUE(allowed.ok) << allowed.error;
        EXPECT_NE(own.query(rowsOfTheStates).text(0, "v"), before);
        own.query("ROLLBACK");
    }
    kivtest::PgSession own(copy.pgConnectionText());
    logIn(own, kAsOperator);
    own.query(deny);
    for (const char *list : {"SELECT bool_or(da) AS r FROM карточка_состояния(2, NULL, NULL, NULL)",
             "SELECT bool_or(da OR ea) AS r FROM карточка_резолюции(101, NULL, NULL, NULL)",
             "SELECT bool_or(coalesce(da OR ea, false) OR ia) AS r "
             "FROM карточка_резолюции_с(101, NULL, NULL, NULL)"}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(own.query(list).text(0, "r"), "f");
    }
}

// The card's lists tell each row's rights (DA: delete, EA: change, IA: add) as the statements judge
// them for the session's user, so that the card's grids offer only what the server takes.
TEST_F(DbDemoDocFlowChange, theCardsListsTellEachRowsRights)
{
    struct Case
    {
        const char *name;
        DemoUser user;
        std::string list;
        std::vector<std::string> rights; // key:DA[:EA] or key:IA of each row
    };
    const char *states = "SELECT id || ':' || da AS r FROM карточка_состояния(2, NULL, NULL, NULL)";
    const char *events = "SELECT id || ':' || sender || ':' || da || ':' || ea AS r "
                         "FROM карточка_резолюции(101, NULL, NULL, NULL)";
    const char *recipients = "SELECT id || ':' || da || ':' || ea AS r "
                             "FROM карточка_резолюции_с(103, NULL, NULL, NULL) WHERE id <> 0";
    const auto newRecipients = [](const char *state) {
        return "SELECT id || ':' || ia AS r FROM карточка_резолюции_с(" + std::string(state)
            + ", NULL, NULL, NULL)";
    };
    const Case cases[] = {
        {"operatorsStates", kAsOperator, states, {"103:true", "102:false"}},
        {"petrovasStates", kAsPetrova, states, {"103:false", "102:false"}},
        {"administratorsStates", kAsAdm, states, {"103:true", "102:true"}},
        {"operatorsResolutions", kAsOperator, events, {"101:1:true:true"}},
        {"petrovasResolutions", kAsPetrova, events, {"101:1:false:true"}},
        {"currentRecipients", kAsPetrova, recipients, {"5:true:true"}},
        {"newRecipientsOfTheCurrentState", kAsPetrova, newRecipients("103"), {"5:true"}},
        {"newRecipientsOfAPastState", kAsOperator, newRecipients("102"), {"0:false", "0:false"}},
        {"newRecipientsOfAPastStateForTheAdministrator", kAsAdm, newRecipients("102"),
            {"0:true", "0:true"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kivtest::PgSession own(copy.pgConnectionText());
        logIn(own, c.user);
        const PgResult rows = own.query(c.list);
        std::vector<std::string> seen;
        for (std::size_t row = 0; row < rows.rows.size(); ++row)
            seen.push_back(rows.text(row, "r"));
        EXPECT_EQ(seen, c.rights);
    }
}

} // namespace
