#pragma once

#include "platform/sql/sqlrowsink.h"
#include "platform/sql/sqltypes.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace kiv {

class SqlCancelRequest;

// One connection to one server. The public operations own the state checks, the transaction
// level, the automatic statement savepoint, the login prompt and the timing; a backend
// implements the protected hooks with its client library. Failures raise ESqlError (server and
// client library texts) or EDatabaseError (the layer's own checks).
//
// Transactions: auto-commit until startTransaction. A nested start only counts; commit and
// rollback end the server's transaction whatever the count and set it to 0. inTransaction asks
// the server, because a COMMIT may arrive as SQL text behind the layer's back.
//
// While a transaction is open on a server where a failed statement dooms it (PostgreSQL),
// execute and open run each statement under a savepoint: SAVEPOINT before, RELEASE after
// success, ROLLBACK TO and RELEASE on failure, then the error propagates. The work done before
// the failure stays committable.
//
// No call waits for good: connecting waits at most the connect timeout, a statement at most its
// time limit (then ESqlTimeout; the connection stays usable), and cancel stops a statement from
// any thread (then EAbort). A server that does not answer even then is given up: the connection
// is closed and the call raises.
class SqlDriver
{
public:
    virtual ~SqlDriver();
    SqlDriver(const SqlDriver &) = delete;
    SqlDriver &operator=(const SqlDriver &) = delete;

    SqlDialect dialect() const { return m_dialect; }
    bool isConnected() const { return m_connected; }
    // The connection ended without disconnect: the server closed it, or the layer gave up a
    // server that did not answer. Only a new connection goes on from here.
    bool isLost() const { return m_lost; }
    // The server's or the client library's text of the loss.
    const QString &lossText() const { return m_lossText; }
    // A transaction was open when the connection went and no error has told of it yet: the
    // caller tells (and then calls markLossTold).
    bool lossUntold() const { return m_lossUntold; }
    void markLossTold() { m_lossUntold = false; }
    // A transaction was open when the connection went: the server rolled its work back. Stays
    // after the loss is told.
    bool lostTransaction() const { return m_lostTransaction; }
    // Whether the connection is still there, asked without waiting: a server that has ended it
    // meanwhile (its backend terminated, the server restarted) is seen here, and the connection
    // is then marked lost. True while a statement runs.
    bool checkAlive();
    // Waits at most `ms` for the server to send something unasked (a notice, or the end of the
    // connection) and reads nothing. For tools and tests that end a session from outside.
    bool awaitServerInput(int ms);

    // Nothing when already connected. With loginPrompt set, the login prompt handler supplies
    // user and password first (EAbort when cancelled).
    void connect(const SqlConnectParams &params);
    // Nothing when not connected. An open transaction ends with the connection (rolled back).
    // Refused while rows are arriving.
    void disconnect();

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction();
    int transactionLevel() const { return m_transactionLevel; }

    // Named savepoints for guarded steps; the name is quoted as an identifier. On SQL Server a
    // release does nothing (its savepoints end with the transaction). A name longer than the
    // server tells apart (63 bytes of UTF-8 on PostgreSQL, 128 characters on SQL Server) raises
    // EDatabaseError.
    void savepoint(const QString &name);
    void rollbackToSavepoint(const QString &name);
    void releaseSavepoint(const QString &name);

    // One statement (see SqlStatement); rows it may return are discarded.
    SqlExecResult execute(const SqlStatement &statement);
    // One statement; its first row set goes to the sink row by row. A statement that returns no
    // rows reports hasRowSet false and leaves the sink untouched.
    SqlOpenResult open(const SqlStatement &statement, SqlRowSink &sink);

    // Runs `work` (the statements of one post, delete or ExecSQL) as one unit: where a statement
    // would take the automatic savepoint, the whole unit takes it once instead, so that a failure
    // anywhere returns to the state before the unit. Units do not nest: inside one, work runs as
    // it is. Work that sends transaction control must not run as a unit.
    void runUnit(const std::function<void()> &work);

    QString quoteIdentifier(QStringView name) const;

    // The time limit, in seconds, of statements that bring none of their own
    // (SqlStatement::timeout); 0 means none. Connect takes SqlConnectParams::statementTimeout.
    int statementTimeout() const { return m_statementTimeout; }
    void setStatementTimeout(int seconds) { m_statementTimeout = seconds > 0 ? seconds : 0; }

    // Stops the statement that is running; may be called from any thread, or from a handler that
    // runs while rows arrive. The running call raises EAbort and the connection is ready for the
    // next statement. Answers false when no statement was running. Returns once the request has
    // reached the server, or after kCancelSendBound when the server does not take it (the running
    // call then gives the server up as it does for a silent one). The driver must outlive the
    // call.
    bool cancel();

    // The name of the automatic statement savepoint.
    static QString statementSavepointName();

protected:
    explicit SqlDriver(SqlDialect dialect);

