/*
 * Follows the working date of the session list through two routes: SQL sent straight over
 * PostgreSQL sessions, and the running program, where a keystroke opens the calendar dialog. Both
 * fixtures read user_sessions back through a separate watcher connection, so a value counts as
 * stored only once it is committed. In the program tests the observations are gathered into plain
 * structs while the logged-in program runs, and are checked after runLoggedIn returns.
 */
#include "app/forms/runkivb.h"
#include "data/registry/tkivdesclist.h"
#include "demologinrun.h"
#include "env/trootenv.h"
#include "foundation/kivlib.h"
#include "platform/core/datetime.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/forms/controls/tbitbtn.h"
#include "platform/forms/controls/tcalendar.h"
#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/ui/messagebox.h"
#include "shell/dialogs/kivdatef.h"
#include "shell/dialogs/kivutilf.h"
#include "shell/windows/kivbrowf.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"
#include "support/demodatabase.h"
#include "support/pgsession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace kiv::calendar_db_test {
using namespace Qt::StringLiterals;

// The demo database's session list that the working-date calendar reads and writes: one row
// for the caller's login, its date NULL until stored; the modify statement stores a day (its
// time dropped) that another session sees once committed, and NULL clears it.
class DbCalendarSessionList : public ::testing::Test
{
protected:
    // Tells three states apart: "(none)" when the login has no row, "NULL" when the row is there
    // without a date, and otherwise the date as text. The coalesce turns a null date into a word
    // before it reaches the result.
    std::string storedSeen()
    {
        const kivtest::PgResult rows = watcher.query("select coalesce(spdate::text, 'NULL') as d "
                                                     "from user_sessions where login = 'kiv_demo'");
        return rows.rows.empty() ? "(none)" : rows.text(0, "d");
    }

    // Declared first because both sessions take their connection text from it. Members are
    // destroyed in reverse order, so the sessions close before the database goes.
    kivtest::DemoDatabase demo;
    kivtest::PgSession db {demo.pgConnectionText()};
    kivtest::PgSession watcher {demo.pgConnectionText()};
};

TEST_F(DbCalendarSessionList, theListAnswersTheCallersRowAndItsStatementStoresTheDay)
{
    ASSERT_TRUE(demo.isReady());
    const kivtest::PgResult first = db.query("select * from сеанс()");
    // The list answers a row although the table has none yet: the watcher still reads "(none)"
    // further down, before the commit.
    ASSERT_EQ(first.rows.size(), 1u);
    EXPECT_EQ(first.text(0, "login"), "kiv_demo");
    EXPECT_EQ(first.text(0, "spdate"), "<null>");

    // The explicit transaction keeps the change private to this session. The 18:30 in the value
    // shows that only the day is kept.
    db.query("begin");
    db.query("select * from сеанс_изм($1)", {"2024-03-05 18:30:00"});
    EXPECT_EQ(storedSeen(), "(none)") << "not before the commit";
    db.query("commit");
    EXPECT_EQ(storedSeen(), "2024-03-05");
    EXPECT_EQ(db.query("select spdate::text as d from сеанс()").text(0, "d"), "2024-03-05");

    // No transaction is open now, so the statement commits by itself and the watcher sees the new
    // day at once.
    db.query("select * from сеанс_изм($1)", {"2024-04-01"});
    EXPECT_EQ(storedSeen(), "2024-04-01") << "one row per login, changed in place";
    EXPECT_EQ(watcher.query("select count(*) as n from user_sessions").text(0, "n"), "1");

    // A null clears the date but keeps the row, hence "NULL" here and not "(none)".
    db.query("select * from сеанс_изм(null)");
    EXPECT_EQ(storedSeen(), "NULL");

    // Deleting forgets the caller's own row only, whatever login it is handed.
    db.query("select * from сеанс_изм($1)", {"2024-05-06"});
    // The watcher adds a second login's row, which makes two. Handing that login to the delete
    // statement removes nothing, so the count stays 2; only the call with the caller's own login
    // takes its row away.
    watcher.query("insert into user_sessions values ('другой', '2024-01-01')");
    db.query("select * from сеанс_уд($1)", {"другой"});
    EXPECT_EQ(watcher.query("select count(*) as n from user_sessions").text(0, "n"), "2");
    EXPECT_EQ(db.query("select * from сеанс_уд($1)", {"kiv_demo"}).rows.size(), 1u);
    EXPECT_EQ(storedSeen(), "(none)");
    EXPECT_EQ(
        db.query("select coalesce(spdate::text, 'NULL') as d from сеанс()").text(0, "d"), "NULL")
        << "the list still answers the caller's row";
}

