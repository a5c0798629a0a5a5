// A read that waits on a row another session holds is broken from the wait window: by Esc, by
// its button or by closing it. The read ends with the program's message and the list reads
// again once the row is free. Nothing here waits on the clock: the break comes once the server
// shows the read waiting for the lock.
#include "data/pgconnection.h"
#include "foundation/forms/sqlwaitwindow.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "platform/db/tfield.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "support/pgsession.h"
#include "support/testenv.h"
#include "support/waitwatcherscope.h"
#include "waitwindowuser.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

TEST(DbSqlWaitWindow, aReadWaitingOnALockIsBrokenFromTheWindowAndReadsAgainLater)
{
    const std::string text = kivtest::pgConnectionText();
    ASSERT_FALSE(text.empty());
    const std::string table = kivtest::uniqueName("wait_rows");
    kivtest::PgSession owner(text);
    owner.query("create table " + table + " (id integer primary key, name text)");
    owner.query("insert into " + table + " values (1, 'один'), (2, 'два'), (3, 'три')");
    struct Drop
    {
        kivtest::PgSession &session;
        std::string table;
        ~Drop() { session.exec("drop table if exists " + table); }
    } drop {owner, table};

    const OwnedPtr<TComponent> home(TComponent::Create(nullptr));
    TZConnection *connection = TZConnection::Create(home.get());
    ASSERT_TRUE(datatest::connectToTestServer(connection));
    TZQuery *query = TZQuery::Create(home.get());
    query->SetName(u"Q"_s);
    query->SetConnection(connection);
    // Far beyond the case: the lock's own limit is not what ends the wait (it ends a read the
    // window could not break).
    query->SQL()->SetText(u"set lock_timeout = '1min'"_s);
    query->ExecSQL();
    query->SQL()->SetText(u"select pg_backend_pid() as pid"_s);
    query->Open();
    const std::string pid = query->FieldByName(u"pid"_s)->AsString().toStdString();
    query->Close();
    query->SQL()->SetText(
        QString::fromStdString("select id, name from " + table + " order by id for update"));

    kivtest::PgSession holder(text);
    holder.query("begin");
    holder.query("update " + table + " set name = 'занято' where id = 1");
    kivtest::PgSession probe(text);
    const auto waitsForLock = [&] {
        return probe.query("select count(*) as n from pg_locks where not granted and pid = " + pid)
                   .text(0, "n")
            != "0";
    };

    SqlWaitWindow window;
    window.setDelayMs(0);
    for (const kivtest::WaitWindowBreak &c : kivtest::waitWindowBreaks()) {
        SCOPED_TRACE(c.name);
        kivtest::WaitWindowUser watcher(window, waitsForLock, c.act);
        const kivtest::WaitWatcherScope scope(&watcher);
        QString message;
        try {
            query->Open();
            ADD_FAILURE() << "the read was not broken";
        } catch (const EAbort &) {
            ADD_FAILURE() << "the break ended the read without a word";
        } catch (const Exception &e) {
            message = e.message();
        }
        EXPECT_TRUE(watcher.shown);
        EXPECT_EQ(watcher.title, u"Ожидание ответа сервера"_s);
        EXPECT_TRUE(message.contains(QString::fromUtf16(sqlmsg::kBroken))) << qPrintable(message);
        EXPECT_EQ(window.window(), nullptr) << "the window outlived the read";
        EXPECT_EQ(watcher.ended, 1);
        EXPECT_FALSE(query->Active());
    }

    // The row free again, the same list reads on the same connection.
    holder.query("rollback");
    query->Open();
    EXPECT_EQ(query->RecordCount(), 3);
    EXPECT_EQ(query->FieldByName(u"name"_s)->AsString(), u"один"_s);
}

} // namespace
} // namespace kiv
