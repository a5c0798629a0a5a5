#include "platform/core/exceptions.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"
#include "platform/sql/esqlerror.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/sqlwaitwatch.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "sqltesting.h"
#include "support/tdsfakeserver.h"
#include "support/waitwatcherscope.h"

#include <functional>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The real db-library driver through a connection, against a responder that records each
// session's batches and ends a session when told.
class TdsSession : public testing::Test
{
protected:
    void SetUp() override { connectTo(server); }
    void connectTo(const TdsFakeServer &to)
    {
        ASSERT_GT(to.port(), 0);
        conn->Disconnect();
        conn->SetProtocol(u"mssql"_s);
        conn->SetHostName(u"127.0.0.1"_s);
        conn->SetPort(to.port());
        conn->SetUser(u"kiv"_s);
        conn->SetPassword(u"Pw-not-a-secret"_s);
        conn->Connect();
    }
    OwnedPtr<TZQuery> query(const QString &sql)
    {
        OwnedPtr<TZQuery> q(TZQuery::Create(owner.get()));
        q->SetName(u"ObjTable"_s);
        q->SetConnection(conn);
        q->SQL()->SetText(sql);
        return q;
    }
    void exec(const QString &sql) { query(sql)->ExecSQL(); }
    // The error the statement raises; empty when it runs.
    QString raisedBy(const QString &sql)
    {
        try {
            exec(sql);
        } catch (const ESqlError &e) {
            return e.message();
        }
        return {};
    }
    // The server ends the session; its end has reached this side, as it has long since when a
    // person next clicks.
    void endSession(TdsFakeServer &of)
    {
        of.endSession();
        ASSERT_TRUE(conn->driver()->awaitServerInput(60000));
    }

    // The first value of the first row of a read.
    QString read(const QString &sql)
    {
        const OwnedPtr<TZQuery> q = query(sql);
        q->Open();
        return q->Fields()->Fields(0)->AsString();
    }

    TdsFakeServer server;
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    TZConnection *conn = TZConnection::Create(owner.get());
};

const QString kSetUp = u"SET LOCK_TIMEOUT 15000"_s;

