/*
 * Exercises the parts of the SQL Server driver that can be checked without a server: routing
 * messages to inboxes, building one error from a batch's messages, composing the session setup
 * text, noticing that a socket's peer has gone, and scanning batch text for words that touch
 * transactions. The table tests run each row through one free function and name the failing row
 * with SCOPED_TRACE. Only the refused connect goes through a driver object, aimed at a loopback
 * port so that it fails at once. The socket test uses a real TCP pair, because its answer depends
 * on what the kernel holds for the client's end.
 */
#include "platform/sql/esqlerror.h"
#include "platform/sql/sqldriver.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/tdsdriver.h"
#include "platform/sql/tdsmessagerouter.h"
#include "sqltesting.h"
#include "support/testenv.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Leaves source at its default, which the tests below rely on to count as the server's: severity
// 10 is then no error.
SqlServerMessage serverMessage(int number, int severity, const QString &text)
{
    SqlServerMessage m;
    m.number = number;
    m.severity = severity;
    m.text = text;
    return m;
}

TEST(TdsMessageRouter, messagesReachTheInboxOfTheirProcess)
{
    // The router is shared by the whole process and writes into inboxes that live on this stack,
    // so both processes must be detached and the connect inbox cleared before the test returns.
    TdsMessageRouter &router = TdsMessageRouter::instance();
    // Only the addresses of these two matter: they are the keys by which the router finds an
    // inbox.
    int first = 0;
    int second = 0;
    TdsMessageRouter::Inbox firstInbox;
    TdsMessageRouter::Inbox secondInbox;
    TdsMessageRouter::Inbox connecting;
    router.attach(&first, &firstInbox);
    router.attach(&second, &secondInbox);
    router.route(&first, serverMessage(5701, 10, u"Changed database context to 'kiv'."_s));
    router.route(&second, serverMessage(1222, 16, u"Lock request time out period exceeded."_s));
    router.route(&first, serverMessage(2627, 14, u"Violation of PRIMARY KEY constraint"_s));
    // While a connect inbox is set, it takes messages that belong to no attached process: first
    // one with a null process, then one with an address that was never attached.
    router.setConnectInbox(&connecting);
    router.route(nullptr, serverMessage(18456, 14, u"Login failed for user 'kiv'."_s));
    router.route(&connecting, serverMessage(20009, 9, u"Unable to connect"_s));
    router.setConnectInbox(nullptr);
    router.detach(&first);
    // First is detached and no connect inbox is set, so this message has nowhere to go; the size
    // of 2 checked below shows that it was dropped.
    router.route(&first, serverMessage(1, 16, u"after detach"_s));
    router.detach(&second);

    // The sizes are asserted, not expected, because the indexing that follows would run past the
    // end of a shorter inbox.
    ASSERT_EQ(firstInbox.size(), 2u);
    EXPECT_EQ(firstInbox[0].number, 5701);
    EXPECT_FALSE(firstInbox[0].isError());
    EXPECT_EQ(firstInbox[1].number, 2627);
    EXPECT_TRUE(firstInbox[1].isError());
    ASSERT_EQ(secondInbox.size(), 1u);
    EXPECT_EQ(secondInbox[0].text, u"Lock request time out period exceeded."_s);
    ASSERT_EQ(connecting.size(), 2u);
    EXPECT_EQ(connecting[0].number, 18456);
    EXPECT_EQ(connecting[1].number, 20009);
}

// The limit lies between 10 and 11 for a server message, while a client library message is an
// error even at severity 1.
TEST(TdsMessageRouter, clientLibraryMessagesAreErrorsServerOnesAboveSeverityTen)
{
    SqlServerMessage m = serverMessage(5701, 10, u"info"_s);
    EXPECT_FALSE(m.isError());
    m.severity = 11;
    EXPECT_TRUE(m.isError());
    m.severity = 1;
    m.source = SqlServerMessage::Source::Client;
    EXPECT_TRUE(m.isError());
}