// The program's users share the database login: each keeps a working date of its own, and one
// user's unsaved change of it does not hold another's (a held statement fails at once here).
TEST_F(DbCalendarSessionList, eachProgramUserKeepsAWorkingDateOfItsOwn)
{
    ASSERT_TRUE(demo.isReady());
    kivtest::PgSession other {demo.pgConnectionText()};
    // Names the program user of a session through xp_user, where a userid of "0" counts as a
    // refused login. An ASSERT leaves only this lambda, not the test that calls it.
    const auto logIn = [](kivtest::PgSession &session, const char *name, const char *password) {
        const kivtest::PgResult checked = session.query("select * from xp_user($1, $2, 0, '')",
            {kivtest::PgValue(name), kivtest::PgValue(password)});
        ASSERT_EQ(checked.rows.size(), 1u);
        ASSERT_NE(checked.text(0, "userid"), "0") << name;
    };
    logIn(db, "operator", "demo123");
    logIn(other, "Петрова", "весна2024");
    const auto dayOf = [](kivtest::PgSession &session) {
        return session.query("select coalesce(spdate::text, 'NULL') as d from сеанс()")
            .text(0, "d");
    };

    // The first user's change stays uncommitted while the second user stores a day. If both wrote
    // the same row, the second statement would wait for the first one's lock and, with
    // lock_timeout at 1 millisecond, end in an error that own.ok reports.
    db.query("begin");
    db.query("select * from сеанс_изм($1)", {"2024-03-05"});
    other.query("set lock_timeout = 1");
    const kivtest::PgResult own = other.exec("select * from сеанс_изм($1)", {"2024-04-01"});
    EXPECT_TRUE(own.ok) << own.error;
    db.query("commit");
    EXPECT_EQ(dayOf(db), "2024-03-05");
    EXPECT_EQ(dayOf(other), "2024-04-01");
    EXPECT_EQ(dayOf(watcher), "NULL") << "a session nobody named has none stored";

    // Both users pass the same database login, so the login alone cannot tell their rows apart.
    // The statement clears the day of the user named in this session and leaves the one of db
    // alone.
    EXPECT_EQ(other.query("select * from сеанс_уд($1)", {"kiv_demo"}).rows.size(), 1u);
    EXPECT_EQ(dayOf(other), "NULL");
    EXPECT_EQ(dayOf(db), "2024-03-05") << "another user's day stays";
}

TEST_F(DbCalendarSessionList, theMetadataDescribesTheListAndItsModifyStatement)
{
    ASSERT_TRUE(demo.isReady());
    const kivtest::PgResult list = db.query(
        "select objectname, insertsql, modifysql, deletesql, primaryfields from SETUP_LISTS_V "
        "where rootid = 'сеанс'");
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.text(0, "objectname"), "сеанс");
    // The program takes a list's statements only when all three are there.
    EXPECT_EQ(list.text(0, "insertsql"), "EXEC сеанс_изм :SPDATE");
    // Insert and modify share one statement, which works because it adds the row when the login
    // has none and changes it in place otherwise.
    EXPECT_EQ(list.text(0, "modifysql"), "EXEC сеанс_изм :SPDATE");
    EXPECT_EQ(list.text(0, "deletesql"), "EXEC сеанс_уд :OLD_LOGIN");
    const kivtest::PgResult fields = db.query("select fieldname from SETUP_LISTFLD_V "
                                              "where rootid = 'сеанс' order by fieldindex");
    // The fields come back in fieldindex order, so the login must stand before the date.
    ASSERT_EQ(fields.rows.size(), 2u);
    EXPECT_EQ(fields.text(0, "fieldname"), "LOGIN");
    EXPECT_EQ(fields.text(1, "fieldname"), "SPDATE");
}

// The program on a private copy of the demo database, logged in as "operator" through its panel:
// the first login loads the setup, so the calendar finds its session list; Ctrl+Shift+D opens it
// as the working-date dialog, as a person does.
class DbCalendarAfterLogin : public shelltest::DemoLoginRun
{
protected:
    // The working date is reached through free functions and outlives the fixture; without this
    // reset a picked day would carry over into the next test.
    ~DbCalendarAfterLogin() override { SetWorkDate(0); }

