// A read that waits on a row another session holds is broken from the wait window: by Esc, by
// its button or by closing it. The read ends with the program's message and the list reads
// again once the row is free. The program's deferred work waits for the read's end. Nothing here
// waits on the clock: what the user does comes once the server shows the read waiting for the
// lock.
#include "data/pgconnection.h"
#include "foundation/forms/sqlwaitwindow.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/tobject.h"
#include "platform/classes/tstrings.h"
#include "platform/core/deferredwork.h"
#include "platform/core/exceptions.h"
#include "platform/db/tfield.h"
#include "platform/forms/kernel/postmessage.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "support/pgsession.h"
#include "support/testenv.h"
#include "support/waitwatcherscope.h"
#include "waitwindowuser.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// A list of three rows on a connection of the program, and a second session that holds the first
// row: the list's read "for update" waits until the holder lets go.
class DbSqlWaitWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(text.empty());
        owner.query("create table " + table + " (id integer primary key, name text)");
        owner.query("insert into " + table + " values (1, 'один'), (2, 'два'), (3, 'три')");
        connection = TZConnection::Create(home.get());
        ASSERT_TRUE(datatest::connectToTestServer(connection));
        query = TZQuery::Create(home.get());
        query->SetName(u"Q"_s);
        query->SetConnection(connection);
        // Far beyond the case: the lock's own limit is not what ends the wait (it ends a read the
        // window could not break).
        query->SQL()->SetText(u"set lock_timeout = '1min'"_s);
        query->ExecSQL();
        query->SQL()->SetText(u"select pg_backend_pid() as pid"_s);
        query->Open();
        pid = query->FieldByName(u"pid"_s)->AsString().toStdString();
        query->Close();
        query->SQL()->SetText(
            QString::fromStdString("select id, name from " + table + " order by id for update"));
        holder.query("begin");
        holder.query("update " + table + " set name = 'занято' where id = 1");
    }
    void TearDown() override
    {
        home.reset();
        holder.exec("rollback");
        owner.exec("drop table if exists " + table);
    }

    bool waitsForLock()
    {
        return probe.query("select count(*) as n from pg_locks where not granted and pid = " + pid)
                   .text(0, "n")
            != "0";
    }

    const std::string text = kivtest::pgConnectionText();
    const std::string table = kivtest::uniqueName("wait_rows");
    kivtest::PgSession owner {text};
    kivtest::PgSession holder {text};
    kivtest::PgSession probe {text};
    OwnedPtr<TComponent> home {TComponent::Create(nullptr)};
    TZConnection *connection = nullptr;
    TZQuery *query = nullptr;
    std::string pid;
};

TEST_F(DbSqlWaitWindow, aReadWaitingOnALockIsBrokenFromTheWindowAndReadsAgainLater)
{
    SqlWaitWindow window;
    window.setDelayMs(0);
    for (const kivtest::WaitWindowBreak &c : kivtest::waitWindowBreaks()) {
        SCOPED_TRACE(c.name);
        kivtest::WaitWindowUser watcher(
            window, [this] { return waitsForLock(); }, c.act);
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

// A posted message's target that does the work it is given.
class TWorkTarget final : public TObject
{
public:
    static TWorkTarget *make(std::function<void()> work)
    {
        TWorkTarget *target = constructed(new TWorkTarget);
        target->m_work = std::move(work);
        return target;
    }
    void DefaultHandler(TMessage &) override { m_work(); }

private:
    TWorkTarget() = default;
    std::function<void()> m_work;
};

// Counts the paint events of the object it watches.
struct PaintCounter final : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
    int count = 0;
};

// Deferred work of the program that comes due while a statement waits would meet the busy
// connection ("Соединение занято"): it waits for the statement's end and then runs in the order
// it was posted, each kind with its statement on the same connection.
TEST_F(DbSqlWaitWindow, deferredWorkPostedDuringTheWaitRunsAfterTheStatementInOrder)
{
    constexpr std::uint32_t kWorkMessage = 0x8123;
    TZQuery *work = TZQuery::Create(home.get());
    work->SetConnection(connection);
    work->SQL()->SetText(u"select count(*) as n from "_s + QString::fromStdString(table));
    QStringList log;
    bool waiting = false;
    const auto doWork = [&](const QString &name) {
        QString outcome;
        try {
            work->Open();
            outcome = work->FieldByName(u"n"_s)->AsString();
            work->Close();
        } catch (const Exception &e) {
            outcome = e.message();
        }
        log.append(name + (waiting ? u" during the wait: "_s : u" after: "_s) + outcome);
    };
    const OwnedPtr<TWorkTarget> target(TWorkTarget::make([&] { doWork(u"message"_s); }));

    SqlWaitWindow window;
    window.setDelayMs(0);
    bool painted = false;
    // The program posts its work, the window takes its events (and paints), the holder lets go.
    kivtest::WaitWindowUser watcher(
        window, [this] { return waitsForLock(); },
        [&](QWidget *shown) {
            postDeferredCall(qApp, [&] { doWork(u"call 1"_s); });
            PostMessage(target.get(), kWorkMessage);
            postDeferredCall(qApp, [&] { doWork(u"call 2"_s); });
            PaintCounter paints;
            shown->installEventFilter(&paints);
            shown->update();
            // The window takes its events once while the work is held; nothing breaks the wait.
            EXPECT_FALSE(window.stillWaiting());
            painted = paints.count > 0;
            shown->removeEventFilter(&paints);
            holder.query("rollback");
        });
    {
        const kivtest::WaitWatcherScope scope(&watcher);
        waiting = true;
        query->Open();
        waiting = false;
    }
    EXPECT_EQ(watcher.ended, 1);
    EXPECT_TRUE(painted) << "the window did not paint while the work was held";
    EXPECT_EQ(query->RecordCount(), 3);
    EXPECT_TRUE(IsMessagePending(target.get(), kWorkMessage)) << "the held message is pending";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(
        log.join(u" | "_s).toStdString(), "call 1 after: 3 | message after: 3 | call 2 after: 3");
    EXPECT_FALSE(IsMessagePending(target.get(), kWorkMessage));
}

} // namespace
} // namespace kiv
