#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "platform/db/tfield.h"
#include "platform/sql/esqlerror.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "platform/sql/tzupdatesql.h"
#include "sqltesting.h"
#include "support/pgsession.h"
#include "support/testenv.h"

#include <QCoreApplication>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kiv {
using namespace Qt::StringLiterals;
namespace reconnect_db_test {

const QString kLost = u"Соединение с сервером базы данных потеряно, транзакция прервана; "
                      "несохранённые изменения не записаны\n"_s;

// A connection whose backend a second session terminates, a table of its own, and a query with
// an update object over it, open before the loss as a user's list is.
class DbReconnect : public testing::Test
{
public:
    // The cases' actions reach the fixture through a reference.
    void SetUp() override
    {
        ASSERT_TRUE(other.isConnected());
        applyConnectionText(conn, kivtest::pgConnectionText());
        conn->Connect();
        table = QString::fromStdString(kivtest::uniqueName("kiv_reconn"));
        other.query("create table " + table.toStdString() + " (id int primary key, name text)");
        other.query("insert into " + table.toStdString() + " values (1, 'один')");
        rows = query(u"select id, name from %1 order by id"_s.arg(table));
        TZUpdateSQL *update = TZUpdateSQL::Create(owner.get());
        update->InsertSQL()->SetText(u"insert into %1 values (:id, :name)"_s.arg(table));
        update->ModifySQL()->SetText(u"update %1 set name = :name where id = :old_id"_s.arg(table));
        update->DeleteSQL()->SetText(u"delete from %1 where id = :old_id"_s.arg(table));
        rows->SetUpdateObject(update);
        rows->Open();
    }
    void TearDown() override { other.query("drop table if exists " + table.toStdString()); }

    TZQuery *query(const QString &sql)
    {
        TZQuery *q = TZQuery::Create(owner.get());
        q->SetConnection(conn);
        q->SQL()->SetText(sql);
        return q;
    }
    void exec(const QString &sql)
    {
        TZQuery *q = query(sql);
        q->ExecSQL();
        q->Free();
    }
    QString value(const QString &sql)
    {
        TZQuery *q = query(sql);
        q->Open();
        const QString found = q->Fields(0)->AsString();
        q->Free();
        return found;
    }
    int backend() { return value(u"select pg_backend_pid()"_s).toInt(); }
    // Ends the connection's backend from the second session and waits until its end has reached
    // this side, as it has long since when a person next clicks.
    void terminate()
    {
        const int pid = backend();
        ASSERT_EQ(other.query("select pg_terminate_backend(" + std::to_string(pid) + ", 60000)")
                      .text(0, "pg_terminate_backend"),
            "t");
        ASSERT_TRUE(conn->driver()->awaitServerInput(60000));
        terminated = pid;
    }
    // The names in the table as every other session sees them.
    std::string names()
    {
        const kivtest::PgResult r = other.query(
            "select string_agg(name, ',' order by id) as v from " + table.toStdString());
        return r.text(0, "v");
    }