    // What the calendar showed when Ctrl+Shift+D opened it in the main window; `pick` chooses
    // the day before OK is pressed (nothing picked: Cancel).
    struct Opened
    {
        // Stays false when no visible calendar was found; the other members then keep their
        // defaults and mean nothing.
        bool shown = false;
        QString caption;
        bool sessionOpen = false;
        QString login;
        // The day the calendar opened on, read before a pick replaces it.
        TDateTime day = 0;
    };
    // Opens the calendar by keystroke and answers it from a timer. The timer must be queued before
    // the keys are sent, because it is the dialog's own event loop, entered while the keys are
    // handled, that runs it. Pressing a button then closes the dialog, control comes back here,
    // and the result is complete.
    Opened openCalendar(TBrowForm *form, std::optional<TDateTime> pick)
    {
        Opened seen;
        // Holds the result by reference, which is valid only because the callback runs before this
        // method returns; the pick is copied.
        QTimer::singleShot(0, [&seen, pick] {
            TCalendarForm *calendar = nullptr;
            // The loop ends at the first calendar form, since a found one makes the condition
            // false.
            for (int i = 0; i < Screen()->FormCount() && !calendar; ++i)
                calendar = dynamic_cast<TCalendarForm *>(Screen()->Forms(i));
            seen.shown = calendar && calendar->Visible();
            if (!seen.shown)
                return;
            seen.caption = calendar->Caption();
            // The login is read only from an open list, so a closed one shows up as sessionOpen
            // being false and an empty login.
            seen.sessionOpen = calendar->SessQ && calendar->SessQ->Active();
            if (seen.sessionOpen)
                seen.login = calendar->SessQ->FieldByName(u"LOGIN"_s)->AsString();
            // Must come before SetDate, or the result would hold the picked day and not the one
            // shown on opening.
            seen.day = calendar->MonthCalendar->Date();
            if (pick)
                calendar->MonthCalendar->SetDate(*pick);
            press(pick ? calendar->OkBtn : calendar->CancelBtn);
        });
        keys(form, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        return seen;
    }

    // Reads through the watcher's connection, so a day the program posted but did not commit would
    // not appear.
    std::string storedSeen()
    {
        const kivtest::PgResult rows = watcher.query("select coalesce(spdate::text, 'NULL') as d "
                                                     "from user_sessions where login = 'kiv_demo'");
        return rows.rows.empty() ? "(none)" : rows.text(0, "d");
    }
};

TEST_F(DbCalendarAfterLogin, ctrlShiftDStoresThePickedDayAndTodayClearsIt)
{
    // Truncated to a whole day, because it is compared for equality with the day the calendar
    // shows.
    const TDateTime today = std::trunc(Date());
    const TDateTime picked = EncodeDate(2024, 3, 5);
    // The defaults differ from the expected values, so a step that never ran fails its check: the
    // work date starts at -1, and workDateSetAfterToday starts as true although false is expected.
    struct Seen
    {
        bool listLoaded = false;
        Opened first;
        std::string storedAfterFirst;
        TDateTime workDateAfterFirst = -1;
        bool confirmed = false;
        Opened second;
        std::string storedAfterToday;
        bool workDateSetAfterToday = true;
        Opened third;
        std::string storedAfterCancel;
    } seen;
    runLoggedIn([&](TBrowForm *form) {
        seen.listLoaded = DescLists()->FindList(u"сеанс"_s) != nullptr;
        seen.first = openCalendar(form, picked);
        // Taken right after the first dialog, before another opening can replace the pending
        // arguments that a confirmed calendar leaves behind.
        seen.confirmed = PendingDialogArgs() != nullptr;
        seen.storedAfterFirst = storedSeen();
        seen.workDateAfterFirst = WorkDate();
        // Opened again it shows the stored day; today clears it.
        seen.second = openCalendar(form, today);
        seen.storedAfterToday = storedSeen();
        seen.workDateSetAfterToday = HasWorkDate();
        // With no pick the helper presses Cancel, so the "NULL" stored by the step before has to
        // survive.
        seen.third = openCalendar(form, std::nullopt);
        seen.storedAfterCancel = storedSeen();
    });
    EXPECT_TRUE(shown().isEmpty()) << qPrintable(shown().join(u'\n'));
    EXPECT_TRUE(seen.listLoaded) << "the login loaded the session list";
    ASSERT_TRUE(seen.first.shown) << "Ctrl+Shift+D shows the calendar";
    EXPECT_EQ(seen.first.caption, u"Календарь"_s);
    EXPECT_TRUE(seen.first.sessionOpen);
    EXPECT_EQ(seen.first.login, u"kiv_demo"_s) << "the caller's own session row";
    EXPECT_EQ(seen.first.day, today) << "no stored day: today";
    EXPECT_TRUE(seen.confirmed);
    EXPECT_EQ(seen.storedAfterFirst, "2024-03-05") << "committed: the watcher sees it";
    EXPECT_EQ(seen.workDateAfterFirst, picked);
    ASSERT_TRUE(seen.second.shown);
    EXPECT_EQ(seen.second.day, picked) << "opens on the stored day";
    EXPECT_EQ(seen.storedAfterToday, "NULL");
    EXPECT_FALSE(seen.workDateSetAfterToday) << "back to today's date";
    ASSERT_TRUE(seen.third.shown);
    // The second dialog cleared the stored day, so the calendar falls back to today.
    EXPECT_EQ(seen.third.day, today);
    EXPECT_EQ(seen.storedAfterCancel, "NULL") << "Cancel stores nothing";
}

} // namespace kiv::calendar_db_test
