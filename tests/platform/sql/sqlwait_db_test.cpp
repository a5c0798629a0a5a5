#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "platform/sql/esqlerror.h"
#include "platform/sql/pgdriver.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "sqltesting.h"
#include "support/silentserver.h"
#include "support/testenv.h"

#include <QFile>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Nothing the SQL layer does may wait on a server for good: connecting, a statement that runs
// too long, a cancel from elsewhere and a server that stops answering all end in a clear error,
// and the connection is ready afterwards where the server still answers. A case that would hang
// is ended by a watchdog instead; no case measures time.

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Processes of the server stopped with SIGSTOP. Every one is continued when the guard ends, also
// when a case fails, so that no failure leaves the server stopped for the tests that follow.
class StoppedServer
{
public:
    ~StoppedServer() { resume(); }

    void stop(pid_t pid)
    {
        ASSERT_GT(pid, 0);
        adopt(pid);
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    }
    // A process that another one (a child process of the test) may stop.
    void adopt(pid_t pid)
    {
        const std::lock_guard lock(m_mutex);
        m_pids.push_back(pid);
    }
    void resume()
    {
        const std::lock_guard lock(m_mutex);
        for (const pid_t pid : m_pids)
            ::kill(pid, SIGCONT);
        m_pids.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<pid_t> m_pids;
};

TEST(DbConnectTimeout, aServerThatNeverSpeaksEndsTheConnectInTime)
{
    kivtest::SilentServer server;
    for (const char *protocol : {"postgresql-8", "mssql"}) {
        SCOPED_TRACE(protocol);
        const std::unique_ptr<SqlDriver> driver = createSqlDriver(QString::fromLatin1(protocol));
        SqlConnectParams params;
        params.hostName = u"127.0.0.1"_s;
        params.port = server.port();
        params.database = u"kiv"_s;
        params.user = u"kiv"_s;
        params.password = u"secret-4711"_s;
        params.connectTimeout = 2;
        const kivtest::Watchdog watchdog;
        try {
            driver->connect(params);
            ADD_FAILURE() << "a silent server was taken for a connection";
        } catch (const EDatabaseError &e) {
            EXPECT_FALSE(e.message().contains(params.password));
        }
        // The client reached the server and gave up on its silence, not on anything before.
        EXPECT_GE(server.takeArrived(), 1);
        EXPECT_FALSE(driver->isConnected());
    }
}

// A connected driver on the private server. Server processes a case stops are continued at its
// end, and a case that hangs is ended by the watchdog, which continues them first.
class DbPgWait : public testing::Test
{
protected:
    void SetUp() override
    {
        driver = connected();
        ASSERT_TRUE(driver);
    }

    static std::unique_ptr<SqlDriver> connected(int statementTimeout = 0)
    {
        const std::string text = kivtest::pgConnectionText();
        if (text.empty())
            return nullptr;
        SqlConnectParams params = pgParamsOf(text);
        params.statementTimeout = statementTimeout;
        std::unique_ptr<SqlDriver> connection = createPgDriver();
        connection->connect(params);
        return connection;
    }

    static QString value(SqlDriver &on, const QString &sql)
    {
        CollectingSink sink;
        on.open({sql, {}}, sink);
        return sink.rows.size() == 1 ? sink.rows[0][0].toString() : u"<no row>"_s;
    }
    QString value(const QString &sql) { return value(*driver, sql); }

    // The next statement works: the connection came through.
    void expectReady() { EXPECT_EQ(value(u"select 1"_s), u"1"_s); }

    static pid_t backendOf(SqlDriver &on)
    {
        return value(on, u"select pg_backend_pid()"_s).toInt();
    }

    // The first line of postmaster.pid in the cluster's data folder.
    pid_t postmasterPid()
    {
        QFile file(value(u"show data_directory"_s) + u"/postmaster.pid"_s);
        return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toInt() : 0;
    }

    // A second connection, to watch the first one's backend; made before any server process is
    // stopped.
    SqlDriver &observer()
    {
        if (!m_observer)
            m_observer = connected();
        return *m_observer;
    }

    // Returns once the server's activity view shows `backend` running a statement.
    void awaitActive(pid_t backend)
    {
        const QString sql = u"select state from pg_stat_activity where pid = %1"_s.arg(backend);
        while (value(observer(), sql) != u"active"_s) { }
    }