TEST(TdsDriver, aRefusedConnectRaisesTheClientLibraryTextWithoutThePassword)
{
    const std::unique_ptr<SqlDriver> driver = createSqlDriver(u"mssql"_s);
    ASSERT_EQ(driver->dialect(), SqlDialect::SqlServer);
    SqlConnectParams params;
    params.hostName = u"127.0.0.1"_s;
    params.port = 1; // nothing listens there
    params.user = u"kiv"_s;
    params.password = u"Pw-4711-секрет"_s;
    // The location is told once a process: one of its own, so that a repeated run is told too.
    params.libraryLocation
        = QString::fromStdString("/opt/evil/" + kivtest::uniqueName("refused") + "/libsybdb.so");
    // Created before the first connect and kept to the end, so the lines of both attempts are
    // counted together.
    const LogCapture log;
    try {
        driver->connect(params);
        FAIL() << "connected to a closed port";
    } catch (const ESqlError &e) {
        EXPECT_FALSE(e.message().contains(params.password));
        // what() gives bytes; they are decoded as UTF-8 first because the password holds letters
        // outside ASCII.
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(params.password));
        // Only the first line is compared, so further lines may follow it without failing the
        // test.
        EXPECT_EQ(e.message().section(u'\n', 0, 0),
            u"Unable to connect: Adaptive Server is unavailable or does not exist (127.0.0.1) "
            "(Connection refused)"_s);
        // Stops the test here if there are no messages, since front() on an empty list is
        // undefined.
        ASSERT_FALSE(e.messages().empty());
        EXPECT_EQ(e.messages().front().source, SqlServerMessage::Source::Client);
        EXPECT_EQ(e.nativeNumber(), e.messages().front().number);
    }
    EXPECT_FALSE(driver->isConnected());
    // Without this check the loop below would pass on an empty log and prove nothing about the
    // password.
    EXPECT_FALSE(log.lines().isEmpty());
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(params.password)) << line.toStdString();
    EXPECT_EQ(log.lines().filter(params.libraryLocation).size(), 1);
    // The second attempt fails like the first but adds no line about the library location, so the
    // count stays at 1.
    EXPECT_THROW(driver->connect(params), ESqlError);
    EXPECT_EQ(log.lines().filter(params.libraryLocation).size(), 1) << "told once";
}

TEST(TdsDriver, aSessionWaitsForLocksAsLongAsAPostgreSqlOne)
{
    // Seconds become milliseconds, so 15 gives 15000. Zero and negative limits both become -1,
    // which SQL Server takes as waiting without limit. 3000000 seconds would be 3000000000 ms,
    // above 2147483647, so the value is capped there. An isolation level other than tiNone adds a
    // second statement to the same batch.
    const QList<std::tuple<int, TZTransactIsolationLevel, QString>> rows {
        {15, tiNone, u"SET LOCK_TIMEOUT 15000"_s},
        {0, tiNone, u"SET LOCK_TIMEOUT -1"_s},
        {-3, tiNone, u"SET LOCK_TIMEOUT -1"_s},
        {1, tiReadCommitted,
            u"SET LOCK_TIMEOUT 1000; SET TRANSACTION ISOLATION LEVEL READ COMMITTED"_s},
        {2, tiSerializable,
            u"SET LOCK_TIMEOUT 2000; SET TRANSACTION ISOLATION LEVEL SERIALIZABLE"_s},
        // Beyond the server's int the longest wait it takes.
        {3000000, tiNone, u"SET LOCK_TIMEOUT 2147483647"_s},
    };
    for (const auto &[seconds, isolation, sql] : rows) {
        SCOPED_TRACE(seconds);
        SqlConnectParams params;
        params.lockTimeout = seconds;
        params.isolationLevel = isolation;
        EXPECT_EQ(tdsSessionSetup(params), sql);
    }
    // The default is the one PostgreSQL sessions get.
    EXPECT_EQ(tdsSessionSetup(SqlConnectParams {}), u"SET LOCK_TIMEOUT 15000"_s);
}