    kivtest::PgSession other {kivtest::pgConnectionText()};
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    TZConnection *conn = TZConnection::Create(owner.get());
    TZQuery *rows = nullptr;
    QString table;
    int terminated = 0;
};

struct ActionCase
{
    const char *name;
    std::function<void(DbReconnect &)> act;
    std::string names; // what the others see after it
};

// Each action that needs the server, after a loss with nothing open: it connects again once and
// goes on, and its work reaches the database.
TEST_F(DbReconnect, anIdleLossIsMadeGoodByTheNextActionWhichGoesOn)
{
    const std::vector<ActionCase> cases = {
        {"post of a typed row",
            [](DbReconnect &t) {
                t.rows->Append();
                t.rows->FieldByName(u"id"_s)->SetAsInteger(2);
                t.rows->FieldByName(u"name"_s)->SetAsString(u"два"_s);
                t.terminate();
                t.rows->Post();
            },
            "один,два"},
        {"post of an edit",
            [](DbReconnect &t) {
                ASSERT_TRUE(t.rows->Locate(u"id"_s, 1, {}));
                t.rows->Edit();
                t.rows->FieldByName(u"name"_s)->SetAsString(u"первый"_s);
                t.terminate();
                t.rows->Post();
            },
            "первый,два"},
        {"delete",
            [](DbReconnect &t) {
                ASSERT_TRUE(t.rows->Locate(u"id"_s, 2, {}));
                t.terminate();
                t.rows->Delete();
            },
            "первый"},
        {"statement",
            [](DbReconnect &t) {
                t.terminate();
                t.exec(u"insert into %1 values (3, 'три')"_s.arg(t.table));
            },
            "первый,три"},
        {"open",
            [](DbReconnect &t) {
                t.terminate();
                t.rows->Refresh();
                EXPECT_EQ(t.rows->RecordCount(), 2);
            },
            "первый,три"},
        {"transaction and commit",
            [](DbReconnect &t) {
                t.terminate();
                t.conn->StartTransaction();
                t.exec(u"insert into %1 values (4, 'четыре')"_s.arg(t.table));
                t.conn->Commit();
            },
            "первый,три,четыре"},
    };
    for (const ActionCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.act(*this);
        EXPECT_EQ(names(), c.names);
        EXPECT_FALSE(conn->ConnectionLost());
        EXPECT_NE(backend(), terminated) << "a new backend";
        EXPECT_FALSE(conn->InTransaction());
    }
}

// With a transaction open the loss is told by the next action (its work was not saved), and the
// action after that connects again; a rollback has nothing to tell and connects at once.
TEST_F(DbReconnect, aLossWithATransactionOpenIsToldOnceThenTheNextActionConnects)
{
    const std::vector<ActionCase> cases = {
        {"post", [](DbReconnect &t) { t.rows->Post(); }, "один,пять"},
        {"statement",
            [](DbReconnect &t) { t.exec(u"insert into %1 values (5, 'пять')"_s.arg(t.table)); },
            "один,пять"},
        {"commit", [](DbReconnect &t) { t.conn->Commit(); }, "один"},
        {"open", [](DbReconnect &t) { t.rows->Refresh(); }, "один"},
    };
    for (const ActionCase &c : cases) {
        SCOPED_TRACE(c.name);
        other.query("delete from " + table.toStdString() + " where id <> 1");
        rows->Refresh();
        const bool typed = std::string(c.name) == "post";
        conn->StartTransaction();
        exec(u"insert into %1 values (9, 'девять')"_s.arg(table));
        if (typed) {
            rows->Append();
            rows->FieldByName(u"id"_s)->SetAsInteger(5);
            rows->FieldByName(u"name"_s)->SetAsString(u"пять"_s);
        }
        terminate();
        try {
            c.act(*this);
            ADD_FAILURE() << "the lost transaction went unmentioned";
        } catch (const ESqlError &e) {
            EXPECT_TRUE(e.message().startsWith(kLost)) << e.message().toStdString();
            EXPECT_EQ(e.message().mid(kLost.size()),
                u"terminating connection due to administrator command"_s);
        }
        EXPECT_TRUE(conn->ConnectionLost());
        if (typed) {
            EXPECT_EQ(rows->State(), dsInsert) << "the typed row stays in edit";
            EXPECT_EQ(rows->FieldByName(u"name"_s)->AsString(), u"пять"_s);
        }
        c.act(*this);
        EXPECT_FALSE(conn->ConnectionLost());
        EXPECT_EQ(rows->State(), dsBrowse);
        EXPECT_EQ(names(), c.names) << "the lost insert of 9 is nowhere";
    }

    conn->StartTransaction();
    exec(u"insert into %1 values (9, 'девять')"_s.arg(table));
    terminate();
    conn->Rollback();
    EXPECT_FALSE(conn->ConnectionLost());
    EXPECT_NE(backend(), terminated);
    EXPECT_EQ(names(), "один");
}

// A list the new connection cannot read again after a loss with a transaction open (its table
// went meanwhile) keeps its rows, and the user is told, after the action that connected, that
// they may show the lost work.
TEST_F(DbReconnect, aListThatCannotBeReadAgainAfterALossIsTold)
{
    QStringList told;
    setReadAgainFailureHandler([&told](const Exception &e) { told.append(e.message()); });
    const std::unique_ptr<void, void (*)(void *)> uninstall(
        &told, [](void *) { setReadAgainFailureHandler({}); });
    conn->StartTransaction();
    exec(u"insert into %1 values (9, 'девять')"_s.arg(table));
    rows->Refresh();
    ASSERT_EQ(rows->RecordCount(), 2);
    terminate();
    other.query("drop table " + table.toStdString());
    EXPECT_THROW(value(u"select 1"_s), ESqlError);
    EXPECT_EQ(value(u"select 1"_s), u"1"_s);
    EXPECT_TRUE(told.isEmpty()) << "nothing within the action that connected";
    // The queued read again, then its queued notice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    ASSERT_EQ(told.size(), 1);
    const QString notice = u"Соединение с сервером восстановлено, но список не удалось прочитать "
                           "заново: он может показывать изменения, которые не были сохранены. "
                           "Обновите список.\n"_s;
    EXPECT_TRUE(told.front().startsWith(notice)) << told.front().toStdString();
    EXPECT_TRUE(told.front().contains(table)) << "with the server's reason";
    EXPECT_EQ(rows->RecordCount(), 2) << "the rows stay as they were";
}

// A statement whose connection went while it ran may have run: it is never sent again. The
// sequence counts the runs (nextval is not undone); the backend ends itself inside it.
TEST_F(DbReconnect, aStatementTheLossInterruptedIsNotSentAgain)
{
    const QString sequence = table + u"_runs"_s;
    exec(u"create sequence "_s + sequence);
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "statement");
        TZQuery *q = query(
            u"select nextval('%1'), pg_terminate_backend(pg_backend_pid())"_s.arg(sequence));
        try {
            if (open)
                q->Open();
            else
                q->ExecSQL();
            ADD_FAILURE() << "the statement came back";
        } catch (const ESqlError &e) {
            EXPECT_TRUE(e.message().startsWith(kLost)) << e.message().toStdString();
        }
        q->Free();
        EXPECT_EQ(other.query("select last_value as v from " + sequence.toStdString()).text(0, "v"),
            open ? "2" : "1");
        EXPECT_EQ(value(u"select 'again'"_s), u"again"_s) << "the next action connects";
    }
    exec(u"drop sequence "_s + sequence);
}