    virtual void doConnect(const SqlConnectParams &params) = 0;
    // Must not throw: also called from destructors.
    virtual void doDisconnect() noexcept = 0;
    // A statement without parameters or rows (transaction control, session settings). Answers
    // the server's command tag where it gives one ("COMMIT", or "ROLLBACK" for a commit of a
    // failed transaction), otherwise "".
    virtual QString doRun(const QString &sql) = 0;
    virtual bool doInTransaction() = 0;
    // True while a transaction is open that a failed statement would doom. Cheap: asked before
    // every statement.
    virtual bool doStatementNeedsSavepoint() = 0;
    virtual std::int64_t doExecute(const SqlStatement &statement) = 0;
    virtual SqlOpenResult doOpen(const SqlStatement &statement, SqlRowSink &sink) = 0;

    // The layer forgets the connection (closed by disconnect).
    void markDisconnected();
    // The server rolled back the transaction the layer began (a deadlock's victim): its commit
    // is refused, as a failed PostgreSQL transaction's is.
    void markTransactionEnded()
    {
        if (m_transactionLevel > 0)
            m_transactionEnded = true;
    }
    // For a backend that learns whether the server has a transaction open after a statement
    // text that may begin or end one: a transaction the text began counts as one the layer
    // began (a loss of the connection loses its work, a deadlock ends it), one it ended is
    // gone.
    void markServerTransaction(bool open)
    {
        if (!open)
            m_transactionLevel = 0;
        else if (m_transactionLevel == 0)
            m_transactionLevel = 1;
    }
    // For a backend whose connection ended on its own: `text` tells why; `untold`, a transaction
    // was open and the call that saw it raises nothing that says so.
    void markLost(const QString &text, bool untold = false);
    // Looks, without waiting, whether the server has ended the idle connection; when it has, the
    // backend closes it and calls markLost. Called only between statements.
    virtual void doCheckAlive() noexcept { }
    // See awaitServerInput.
    virtual bool doAwaitInput(int ms) noexcept
    {
        (void)ms;
        return false;
    }

    // Asks the server to stop the running statement. Called from the thread that called cancel,
    // only while a statement runs and under a lock that keeps it from ending meanwhile, so it must
    // not wait on the server: it starts the request and answers it (or nothing), and cancel waits
    // for it outside the lock. The base has already set cancelRequested, which a backend may poll
    // instead.
    virtual std::shared_ptr<SqlCancelRequest> doCancel() noexcept { return nullptr; }
    // Called on the statement's thread once a statement has ended and no cancel can reach it any
    // more: a backend settles here what a cancel left on its way.
    virtual void doStatementEnded() noexcept { }
    // Whether cancel was called during the statement that is running. Any thread may ask.
    bool cancelRequested() const { return m_cancelRequested.load(); }
    // The limit of a statement in seconds, its own or the connection's; 0 means none.
    int timeoutOf(const SqlStatement &statement) const;

private:
    enum class TransactionStep { Begin, Commit, Rollback, Savepoint, RollbackTo, Release };

    class BusyScope;

    void checkReady() const;
    void checkSavepointName(const QString &name) const;
    QString transactionStatement(TransactionStep step, const QString &name = {}) const;
    void runTransactionStep(TransactionStep step, const QString &name = {});
    void endTransaction(TransactionStep step);
    template<typename Run> auto guarded(const SqlStatement &statement, Run &&run);
    void restoreStatementSavepoint() noexcept;

    SqlDialect m_dialect;
    bool m_connected = false;
    bool m_lost = false;
    bool m_lossUntold = false;
    bool m_lostTransaction = false;
    QString m_lossText;
    bool m_busy = false;
    int m_statementTimeout = 0;
    // A statement is running; set and cleared under m_cancelMutex, so that doCancel never
    // overlaps the end of a statement. Nothing waits on a server under it.
    std::mutex m_cancelMutex;
    bool m_running = false;
    std::atomic<bool> m_cancelRequested {false};
    bool m_inUnit = false;
    int m_transactionLevel = 0;
    bool m_transactionEnded = false;
};

// A driver for the protocol name of a connection: containing "mssql" (ignoring case) FreeTDS
// db-library; empty or containing "postgres" libpq. Any other protocol raises EDatabaseError
// naming it, so that a text meant for another kind of server never reaches PostgreSQL.
std::unique_ptr<SqlDriver> createSqlDriver(const QString &protocol);

// Where connections take their drivers from: createSqlDriver unless replaced (tests install a
// recording driver). An empty factory restores createSqlDriver; the previous one is answered.
using SqlDriverFactory = std::function<std::unique_ptr<SqlDriver>(const QString &protocol)>;
SqlDriverFactory setSqlDriverFactory(SqlDriverFactory factory);
std::unique_ptr<SqlDriver> newSqlDriver(const QString &protocol);

} // namespace kiv
