/*
 * Holds what the database drivers share: connection state, transactions, statement savepoints and
 * cancelling, while the do... methods of the derived driver talk to the server. A statement enters
 * through execute or open, goes through guarded, which may put a savepoint round it, and runs
 * inside a BusyScope. Transaction steps take a BusyScope of their own, so the two must follow each
 * other and not nest. A cancel can come from another thread and meets the running statement under
 * m_cancelMutex. Statements and transactions need a successful connect first. New drivers come
 * from a replaceable factory or, without one, from the protocol name.
 */
#include "platform/sql/sqldriver.h"

#include "platform/core/exceptions.h"
#include "platform/core/tickcount.h"
#include "platform/sql/loginprompt.h"
#include "platform/sql/pgdriver.h"
#include "platform/sql/sqlcancelrequest.h"
#include "platform/sql/sqllog.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/sqlquote.h"
#include "platform/sql/sqltext.h"
#include "platform/sql/tdsdriver.h"

#include <QSet>

#include <utility>

namespace kiv {

Q_LOGGING_CATEGORY(lcSql, "kiv.sql", QtInfoMsg)

namespace {

// The set outlives the call, so reconnecting with the same location doesn't repeat the message.
void logLibraryLocation(const QString &location)
{
    static QSet<QString> logged;
    if (location.isEmpty() || logged.contains(location))
        return;
    logged.insert(location);
    qCInfo(lcSql) << "client library location" << location
                  << "ignored: the client libraries are linked";
}

} // namespace

// Marks the connection busy while a statement runs, so that a sink calling back into the driver
// gets a clear error instead of a confused client library; and running, so that cancel reaches
// this statement and no later one.
class SqlDriver::BusyScope
{
public:
    explicit BusyScope(SqlDriver &driver)
        : m_driver(driver)
    {
        // Throws before a flag is touched. The destructor doesn't run then, so the flags of the
        // statement already running stay as they are.
        m_driver.checkReady();
        m_driver.m_busy = true;
        const std::lock_guard lock(m_driver.m_cancelMutex);
        m_driver.m_running = true;
        // Cleared along with the start, so a cancel meant for an earlier statement doesn't count
        // against this one.
        m_driver.m_cancelRequested = false;
    }
    ~BusyScope()
    {
        {
            // cancel holds this mutex from its check of m_running until doCancel returns, so the
            // statement can't be marked as ended in between.
            const std::lock_guard lock(m_driver.m_cancelMutex);
            m_driver.m_running = false;
            m_driver.m_busy = false;
        }
        // Called with the mutex free and the busy flag down, after success and after an exception
        // alike.
        m_driver.doStatementEnded();
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    SqlDriver &m_driver;
};

SqlDriver::SqlDriver(SqlDialect dialect)
    : m_dialect(dialect)
{ }

SqlDriver::~SqlDriver() = default;

void SqlDriver::connect(const SqlConnectParams &params)
{
    if (m_connected)
        return;
    // The prompt edits this copy, so the caller's parameters keep their own user and password.
    SqlConnectParams effective = params;
    if (params.loginPrompt) {
        const LoginPromptHandler &prompt = loginPromptHandler();
        if (!prompt)
            throw EDatabaseError(QString::fromUtf16(sqlmsg::kNoLoginPrompt));
        // The user dismissed the prompt: Abort ends the connect with a quiet exception, and the
        // state stays disconnected.
        if (!prompt(effective.database, effective.user, effective.password))
            Abort();
    }
    logLibraryLocation(params.libraryLocation);
    qCDebug(lcSql) << "connecting" << effective.describe();
    doConnect(effective);
    // Reached when doConnect didn't throw; a failed attempt leaves the fields below as they were.
    // A negative timeout is stored as 0.
    m_statementTimeout = effective.statementTimeout > 0 ? effective.statementTimeout : 0;
    m_connected = true;
    m_lost = false;
    m_lossUntold = false;
    m_lostTransaction = false;
    m_lossText.clear();
    m_transactionLevel = 0;
    m_transactionEnded = false;
}

void SqlDriver::disconnect()
{
    if (!m_connected)
        return;
    if (m_busy)
        throw EDatabaseError(QString::fromUtf16(sqlmsg::kBusy));
    doDisconnect();
    markDisconnected();
}

// Leaves the loss fields alone, so what markLost records stays readable until the next successful
// connect.
void SqlDriver::markDisconnected()
{
    m_connected = false;
    m_transactionLevel = 0;
    m_transactionEnded = false;
}

void SqlDriver::markLost(const QString &text, bool untold)
{
    // The server's state when it knew it, else the transaction the layer began.
    m_lostTransaction = untold || m_transactionLevel > 0;
    // Must follow the test above, because it sets m_transactionLevel to 0.
    markDisconnected();
    m_lost = true;
    m_lossUntold = untold;
    m_lossText = text;
    qCWarning(lcSql).noquote() << "the connection is lost:" << text;
}

bool SqlDriver::checkAlive()
{
    if (!m_connected)
        return false;
    // A running statement is using the connection, so it isn't probed and counts as alive.
    if (m_busy)
        return true;
    doCheckAlive();
    // The probe reports through the state: a loss it finds has cleared m_connected by now.
    return m_connected;
}

bool SqlDriver::awaitServerInput(int ms)
{
    return m_connected && !m_busy && doAwaitInput(ms);
}

void SqlDriver::checkReady() const
{
    if (!m_connected)
        throw EDatabaseError(QString::fromUtf16(sqlmsg::kNotConnected));
    if (m_busy)
        throw EDatabaseError(QString::fromUtf16(sqlmsg::kBusy));
}

// True means that a statement was running and a cancel was asked for, not that the statement has
// stopped. The wait for the request is bounded by kCancelSendBound.
bool SqlDriver::cancel()
{
    std::shared_ptr<SqlCancelRequest> request;
    {
        const std::lock_guard lock(m_cancelMutex);
        if (!m_running)
            return false;
        m_cancelRequested = true;
        request = doCancel();
    }
    // Outside the lock: the statement's thread takes it to end its statement.
    if (request)
        request->awaitSent();
    return true;
}

int SqlDriver::timeoutOf(const SqlStatement &statement) const
{
    // The marker value selects the connection's timeout; a negative value other than the marker
    // becomes 0.
    if (statement.timeout == SqlStatement::kConnectionTimeout)
        return m_statementTimeout;
    return statement.timeout > 0 ? statement.timeout : 0;
}

// One fixed name is enough, since inside a unit neither guarded nor a nested runUnit sets a
// further statement savepoint.
QString SqlDriver::statementSavepointName()
{
    return QStringLiteral("kiv_stmt");
}

QString SqlDriver::quoteIdentifier(QStringView name) const
{
    return m_dialect == SqlDialect::PostgreSQL ? pgQuoteIdentifier(name) : tdsQuoteIdentifier(name);
}

// PostgreSQL keeps 63 bytes of a name and SQL Server refuses identifiers over 128 characters;
// cut or not, two long names could end as one savepoint.
void SqlDriver::checkSavepointName(const QString &name) const
{
    const bool pg = m_dialect == SqlDialect::PostgreSQL;
    // PostgreSQL's limit counts UTF-8 bytes: 40 letters "é" make 80 bytes and are refused there,
    // but count as 40 for SQL Server and pass.
    const qsizetype length = pg ? name.toUtf8().size() : name.size();
    const qsizetype limit = pg ? 63 : 128;
    if (length > limit)
        throw EDatabaseError(
            QString::fromUtf16(sqlmsg::kSavepointNameTooLong)
                .arg(name, QString::fromUtf16(pg ? sqlmsg::kPgNameLimit : sqlmsg::kTdsNameLimit)));
}

QString SqlDriver::transactionStatement(TransactionStep step, const QString &name) const
{
    const bool pg = m_dialect == SqlDialect::PostgreSQL;
    switch (step) {
    case TransactionStep::Begin:
        return pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN TRANSACTION");
    case TransactionStep::Commit:
        // On SQL Server each COMMIT lowers @@TRANCOUNT by one and the last one makes the work
        // permanent, hence the loop.
        return pg ? QStringLiteral("COMMIT")
                  : QStringLiteral("WHILE @@TRANCOUNT > 0 COMMIT TRANSACTION");
    case TransactionStep::Rollback:
        // One ROLLBACK ends all nesting levels, so no loop is needed; the test avoids the error
        // that SQL Server gives when no transaction is open.
        return pg ? QStringLiteral("ROLLBACK")
                  : QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
    case TransactionStep::Savepoint:
        return (pg ? QStringLiteral("SAVEPOINT ") : QStringLiteral("SAVE TRANSACTION "))
            + quoteIdentifier(name);
    case TransactionStep::RollbackTo:
        return (pg ? QStringLiteral("ROLLBACK TO SAVEPOINT ")
                   : QStringLiteral("ROLLBACK TRANSACTION "))
            + quoteIdentifier(name);
    case TransactionStep::Release:
        // SQL Server has no statement to release a savepoint; the empty text makes
        // runTransactionStep return without contacting the server.
        return pg ? QStringLiteral("RELEASE SAVEPOINT ") + quoteIdentifier(name) : QString();
    }
    return {};
}

void SqlDriver::runTransactionStep(TransactionStep step, const QString &name)
{
    const QString sql = transactionStatement(step, name);
    if (sql.isEmpty())
        return;
    BusyScope busy(*this);
    const QString tag = doRun(sql);
    // PostgreSQL answers COMMIT in a failed transaction with a rollback, not an error.
    if (step == TransactionStep::Commit && tag.compare(u"ROLLBACK", Qt::CaseInsensitive) == 0)
        throw EDatabaseError(QString::fromUtf16(sqlmsg::kCommitRolledBack));
}

// Nested calls only count while the server still has the transaction open. Two calls send one
// BEGIN and reach level 2. If the transaction has ended meanwhile, the count is stale and a new
// BEGIN starts again at 1.
void SqlDriver::startTransaction()
{
    checkReady();
    if (m_transactionLevel > 0 && doInTransaction()) {
        ++m_transactionLevel;
        return;
    }
    m_transactionLevel = 0;
    runTransactionStep(TransactionStep::Begin);
    // Set after BEGIN has succeeded, so a failure leaves level 0.
    m_transactionLevel = 1;
}

void SqlDriver::commit()
{
    endTransaction(TransactionStep::Commit);
}

void SqlDriver::rollback()
{
    endTransaction(TransactionStep::Rollback);
}

// Ends the whole transaction whatever the nesting level: from level 2, a single commit sends
// COMMIT and leaves level 0. With no transaction open and none ended by the server, it does
// nothing.
void SqlDriver::endTransaction(TransactionStep step)
{
    checkReady();
    const bool open = doInTransaction();
    // Reading the flag also clears it, so it is reported once and doesn't spoil the next
    // transaction.
    const bool ended = std::exchange(m_transactionEnded, false);
    m_transactionLevel = 0;
    // A commit must not seem to succeed when the work is gone, so it throws; a rollback wanted
    // that outcome and goes on normally.
    if (ended && step == TransactionStep::Commit) {
        // What ran after the server's rollback goes with the rest of the transaction.
        if (open)
            runTransactionStep(TransactionStep::Rollback);
        throw EDatabaseError(QString::fromUtf16(sqlmsg::kCommitRolledBack));
    }
    if (open)
        runTransactionStep(step);
}

bool SqlDriver::inTransaction()
{
    checkReady();
    return doInTransaction();
}

void SqlDriver::savepoint(const QString &name)
{
    checkSavepointName(name);
    runTransactionStep(TransactionStep::Savepoint, name);
}

void SqlDriver::rollbackToSavepoint(const QString &name)
{
    checkSavepointName(name);
    runTransactionStep(TransactionStep::RollbackTo, name);
}

void SqlDriver::releaseSavepoint(const QString &name)
{
    checkSavepointName(name);
    runTransactionStep(TransactionStep::Release, name);
}

// Runs one statement so that, where the driver asks for a savepoint, its failure undoes that
// statement and not the transaction round it. On PostgreSQL an error otherwise blocks the
// transaction until it is rolled back.
template<typename Run> auto SqlDriver::guarded(const SqlStatement &statement, Run &&run)
{
    checkReady();
    // Transaction control runs bare: a COMMIT, for instance, would end the savepoint along with
    // the transaction.
    if (m_inUnit || !doStatementNeedsSavepoint()
        || isTransactionControl(statement.text, m_dialect)) {
        BusyScope busy(*this);
        return run();
    }
    runTransactionStep(TransactionStep::Savepoint, statementSavepointName());
    try {
        // The lambda ends the BusyScope before the release below, whose own BusyScope would
        // otherwise throw kBusy.
        auto result = [&] {
            BusyScope busy(*this);
            return run();
        }();
        // Asked again because the statement itself may have changed the transaction's state,
        // leaving no savepoint to release.
        if (doStatementNeedsSavepoint())
            runTransactionStep(TransactionStep::Release, statementSavepointName());
        return result;
    } catch (...) {
        restoreStatementSavepoint();
        throw;
    }
}

// Puts one savepoint round several statements, so they are undone together when the work throws. A
// unit inside another joins the outer one, and where no savepoint is needed the work just runs.
void SqlDriver::runUnit(const std::function<void()> &work)
{
    checkReady();
    if (m_inUnit || !doStatementNeedsSavepoint()) {
        work();
        return;
    }
    runTransactionStep(TransactionStep::Savepoint, statementSavepointName());
    // From here guarded adds no savepoints of its own, until the flag is cleared on either way
    // out.
    m_inUnit = true;
    try {
        work();
    } catch (...) {
        m_inUnit = false;
        restoreStatementSavepoint();
        throw;
    }
    m_inUnit = false;
    if (doStatementNeedsSavepoint())
        runTransactionStep(TransactionStep::Release, statementSavepointName());
}

// Called while another exception is on its way to the caller, so a failure here is logged and
// doesn't replace that error.
void SqlDriver::restoreStatementSavepoint() noexcept
{
    try {
        runTransactionStep(TransactionStep::RollbackTo, statementSavepointName());
        // Rolling back to a savepoint keeps it in existence, so it still has to be released.
        runTransactionStep(TransactionStep::Release, statementSavepointName());
    } catch (const std::exception &e) {
        qCWarning(lcSql) << "could not return to the statement savepoint:" << e.what();
    }
}

SqlExecResult SqlDriver::execute(const SqlStatement &statement)
{
    const quint64 started = GetTickCount64();
    SqlExecResult result;
    result.rowsAffected = guarded(statement, [&] { return doExecute(statement); });
    // Includes the savepoint's round trips; a failed statement throws before this and isn't logged
    // here.
    result.elapsedMs = GetTickCount64() - started;
    qCDebug(lcSql).noquote() << statement.text << "(" << result.elapsedMs << "ms)";
    return result;
}

SqlOpenResult SqlDriver::open(const SqlStatement &statement, SqlRowSink &sink)
{
    const quint64 started = GetTickCount64();
    SqlOpenResult result = guarded(statement, [&] { return doOpen(statement, sink); });
    result.elapsedMs = GetTickCount64() - started;
    qCDebug(lcSql).noquote() << statement.text << "(" << result.elapsedMs << "ms,"
                             << result.rowCount << "rows)";
    return result;
}

std::unique_ptr<SqlDriver> createSqlDriver(const QString &protocol)
{
    // Matching is by part and ignores case: "PostgreSQL" and an empty protocol both give the
    // PostgreSQL driver.
    const QString lower = protocol.toLower();
    if (lower.contains(u"mssql"))
        return createTdsDriver();
    if (lower.isEmpty() || lower.contains(u"postgres"))
        return createPgDriver();
    throw EDatabaseError(QString::fromUtf16(sqlmsg::kUnknownProtocol).arg(protocol));
}

namespace {

SqlDriverFactory &driverFactory()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static SqlDriverFactory factory;
    return factory;
}

} // namespace

SqlDriverFactory setSqlDriverFactory(SqlDriverFactory factory)
{
    // Hands back the previous factory so that the caller can put it back later; an empty one
    // restores the choice by protocol.
    return std::exchange(driverFactory(), std::move(factory));
}

std::unique_ptr<SqlDriver> newSqlDriver(const QString &protocol)
{
    const SqlDriverFactory &factory = driverFactory();
    return factory ? factory(protocol) : createSqlDriver(protocol);
}

} // namespace kiv