// What the session set-up makes (the login's settings) is there again on the new connection;
// a set-up that fails leaves the connection lost, and the next action tries again.
TEST_F(DbReconnect, theSessionSetUpIsMadeAgainOnTheNewConnection)
{
    int runs = 0;
    bool refuse = false;
    const QString path = table.section(u'_', 0, 0) + u"_schema, public"_s;
    conn->setSessionSetup([&](TZAbstractConnection &) {
        ++runs;
        exec(u"select set_config('kiv.program_user', '7', false)"_s);
        exec(u"set search_path to "_s + path);
        if (refuse)
            throw EDatabaseError(u"проверка не прошла"_s);
    });
    const QString settings
        = u"select coalesce(current_setting('kiv.program_user', true), '') || '|' || "
          u"current_setting('search_path')"_s;
    EXPECT_EQ(value(settings), u"|\"$user\", public"_s) << "set up only by later connects";

    refuse = true;
    terminate();
    try {
        value(settings);
        ADD_FAILURE() << "a refused set-up was taken";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), u"проверка не прошла"_s);
    }
    EXPECT_TRUE(conn->ConnectionLost());
    EXPECT_EQ(runs, 1);

    refuse = false;
    EXPECT_EQ(value(settings), u"7|"_s + path);
    EXPECT_EQ(runs, 2);
    terminate();
    rows->Refresh();
    EXPECT_EQ(value(settings), u"7|"_s + path);
    EXPECT_EQ(runs, 3);
}

// What the program itself makes of a session (the connect's options, the isolation level, the
// connection's statement limit set after the connect) is the same on the new connection. A
// script's own SET is the script's: the new session has the server's value.
TEST_F(DbReconnect, theProgramsSessionSettingsAreTheSameOnTheNewConnection)
{
    conn->Disconnect();
    conn->SetTransactIsolationLevel(tiSerializable);
    conn->Connect();
    conn->setStatementTimeout(7);
    struct Setting
    {
        const char *name;
        QString value; // what the program makes of it
    };
    const Setting settings[] = {
        {"DateStyle", u"ISO, MDY"_s},
        {"standard_conforming_strings", u"on"_s},
        {"bytea_output", u"hex"_s},
        {"lc_monetary", u"C"_s},
        {"extra_float_digits", u"3"_s},
        {"client_encoding", u"UTF8"_s},
        {"lock_timeout", u"15s"_s},
        {"statement_timeout", u"7s"_s},
        {"default_transaction_isolation", u"serializable"_s},
    };
    auto seen = [&](const Setting &setting) {
        return value(u"select current_setting('%1')"_s.arg(QString::fromLatin1(setting.name)));
    };
    const QString serverZone = value(u"select current_setting('TimeZone')"_s);
    const QString scriptZone = serverZone == u"Asia/Tokyo"_s ? u"UTC"_s : u"Asia/Tokyo"_s;
    exec(u"set TimeZone = '%1'"_s.arg(scriptZone));
    for (const Setting &setting : settings)
        EXPECT_EQ(seen(setting), setting.value) << setting.name << " at the first connect";

    terminate();
    EXPECT_EQ(value(u"select current_setting('TimeZone')"_s), serverZone)
        << "a script's SET is not carried";
    EXPECT_NE(backend(), terminated);
    for (const Setting &setting : settings)
        EXPECT_EQ(seen(setting), setting.value) << setting.name << " after the reconnect";
}

} // namespace reconnect_db_test
} // namespace kiv