    // A user's cancel from another thread while pg_sleep runs and the postmaster is stopped: its
    // port still takes connections, so the cancel request waits for an answer that does not
    // come. The cancel returns, the statement ends with the clear error, its connection closed.
    void cancelWhileThePostmasterIsStopped()
    {
        const pid_t backend = backendOf(*driver);
        observer();
        stopped.stop(postmasterPid());
        std::future<bool> cancelled = std::async(std::launch::async, [&] {
            awaitActive(backend);
            return driver->cancel();
        });
        try {
            value(u"select pg_sleep(8)"_s);
            ADD_FAILURE() << "the statement ran to its end";
        } catch (const EAbort &e) {
            EXPECT_EQ(e.message(), kCancelledConnectionClosed);
        }
        EXPECT_TRUE(cancelled.get());
        EXPECT_FALSE(driver->isConnected());
    }

    static void awaitThreadsEnded(const kivtest::ThreadWatch &threads)
    {
        while (threads.added() > 0)
            std::this_thread::yield();
    }

    // The time limit's message where the server did not answer the cancel either.
    static QString serverSilent(int seconds)
    {
        return u"Время выполнения запроса (%1 с) истекло, и сервер не ответил на отмену; "
               "соединение с ним закрыто"_s.arg(seconds);
    }

    static inline const QString kCancelledConnectionClosed
        = u"Запрос к базе данных отменён пользователем; сервер не ответил, соединение с ним "
          "закрыто"_s;