// A session the server ended while idle is found before the next statement: with nothing open
// the statement runs on a new session that has the lock limit again; with a transaction open
// (the layer's, or one a script began with its own BEGIN TRAN) the loss is told once and the
// action after it connects. No statement goes to the dead one.
TEST_F(TdsSession, anIdleSessionTheServerEndedIsFoundBeforeTheNextStatement)
{
    const QString lost = QString::fromUtf16(sqlmsg::kConnectionLost) + u'\n'
        + QString::fromUtf16(sqlmsg::kServerClosedConnection);
    const QString count = u"SELECT @@TRANCOUNT"_s;
    struct Case
    {
        const char *name;
        bool transaction; // begun by the layer
        QStringList script; // run before the update
        QString raised; // by the first statement after the end
        std::vector<QStringList> sessions;
    };
    const std::vector<Case> cases {
        {"nothingOpen", false, {}, {},
            {{kSetUp, u"UPDATE t SET a = 1"_s}, {kSetUp, u"UPDATE t SET a = 2"_s}}},
        {"transactionOpen", true, {}, lost,
            {{kSetUp, u"BEGIN TRANSACTION"_s, u"UPDATE t SET a = 1"_s},
                {kSetUp, u"UPDATE t SET a = 3"_s}}},
        {"scriptsOwnTransaction", false, {u"BEGIN TRAN"_s}, lost,
            {{kSetUp, u"BEGIN TRAN"_s, count, u"UPDATE t SET a = 1"_s},
                {kSetUp, u"UPDATE t SET a = 3"_s}}},
        {"scriptsTransactionInTheBatch", false, {u"begin tran; delete from t"_s}, lost,
            {{kSetUp, u"begin tran; delete from t"_s, count, u"UPDATE t SET a = 1"_s},
                {kSetUp, u"UPDATE t SET a = 3"_s}}},
        {"scriptCommittedItsTransaction", false, {u"BEGIN TRAN"_s, u"COMMIT TRAN"_s}, {},
            {{kSetUp, u"BEGIN TRAN"_s, count, u"COMMIT TRAN"_s, count, u"UPDATE t SET a = 1"_s},
                {kSetUp, u"UPDATE t SET a = 2"_s}}},
        {"scriptCommittedTheLayersTransaction", true, {u"COMMIT"_s}, {},
            {{kSetUp, u"BEGIN TRANSACTION"_s, u"COMMIT"_s, count, u"UPDATE t SET a = 1"_s},
                {kSetUp, u"UPDATE t SET a = 2"_s}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TdsFakeServer own;
        connectTo(own);
        if (c.transaction)
            conn->StartTransaction();
        for (const QString &sql : c.script)
            exec(sql);
        exec(u"UPDATE t SET a = 1"_s);
        endSession(own);
        const QString raised = raisedBy(u"UPDATE t SET a = 2"_s);
        EXPECT_EQ(raised, c.raised);
        if (!raised.isEmpty())
            exec(u"UPDATE t SET a = 3"_s);
        EXPECT_TRUE(conn->Connected());
        EXPECT_EQ(own.sessions(), c.sessions);
        conn->Disconnect();
    }
}

// A procedure that left a transaction open fails with 266 but its transaction stays: that work
// too is told as lost when the session ends.
TEST_F(TdsSession, aTransactionAProcedureLeftOpenCountsForTheIdleCheck)
{
    server.opensTransactionOn(u"p_open"_s);
    server.refuse(u"p_open"_s, 266, 16,
        u"Transaction count after EXECUTE indicates a mismatching number of BEGIN and COMMIT "
        u"statements. Previous count = 0, current count = 1."_s);
    EXPECT_THROW(exec(u"EXEC p_open"_s), ESqlError);
    endSession(server);
    EXPECT_EQ(raisedBy(u"UPDATE t SET a = 2"_s),
        QString::fromUtf16(sqlmsg::kConnectionLost) + u'\n'
            + QString::fromUtf16(sqlmsg::kServerClosedConnection));
}

// Under SET IMPLICIT_TRANSACTIONS ON (or ANSI_DEFAULTS ON) a write opens a transaction without a
// word, and a string or procedure that EXEC runs may begin one: after such batches the server is
// asked, so that their work is told as lost when the session ends. Reads, and writes with the
// mode off, are followed by no question; a new session starts with the mode off.
TEST_F(TdsSession, transactionsOpenedWithoutAWordCountForTheIdleCheck)
{
    const QString lost = QString::fromUtf16(sqlmsg::kConnectionLost) + u'\n'
        + QString::fromUtf16(sqlmsg::kServerClosedConnection);
    const QString count = u"SELECT @@TRANCOUNT"_s;
    const QString mode = u"SELECT @@OPTIONS & 2"_s;
    const QString on = u"SET IMPLICIT_TRANSACTIONS ON"_s;
    const QString off = u"SET IMPLICIT_TRANSACTIONS OFF"_s;
    const QString update = u"UPDATE t SET a = 1"_s;
    struct Case
    {
        const char *name;
        QStringList script;
        bool lost; // the first statement after the session's end raises the loss
        QStringList batches; // of the first session
        QString opensOn = {}; // a procedure that leaves a transaction open
    };
    const Case cases[] = {
        {"implicitWrite", {on, update}, true, {kSetUp, on, mode, update, count}},
        {"implicitRead", {on, u"SELECT 1 FROM t"_s}, false,
            {kSetUp, on, mode, u"SELECT 1 FROM t"_s}},
        {"modeAndWriteInOneBatch", {u"SET IMPLICIT_TRANSACTIONS ON; DELETE FROM t"_s}, true,
            {kSetUp, u"SET IMPLICIT_TRANSACTIONS ON; DELETE FROM t"_s, mode, count}},
        {"ansiDefaults", {u"SET ANSI_DEFAULTS ON"_s, u"INSERT INTO t VALUES (1)"_s}, true,
            {kSetUp, u"SET ANSI_DEFAULTS ON"_s, mode, u"INSERT INTO t VALUES (1)"_s, count}},
        {"implicitCommitted", {on, update, u"COMMIT"_s}, false,
            {kSetUp, on, mode, update, count, u"COMMIT"_s, count}},
        {"implicitOffAgain", {on, off, update}, false, {kSetUp, on, mode, off, mode, update}},
        {"writeWithoutImplicit", {update}, false, {kSetUp, update}},
        {"execString", {u"EXEC('BEGIN TRAN')"_s}, true, {kSetUp, u"EXEC('BEGIN TRAN')"_s, count}},
        {"executeSql", {u"sp_executesql N'BEGIN TRAN'"_s}, true,
            {kSetUp, u"sp_executesql N'BEGIN TRAN'"_s, count}},
        {"procedureLeavingNothingOpen", {u"EXECUTE p_read"_s}, false,
            {kSetUp, u"EXECUTE p_read"_s, count}},
        {"procedureByItsName", {u"p_open 1, 2"_s}, true, {kSetUp, u"p_open 1, 2"_s, count},
            u"p_open"_s},
        {"bracketedProcedure", {u"[dbo].[p_open] 1"_s}, true,
            {kSetUp, u"[dbo].[p_open] 1"_s, count}, u"p_open"_s},
        {"readAfterDeclare", {u"DECLARE @a int; SELECT @a"_s}, false,
            {kSetUp, u"DECLARE @a int; SELECT @a"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TdsFakeServer own;
        if (!c.opensOn.isEmpty())
            own.opensTransactionOn(c.opensOn);
        connectTo(own);
        for (const QString &sql : c.script)
            exec(sql);
        endSession(own);
        const QString raised = raisedBy(u"UPDATE t SET a = 2"_s);
        EXPECT_EQ(raised, c.lost ? lost : QString());
        if (!raised.isEmpty())
            exec(u"UPDATE t SET a = 3"_s);
        EXPECT_EQ(own.sessions(),
            (std::vector<QStringList> {
                c.batches, {kSetUp, c.lost ? u"UPDATE t SET a = 3"_s : u"UPDATE t SET a = 2"_s}}));
        conn->Disconnect();
    }
}

// A session that ends during a statement: the statement raises the loss in the layer's words
// (it may have run, so it is never sent again) and the next action connects.
TEST_F(TdsSession, aSessionLostDuringAStatementIsToldAndTheNextActionConnects)
{
    server.dropOn(u"a = 99"_s);
    const QString raised = raisedBy(u"UPDATE t SET a = 99"_s);
    const QString lead = u"ObjTable: "_s + QString::fromUtf16(sqlmsg::kConnectionLost) + u'\n';
    EXPECT_TRUE(raised.startsWith(lead)) << raised.toStdString();
    EXPECT_GT(raised.size(), lead.size()) << "db-library's own text follows";
    EXPECT_TRUE(conn->ConnectionLost());
    exec(u"UPDATE t SET a = 3"_s);
    EXPECT_EQ(server.sessions(),
        (std::vector<QStringList> {
            {kSetUp, u"UPDATE t SET a = 99"_s}, {kSetUp, u"UPDATE t SET a = 3"_s}}));
}

// The server's message number reaches the error the query raises, where the lead is chosen; a
// lock time-out reads with the layer's lock text and leaves the session as it was.
TEST_F(TdsSession, aRefusalCarriesTheServersNumberAndALockTimeOutItsLead)
{
    const QString lockText = u"Lock request time out period exceeded."_s;
    const QString unique = u"Violation of PRIMARY KEY constraint 'PK_t'."_s;
    server.refuse(u"a = 1222"_s, 1222, 16, lockText);
    server.refuse(u"a = 2627"_s, 2627, 14, unique);
    const QList<std::tuple<int, QString>> rows {
        {1222, QString::fromUtf16(sqlmsg::kLockTimeout) + u'\n' + lockText},
        {2627, unique},
    };
    for (const auto &[number, text] : rows) {
        SCOPED_TRACE(number);
        try {
            exec(u"UPDATE t SET a = %1"_s.arg(number));
            ADD_FAILURE() << "the refusal was not raised";
        } catch (const ESqlError &e) {
            EXPECT_EQ(e.message(), u"ObjTable: "_s + text);
            EXPECT_EQ(e.nativeNumber(), number);
            EXPECT_EQ(e.details().origin, u"ObjTable"_s);
        }
    }
    exec(u"UPDATE t SET a = 0"_s);
    EXPECT_EQ(server.sessions(),
        (std::vector<QStringList> {{kSetUp, u"UPDATE t SET a = 1222"_s, u"UPDATE t SET a = 2627"_s,
            u"UPDATE t SET a = 0"_s}}));
}

// A deadlock's victim has lost its whole transaction on the server: its commit is refused
// instead of answering success with nothing saved, also when a script began the transaction.
// Another refusal leaves the transaction to its commit, and the next transaction commits as
// usual.
TEST_F(TdsSession, aCommitAfterTheServerRolledTheTransactionBackIsRefused)
{
    server.refuse(u"a = 1205"_s, 1205, 13, u"Transaction was deadlocked."_s);
    server.refuse(u"a = 2627"_s, 2627, 14, u"Violation of PRIMARY KEY constraint."_s);
    const QString refused = QString::fromUtf16(sqlmsg::kCommitRolledBack);
    const QList<std::tuple<int, bool, QString>> rows {
        {1205, false, refused}, {2627, false, QString()}, {1205, true, refused}};
    for (const auto &[number, script, raised] : rows) {
        SCOPED_TRACE(number);
        SCOPED_TRACE(script ? "begun by a script" : "begun by the layer");
        if (script)
            exec(u"BEGIN TRAN"_s);
        else
            conn->StartTransaction();
        EXPECT_THROW(exec(u"UPDATE t SET a = %1"_s.arg(number)), ESqlError);
        QString said;
        try {
            conn->Commit();
        } catch (const Exception &e) {
            said = e.message();
        }
        EXPECT_EQ(said, raised);
        conn->StartTransaction();
        exec(u"UPDATE t SET a = 0"_s);
        EXPECT_NO_THROW(conn->Commit());
    }
}

// A read's columns take the server's types: an int column is an integer field.
TEST_F(TdsSession, aReadsColumnsTakeTheServersTypes)
{
    const OwnedPtr<TZQuery> q = query(u"SELECT 42"_s);
    q->Open();
    TField *field = q->Fields()->Fields(0);
    EXPECT_EQ(field->DataType(), ftInteger);
    EXPECT_EQ(field->AsInteger(), 42);
}

// Stands for the wait window: hears the ticks of a statement's wait and, once the server holds
// the batch, does once what the user or the program would.
class HoldWatcher final : public SqlWaitWatcher
{
public:
    HoldWatcher(const TdsFakeServer &server, std::function<bool()> act)
        : m_server(server)
        , m_act(std::move(act))
    { }
    bool stillWaiting() override
    {
        ++ticks;
        if (m_acted || !m_server.holding())
            return m_broke;
        m_acted = true;
        m_broke = m_act();
        return m_broke;
    }
    void waitEnded() noexcept override { ++ended; }

    int ticks = 0;
    int ended = 0;

private:
    const TdsFakeServer &m_server;
    std::function<bool()> m_act;
    bool m_acted = false;
    bool m_broke = false;
};

// A read the server keeps waiting (another session's lock, a long computation) is told to the
// thread's watcher while it waits, before its first answer and later in the batch: the user's
// break ends it with the program's message, a cancel from elsewhere quietly, a server that
// answers with its rows. Each time the server is told to stop, and the same session reads on.
// A wait nothing ends is ended by the watchdog.
TEST_F(TdsSession, aReadTheServerHoldsIsToldToTheWatcherAndCanBeBroken)
{
    const kivtest::Watchdog watchdog;
    const QString held = u"SELECT 42 FROM t WITH (UPDLOCK)"_s;
    const QString heldLater = u"UPDATE t SET a = 42; SELECT 42 FROM t WITH (UPDLOCK)"_s;
    server.holdOn(u"42 FROM"_s);
    server.holdOn(u"a = 42;"_s, true);
    enum class Ends { Answered, Broken, Cancelled };
    struct Case
    {
        const char *name;
        QString sql;
        Ends ends;
    };
    const Case cases[] = {
        {"answered", held, Ends::Answered},
        {"broken by the user", held, Ends::Broken},
        {"cancelled from elsewhere", held, Ends::Cancelled},
        {"broken later in the batch", heldLater, Ends::Broken},
        {"cancelled later in the batch", heldLater, Ends::Cancelled},
    };
    int cancels = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HoldWatcher watcher(server, [&] {
            switch (c.ends) {
            case Ends::Answered:
                server.release();
                return false;
            case Ends::Broken:
                return true;
            case Ends::Cancelled:
                EXPECT_TRUE(conn->driver()->cancel());
                return false;
            }
            return false;
        });
        const kivtest::WaitWatcherScope scope(&watcher);
        QString value;
        QString message;
        bool quiet = false;
        try {
            value = read(c.sql);
        } catch (const EAbort &e) {
            quiet = true;
            message = e.message();
        } catch (const Exception &e) {
            message = e.message();
        }
        EXPECT_GT(watcher.ticks, 0);
        EXPECT_EQ(watcher.ended, 1);
        switch (c.ends) {
        case Ends::Answered:
            EXPECT_EQ(value, u"42"_s);
            EXPECT_EQ(message, QString());
            break;
        case Ends::Broken:
            ++cancels;
            EXPECT_FALSE(quiet);
            EXPECT_TRUE(message.contains(QString::fromUtf16(sqlmsg::kBroken)))
                << qPrintable(message);
            break;
        case Ends::Cancelled:
            ++cancels;
            EXPECT_TRUE(quiet);
            EXPECT_EQ(message, QString::fromUtf16(sqlmsg::kCancelled));
            break;
        }
        EXPECT_EQ(server.cancels(), cancels);
        EXPECT_EQ(read(u"SELECT 7"_s), u"7"_s);
    }
    EXPECT_TRUE(conn->Connected());
    EXPECT_EQ(server.sessions().size(), 1u) << "the session was given up";
}

// While the thread has a watcher the driver waits for the first answer itself; the statement's
// time limit still ends that wait, and the session goes on.
TEST_F(TdsSession, aWatchedStatementStillEndsAtItsTimeLimit)
{
    const kivtest::Watchdog watchdog;
    server.holdOn(u"42 FROM"_s);
    conn->setStatementTimeout(1);
    HoldWatcher watcher(server, [] { return false; });
    const kivtest::WaitWatcherScope scope(&watcher);
    try {
        read(u"SELECT 42 FROM t WITH (UPDLOCK)"_s);
        ADD_FAILURE() << "the statement ran past its limit";
    } catch (const ESqlTimeout &e) {
        EXPECT_TRUE(e.message().endsWith(QString::fromUtf16(sqlmsg::kStatementTimeout).arg(1)))
            << qPrintable(e.message());
    }
    EXPECT_EQ(server.cancels(), 1);
    EXPECT_EQ(read(u"SELECT 7"_s), u"7"_s);
    EXPECT_EQ(server.sessions().size(), 1u);
}

} // namespace
} // namespace kiv