// Informational messages are left out of the text, and client errors too once the server has
// reported one; the remaining texts are joined by line breaks. In "serverBeforeClient" 20018 comes
// first, yet the number is 2627 and the text holds only the two server messages. The lock lead is
// added only when the first error that counts is the server's 1222, so "lockNotFirst" goes without
// it.
TEST(TdsDriver, aBatchErrorCarriesTheFirstErrorsNumberAndLeadsALockTimeOut)
{
    using Source = SqlServerMessage::Source;
    auto message = [](int number, int severity, const QString &text, Source source) {
        SqlServerMessage m = serverMessage(number, severity, text);
        m.source = source;
        return m;
    };
    const QString lock = u"Lock request time out period exceeded."_s;
    const QString lockLead = QString::fromUtf16(sqlmsg::kLockTimeout);
    // A number of 0 means that no message in the row was an error; the text is then the general
    // client library failure.
    struct Row
    {
        const char *name;
        std::vector<SqlServerMessage> messages;
        int number;
        QString text;
    };
    const QList<Row> rows {
        {"lock", {message(1222, 16, lock, Source::Server)}, 1222, lockLead + u'\n' + lock},
        {"lockAfterInformation",
            {message(5701, 10, u"context"_s, Source::Server),
                message(1222, 16, lock, Source::Server),
                message(3621, 0, u"The statement has been terminated."_s, Source::Server)},
            1222, lockLead + u'\n' + lock},
        {"serverBeforeClient",
            {message(20018, 16, u"General SQL Server error"_s, Source::Client),
                message(2627, 14, u"Violation of PRIMARY KEY"_s, Source::Server),
                message(3621, 16, u"The statement has been terminated."_s, Source::Server)},
            2627, u"Violation of PRIMARY KEY\nThe statement has been terminated."_s},
        // A lock time-out's number only counts from the server.
        {"clientNumber1222", {message(1222, 9, u"client"_s, Source::Client)}, 1222, u"client"_s},
        {"lockNotFirst",
            {message(2627, 14, u"Violation"_s, Source::Server),
                message(1222, 16, lock, Source::Server)},
            2627, u"Violation\n"_s + lock},
        {"nothingSaid", {message(5701, 10, u"context"_s, Source::Server)}, 0,
            QString::fromUtf16(sqlmsg::kClientLibraryFailed)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const ESqlError error = tdsBatchError(row.messages, u"UPDATE t SET a = 1"_s);
        EXPECT_EQ(error.message(), row.text);
        EXPECT_EQ(error.nativeNumber(), row.number);
        // Without a number the code is an empty string, not "0".
        EXPECT_EQ(error.nativeCode(), row.number ? QString::number(row.number) : QString());
        EXPECT_EQ(error.statement(), u"UPDATE t SET a = 1"_s);
        // The error keeps the full list of messages, including those left out of its text.
        EXPECT_EQ(error.messages().size(), row.messages.size());
    }
}

// Two ends of a TCP connection on the loopback, as the driver's socket and the server's.
struct TcpPair
{
    // Runs in one thread without blocking for good: the listen backlog completes the connect
    // before accept is called. Checks here use EXPECT because ASSERT returns from the function,
    // which a constructor does not allow.
    TcpPair()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the kernel picks a free one; getsockname then writes the
        // chosen port back into the same address for connect to use.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), length), 0);
        EXPECT_EQ(::listen(listener, 1), 0);
        EXPECT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr *>(&address), length), 0);
        server = ::accept(listener, nullptr, nullptr);
        ::close(listener);
    }
    ~TcpPair()
    {
        // An end that was already closed is -1 and is skipped, so no descriptor is closed twice.
        for (int fd : {client, server})
            if (fd >= 0)
                ::close(fd);
    }
    // A copy would own the same two descriptors and close them a second time.
    TcpPair(const TcpPair &) = delete;
    TcpPair &operator=(const TcpPair &) = delete;

    void closeServer(bool reset)
    {
        if (reset) {
            // Lingering switched on with a time of 0 makes close send a reset instead of the
            // orderly end of the stream.
            const linger abortive {1, 0};
            ::setsockopt(server, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        }
        ::close(server);
        // Tells the destructor that this end is gone; its number may already belong to another
        // descriptor.
        server = -1;
    }
    // Blocks until the client's kernel has the server's end (or its bytes): no clock involved.
    void awaitAtClient() const
    {
        // POLLIN also fires at the end of the stream, and poll reports errors and hang-ups
        // unasked, so bytes, a close and a reset all wake it.
        pollfd fd {client, POLLIN, 0};
        ASSERT_EQ(::poll(&fd, 1, -1), 1);
    }

    int client = -1;
    int server = -1;
};

TEST(TdsDriver, anIdleConnectionsEndIsSeenOnItsSocketWithoutReadingOrWaiting)
{
    enum class Server { Idle, Sends, Closes, SendsAndCloses, Resets };
    // Unread bytes alone are no end, but they must not hide one: "sendsAndCloses" leaves a byte
    // queued ahead of the close and still counts as ended.
    const QList<std::tuple<const char *, Server, bool>> rows {
        {"idle", Server::Idle, false},
        {"sendsSomething", Server::Sends, false},
        {"closes", Server::Closes, true},
        {"sendsAndCloses", Server::SendsAndCloses, true},
        {"resets", Server::Resets, true},
    };
    for (const auto &[name, server, ended] : rows) {
        SCOPED_TRACE(name);
        TcpPair pair;
        ASSERT_GE(pair.server, 0);
        if (server == Server::Sends || server == Server::SendsAndCloses) {
            ASSERT_EQ(::send(pair.server, "x", 1, MSG_NOSIGNAL), 1);
        }
        if (server == Server::Closes || server == Server::SendsAndCloses)
            pair.closeServer(false);
        if (server == Server::Resets)
            pair.closeServer(true);
        // An idle server sends nothing, and the poll has no time limit, so waiting for it would
        // hang the test.
        if (server != Server::Idle)
            pair.awaitAtClient();
        EXPECT_EQ(tdsSocketEnded(pair.client), ended);
        // Asked twice, the same answer; what the server sent is still there to read.
        EXPECT_EQ(tdsSocketEnded(pair.client), ended);
        if (server == Server::Sends) {
            char byte = 0;
            // MSG_DONTWAIT makes this fail instead of blocking if the check had consumed the byte.
            EXPECT_EQ(::recv(pair.client, &byte, 1, MSG_DONTWAIT), 1);
            EXPECT_EQ(byte, 'x');
        }
    }
    // A connection without a socket is not reported as ended.
    EXPECT_FALSE(tdsSocketEnded(-1));
}