    StoppedServer stopped;
    std::unique_ptr<SqlDriver> driver;

private:
    std::unique_ptr<SqlDriver> m_observer;
    const kivtest::Watchdog m_watchdog {[this] { stopped.resume(); }};
};

// Rows stream from the first moment: a set-returning function in the select list is not
// gathered whole before the first row, as one in FROM would be.
const QString kLongFetch = u"select generate_series(1, 50000000) as i, repeat('x', 100)"_s;

struct LimitCase
{
    const char *name;
    int connectionLimit;
    int statementLimit; // SqlStatement::timeout
    double sleep; // seconds pg_sleep runs
    int expectedLimit; // 0: the statement completes
};

const LimitCase kLimitCases[] = {
    {"the connection's limit", 1, SqlStatement::kConnectionTimeout, 5, 1},
    {"a statement's own limit", 0, 1, 5, 1},
    {"a statement's own limit below the connection's", 30, 1, 5, 1},
    {"a statement without a limit on a limited connection", 1, 0, 1.5, 0},
    {"a statement within its limit", 0, 3, 0.2, 0},
};

TEST_F(DbPgWait, aStatementEndsAtItsTimeLimitAndTheConnectionStaysUsable)
{
    for (const LimitCase &c : kLimitCases) {
        SCOPED_TRACE(c.name);
        driver->setStatementTimeout(c.connectionLimit);
        SqlStatement sleep {u"select pg_sleep(%1)"_s.arg(c.sleep), {}};
        sleep.timeout = c.statementLimit;
        CollectingSink sink;
        if (c.expectedLimit == 0) {
            EXPECT_NO_THROW(driver->open(sleep, sink));
            EXPECT_EQ(sink.rows.size(), 1u);
        } else {
            // The server's own timeout (57014) with the limit in the message: the statement
            // ended at the limit, not at its end.
            try {
                driver->open(sleep, sink);
                ADD_FAILURE() << "the statement ran past its limit";
            } catch (const ESqlTimeout &e) {
                EXPECT_EQ(e.message(),
                    u"Время выполнения запроса истекло: сервер не выполнил его за %1 с"_s.arg(
                        c.expectedLimit));
                EXPECT_EQ(e.nativeCode(), u"57014"_s);
                EXPECT_EQ(e.statement(), sleep.text);
            }
        }
        expectReady();
        // The server's own setting is the connection's again.
        EXPECT_EQ(value(u"select current_setting('statement_timeout')"_s),
            c.connectionLimit ? u"%1s"_s.arg(c.connectionLimit) : u"0"_s);
    }
}

TEST_F(DbPgWait, aTimedOutStatementInATransactionLeavesTheEarlierWork)
{
    const QString t = QString::fromStdString(kivtest::uniqueName("kiv_wait"));
    driver->execute({u"create table %1 (id int)"_s.arg(t), {}});
    driver->startTransaction();
    driver->execute({u"insert into %1 values (1)"_s.arg(t), {}});
    SqlStatement sleep {u"select pg_sleep(5)"_s, {}};
    sleep.timeout = 1;
    CollectingSink sink;
    EXPECT_THROW(driver->open(sleep, sink), ESqlTimeout);
    driver->commit();
    EXPECT_EQ(value(u"select count(*) from %1"_s.arg(t)), u"1"_s);
    EXPECT_EQ(value(u"select current_setting('statement_timeout')"_s), u"0"_s);
    driver->execute({u"drop table %1"_s.arg(t), {}});
}

struct CancelCase
{
    const char *name;
    QString sql;
    enum class From { OtherThread, RowHandler } from;
    std::int64_t atRow = 1; // past the first few thousand, the driver's own thread reads
};

TEST_F(DbPgWait, aCancelStopsTheStatementAndTheConnectionStaysUsable)
{
    const CancelCase cases[] = {
        {"pg_sleep, from another thread", u"select pg_sleep(30)"_s, CancelCase::From::OtherThread},
        {"a long fetch, from another thread", kLongFetch, CancelCase::From::OtherThread},
        {"a long fetch, from the row handler", kLongFetch, CancelCase::From::RowHandler},
        {"a long fetch past its first rows, from another thread", kLongFetch,
            CancelCase::From::OtherThread, 10000},
        {"a long fetch past its first rows, from the row handler", kLongFetch,
            CancelCase::From::RowHandler, 10000},
    };
    const pid_t backend = backendOf(*driver);
    observer();
    for (const CancelCase &c : cases) {
        SCOPED_TRACE(c.name);
        const kivtest::ThreadWatch threads;
        const bool fromHandler = c.from == CancelCase::From::RowHandler;
        RowStepSink sink(c.atRow, [&] {
            if (fromHandler) {
                EXPECT_TRUE(driver->cancel());
            }
        });
        // The cancel comes once the statement runs on the server: at a row, or once the
        // server shows it active.
        std::future<bool> cancelled = std::async(std::launch::async, [&] {
            if (fromHandler)
                return true;
            if (c.sql == kLongFetch)
                sink.reached.get_future().wait();
            else
                awaitActive(backend);
            return driver->cancel();
        });
        try {
            driver->open({c.sql, {}}, sink);
            ADD_FAILURE() << "the statement ran to its end";
        } catch (const EAbort &e) {
            EXPECT_EQ(e.message(), u"Запрос к базе данных отменён пользователем"_s);
        }
        EXPECT_TRUE(cancelled.get());
        // Released, the future joins its thread, which may still be ending after get(): only
        // then are the threads counted.
        cancelled = {};
        // The row count shows that the fetch stopped.
        EXPECT_LT(sink.count, 50000000);
        if (c.sql == kLongFetch) {
            EXPECT_GE(sink.count, c.atRow);
        }
        EXPECT_EQ(threads.addedSettled(), 0);
        expectReady();
    }
    EXPECT_FALSE(driver->cancel()); // nothing runs
}

// The backend stops at the first row, or past the first rows where the driver's own thread reads.
// On a loaded machine the server may reach the limit before the rows do, and then it ends the
// statement with its own timeout: that try is given again with a longer limit.
TEST_F(DbPgWait, aFrozenBackendEndsTheFetchWithinTheLimit)
{
    for (const std::int64_t atRow : {1, 10000}) {
        SCOPED_TRACE(atRow);
        bool frozenInTime = false;
        for (int limit = 1; limit <= 16 && !frozenInTime; limit *= 2) {
            SCOPED_TRACE(limit);
            const kivtest::ThreadWatch threads;
            driver->connect(pgParamsOf(kivtest::pgConnectionText()));
            const pid_t backend = backendOf(*driver);
            driver->setStatementTimeout(limit);
            RowStepSink sink(atRow, [&] { stopped.stop(backend); });
            try {
                driver->open({kLongFetch, {}}, sink);
                ADD_FAILURE() << "the fetch from a stopped backend ended well";
                return;
            } catch (const ESqlTimeout &e) {
                frozenInTime
                    = e.message() != QString::fromUtf16(sqlmsg::kStatementTimeout).arg(limit);
                if (frozenInTime) {
                    EXPECT_EQ(e.message(), serverSilent(limit));
                    EXPECT_FALSE(driver->isConnected());
                    EXPECT_THROW(expectReady(), EDatabaseError);
                }
            }
            stopped.resume();
            driver->disconnect();
            EXPECT_EQ(threads.addedSettled(), 0);
        }
        EXPECT_TRUE(frozenInTime) << "the server always ended the statement before the stop";
    }
}

TEST_F(DbPgWait, aCancelOfAFrozenBackendClosesTheConnection)
{
    stopped.stop(backendOf(*driver));
    // Whenever the cancel comes while the statement runs, a stopped backend cannot answer it.
    std::future<void> cancelled = std::async(std::launch::async, [&] {
        while (!driver->cancel())
            std::this_thread::yield();
    });
    try {
        value(u"select 1"_s);
        ADD_FAILURE() << "a stopped backend answered";
    } catch (const EAbort &e) {
        EXPECT_EQ(e.message(), kCancelledConnectionClosed);
    }
    cancelled.get();
    EXPECT_FALSE(driver->isConnected());
}

TEST_F(DbPgWait, aCancelReturnsWhileThePostmasterDoesNotAnswer)
{
    const kivtest::ThreadWatch threads;
    cancelWhileThePostmasterIsStopped();
    stopped.resume();
    // The request's thread ends by itself once the server takes the request.
    awaitThreadsEnded(threads);
    EXPECT_EQ(value(*connected(), u"select 1"_s), u"1"_s);
}

TEST_F(DbPgWait, aTimeLimitEndsTheStatementWhileBackendAndPostmasterDoNotAnswer)
{
    const kivtest::ThreadWatch threads;
    std::unique_ptr<SqlDriver> limited = connected(2);
    stopped.stop(backendOf(*limited));
    stopped.stop(postmasterPid());
    try {
        value(*limited, u"select pg_sleep(30)"_s);
        ADD_FAILURE() << "a stopped backend answered";
    } catch (const ESqlTimeout &e) {
        EXPECT_EQ(e.message(), serverSilent(2));
    }
    EXPECT_FALSE(limited->isConnected());
    // The driver and its cancel handle go while the request still waits on the postmaster;
    // the request's thread, once answered, touches only what it owns.
    limited.reset();
    stopped.resume();
    awaitThreadsEnded(threads);
    EXPECT_EQ(value(*connected(), u"select 1"_s), u"1"_s);
}

// A statement with a limit of its own on a connection without one first sets the server's
// timeout: that step is bounded by the statement's limit too.
TEST_F(DbPgWait, aStatementsOwnLimitBoundsTheStepThatSetsIt)
{
    const kivtest::ThreadWatch threads;
    std::unique_ptr<SqlDriver> unlimited = connected();
    stopped.stop(backendOf(*unlimited));
    stopped.stop(postmasterPid());
    SqlStatement sleep {u"select pg_sleep(30)"_s, {}};
    sleep.timeout = 2;
    CollectingSink sink;
    try {
        unlimited->open(sleep, sink);
        ADD_FAILURE() << "a stopped backend answered";
    } catch (const ESqlTimeout &e) {
        EXPECT_EQ(e.message(), serverSilent(2));
    }
    EXPECT_FALSE(unlimited->isConnected());
    unlimited.reset();
    stopped.resume();
    awaitThreadsEnded(threads);
    EXPECT_EQ(value(*connected(), u"select 1"_s), u"1"_s);
}

// The program may end while a cancel request still waits on a server that does not answer: the
// request's thread holds only what it owns, so the end reports no leak and no fault.
TEST_F(DbPgWait, theProgramEndsCleanlyWhileACancelRequestStillWaits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process stops the postmaster; the guard here continues it.
    stopped.adopt(postmasterPid());
    EXPECT_EXIT(
        {
            cancelWhileThePostmasterIsStopped();
            driver.reset();
            std::exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

// The limits that data sets set reach their statements, the connection's reach the rest.
TEST(DbZQueryWait, dataSetsAndConnectionsCarryTheirTimeLimits)
{
    const std::string text = kivtest::pgConnectionText();
    ASSERT_FALSE(text.empty());
    const SqlConnectParams params = pgParamsOf(text);
    const OwnedPtr<TComponent> owner(TComponent::Create(nullptr));
    TZConnection *conn = TZConnection::Create(owner.get());
    conn->SetHostName(params.hostName);
    conn->SetPort(params.port);
    conn->SetDatabase(params.database);
    conn->SetUser(params.user);
    conn->SetPassword(params.password);
    conn->setStatementTimeout(1);
    conn->Connect();
    TZQuery *q = TZQuery::Create(owner.get());
    q->SetName(u"Q"_s);
    q->SetConnection(conn);
    q->SQL()->SetText(u"select pg_sleep(1.5) as slept"_s);
    try {
        q->Open();
        ADD_FAILURE() << "the connection's limit did not hold";
    } catch (const ESqlTimeout &e) {
        EXPECT_EQ(
            e.message(), u"Q: Время выполнения запроса истекло: сервер не выполнил его за 1 с"_s);
    }
    q->setStatementTimeout(0);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
    q->Close();
    conn->setStatementTimeout(0);
    q->setStatementTimeout(1);
    EXPECT_THROW(q->Open(), ESqlTimeout);
    q->setStatementTimeout(SqlStatement::kConnectionTimeout);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
}

} // namespace
} // namespace kiv