// A SQL Server batch may begin or end a transaction past its first statement; words inside
// literals, names, comments, variables and temporary tables are no such words.
TEST(TdsDriver, aBatchMayChangeTransactionsAnywhereInIt)
{
    // Keywords match in either case and after other statements or a condition. @@TRANCOUNT only
    // reads the count, so it is no change.
    const struct
    {
        const char *text;
        bool changes;
    } cases[] = {
        {"BEGIN TRAN", true},
        {"update t set a = 1; begin transaction; delete from t", true},
        {"if @@error = 0 Commit else rollback", true},
        {"SAVE TRAN s", true},
        {"insert into t values (1)", false},
        {"select @@TRANCOUNT", false},
        {"select 'begin tran', [commit] from t", false},
        {"-- rollback\nselect 1 /* commit */", false},
        {"declare @tran int; select * from #commit", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tdsMayChangeTransactions(QString::fromUtf8(c.text)), c.changes);
    }
}

// The server is asked after a batch that may leave a transaction open unseen: one that controls
// transactions, runs code its text does not show, or writes while IMPLICIT_TRANSACTIONS is on.
// Reads never are; words inside literals, names, comments, variables and temporary tables do not
// count.
TEST(TdsDriver, aBatchMayOpenATransactionUnseen)
{
    // The same text appears with implicit off and on where the mode decides: the update opens a
    // transaction only with it on, the plain select in neither case. "select a into t2" counts as
    // a write although it starts with select, while begin tran, exec and a bare procedure name
    // count with the mode off.
    const struct
    {
        const char *text;
        bool implicit;
        bool opens;
    } cases[] = {
        {"select * from t", false, false},
        {"select * from t", true, false},
        {"update t set a = 1", false, false},
        {"update t set a = 1", true, true},
        {"insert into t values (1)", true, true},
        {"select a into t2 from t", true, true},
        {"truncate table t", true, true},
        {"create table t2 (a int)", true, true},
        {"begin tran", false, true},
        {"exec p_read", false, true},
        {"EXECUTE p_read 1", false, true},
        {"exec('begin tran')", false, true},
        {"sp_executesql N'begin tran'", false, true},
        {"select 'update', [delete] from t -- insert", true, false},
        {"declare @update int; select * from #insert", true, false},
        {"select 'exec p' /* execute */", false, false},
        // The server runs a batch's first word as a procedure when it is no statement's word.
        {"p_open 1, 2", false, true},
        {"  -- the order's lines\n/* note */ p_open", false, true},
        {"dbo.p_open @id = 1", false, true},
        {"[dbo].[p open] 1", false, true},
        {"#p_temp", false, true},
        {"with c as (select 1 as a) select a from c", false, false},
        {"declare @a int; select @a", false, false},
        {"if exists (select 1 from t) select 1", false, false},
        {"set nocount on; select 1", false, false},
        {"(select 1)", false, false},
        {"print 'p_open'", false, false},
        {"", false, false},
        {"-- p_open", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A second trace, since the text alone does not tell apart the rows that differ only in
        // the mode.
        SCOPED_TRACE(c.implicit ? "implicit" : "explicit");
        EXPECT_EQ(tdsMayOpenTransaction(QString::fromUtf8(c.text), c.implicit), c.opens);
    }
}

TEST(TdsDriver, aBatchMaySetImplicitTransactions)
{
    // Switching the mode off counts as much as switching it on, and so does a SET behind a
    // condition: the answer says that the mode may have changed, not what it is now. ANSI_DEFAULTS
    // counts because it includes the implicit mode.
    const struct
    {
        const char *text;
        bool sets;
    } cases[] = {
        {"SET IMPLICIT_TRANSACTIONS ON", true},
        {"if @x = 1 set implicit_transactions off", true},
        {"set ansi_defaults on", true},
        {"set ansi_warnings off; set nocount on", false},
        {"select 'implicit_transactions' as [ansi_defaults]", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tdsMaySetImplicitTransactions(QString::fromUtf8(c.text)), c.sets);
    }
}

} // namespace
} // namespace kiv
