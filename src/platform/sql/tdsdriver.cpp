#include "platform/sql/tdsdriver.h"

#include "platform/core/exceptions.h"
#include "platform/core/strutils.h"
#include "platform/sql/esqlerror.h"
#include "platform/sql/sqlcancelled.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/sqltext.h"
#include "platform/sql/sqlvaluetext.h"
#include "platform/sql/sqlwaitwatch.h"
#include "platform/sql/tdsmessagerouter.h"
#include "platform/sql/tdsrpccall.h"
#include "platform/sql/tdstypes.h"
#include "platform/sql/tdsvaluetext.h"

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <poll.h>
#include <sybdb.h>
#include <sys/socket.h>
#include <type_traits>
#include <utility>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

struct LoginDeleter
{
    void operator()(LOGINREC *login) const { dbloginfree(login); }
};
struct ProcessDeleter
{
    void operator()(DBPROCESS *process) const { dbclose(process); }
};

// Messages from a process not yet known go to the connecting driver.
class ConnectScope
{
public:
    explicit ConnectScope(TdsMessageRouter::Inbox *inbox)
    {
        TdsMessageRouter::instance().setConnectInbox(inbox);
    }
    ~ConnectScope() { TdsMessageRouter::instance().setConnectInbox(nullptr); }
    ConnectScope(const ConnectScope &) = delete;
    ConnectScope &operator=(const ConnectScope &) = delete;
};

// Keeps the first value of the first row.
class FirstValueSink : public SqlRowSink
{
public:
    void beginRows(std::span<const SqlColumn>) override { }
    void addRow(std::span<const SqlValue> values) override
    {
        if (!m_seen && !values.empty() && !values[0].isNull())
            m_value = QByteArray(values[0].data, qsizetype(values[0].size));
        m_seen = true;
    }
    const QByteArray &value() const { return m_value; }

private:
    bool m_seen = false;
    QByteArray m_value;
};

// The server's message number of a lock request that ran out of LOCK_TIMEOUT.
constexpr int kLockRequestTimeOut = 1222;
// The deadlock's victim: the server has rolled its whole transaction back.
constexpr int kDeadlockVictim = 1205;
// A procedure ended with another count of open transactions than it began with.
constexpr int kTransactionCountMismatch = 266;

const QString kTransactionCountQuestion = QStringLiteral("SELECT @@TRANCOUNT");
// Its bit 2 is IMPLICIT_TRANSACTIONS.
const QString kImplicitTransactionsQuestion = QStringLiteral("SELECT @@OPTIONS & 2");

// How long a cancelled statement may take to end before the client gives the server up.
constexpr auto kTdsCancelGrace = std::chrono::seconds(2);

class TdsDriver final : public SqlDriver, private TdsWaitPolicy
{
public:
    TdsDriver()
        : SqlDriver(SqlDialect::SqlServer)
    { }
    ~TdsDriver() override { doDisconnect(); }

protected:
    void doConnect(const SqlConnectParams &params) override
    {
        TdsMessageRouter::initLibrary();
        std::unique_ptr<LOGINREC, LoginDeleter> login(dblogin());
        if (!login)
            throw EOutOfMemory(QStringLiteral("db-library"));
        DBSETLUSER(login.get(), params.user.toUtf8().constData());
        DBSETLPWD(login.get(), params.password.toUtf8().constData());
        DBSETLAPP(login.get(), "kivb");
        // UTF-8 on the client and TDS 7.4, so that nvarchar data survives both ways.
        DBSETLCHARSET(login.get(), "UTF-8");
        DBSETLVERSION(login.get(), DBVERSION_74);
        if (!params.database.isEmpty())
            DBSETLDBNAME(login.get(), params.database.toUtf8().constData());
        QString server = params.hostName;
        if (params.port > 0)
            server += u':' + QString::number(params.port);
        m_messages.clear();
        DBPROCESS *process = nullptr;
        {
            const ConnectScope scope(&m_messages);
            // A process-wide setting: every connect sets its own.
            dbsetlogintime(params.connectTimeout > 0 ? params.connectTimeout : 0);
            process = dbopen(login.get(), server.toUtf8().constData());
        }
        if (!process)
            throw tdsBatchError(m_messages, {});
        m_process.reset(process);
        m_implicitTransactions = false;
        TdsMessageRouter::instance().attach(process, &m_messages);
        TdsMessageRouter::setWaitPolicy(process, this);
        // Made by every connect, so a reconnect's session has them too.
        try {
            doRun(tdsSessionSetup(params));
        } catch (...) {
            doDisconnect();
            throw;
        }
    }

    void doDisconnect() noexcept override
    {
        if (!m_process)
            return;
        TdsMessageRouter::instance().detach(m_process.get());
        m_process.reset();
    }

    // dbdead knows only of a loss db-library has met already; the end of an idle connection
    // waits unread on its socket (SQL Server says nothing when it ends a session). db-library
    // keeps no transaction state of its own: the layer's level tells whether work was open
    // (followingTransactions keeps it true for transactions that statements began).
    void doCheckAlive() noexcept override
    {
        DBPROCESS *process = m_process.get();
        if (!process || (!DBDEAD(process) && !tdsSocketEnded(DBIORDESC(process))))
            return;
        const bool open = transactionLevel() > 0;
        doDisconnect();
        markLost(QString::fromUtf16(sqlmsg::kServerClosedConnection), open);
    }

    bool doAwaitInput(int ms) noexcept override
    {
        pollfd fd {m_process ? DBIORDESC(m_process.get()) : -1, POLLIN, 0};
        return fd.fd >= 0 && ::poll(&fd, 1, ms) > 0;
    }

    QString doRun(const QString &sql) override
    {
        send(SqlStatement {sql, {}, statementTimeout()});
        consume(nullptr, sql);
        return {};
    }

    bool doInTransaction() override
    {
        return serverNumber(kTransactionCountQuestion, kTransactionCountQuestion) > 0;
    }

    void doStatementEnded() noexcept override
    {
        if (SqlWaitWatcher *watcher = std::exchange(m_waitWatcher, nullptr))
            watcher->waitEnded();
    }

    // A failed statement does not doom a SQL Server transaction.
    bool doStatementNeedsSavepoint() override { return false; }

    std::int64_t doExecute(const SqlStatement &statement) override
    {
        return followingTransactions(statement.text, [&] {
            send(statement);
            return consume(nullptr, statement.text).rowsAffected;
        });
    }

    SqlOpenResult doOpen(const SqlStatement &statement, SqlRowSink &sink) override
    {
        return followingTransactions(statement.text, [&] {
            send(statement);
            return consume(&sink, statement.text).open;
        });
    }

private:
    struct Outcome
    {
        SqlOpenResult open;
        std::int64_t rowsAffected = -1;
    };

    // What has happened to the running statement's wait.
    struct Wait
    {
        int limitSeconds = 0;
        bool cancelSent = false;
        std::chrono::steady_clock::time_point cancelSentAt;
        bool userCancel = false;
        bool userBreak = false; // the cancel is the user's break of the wait
        bool timedOut = false;
    };

    // A number the server answers `question` with; `statement` names the batch in an error.
    std::int64_t serverNumber(const QString &question, const QString &statement)
    {
        FirstValueSink sink;
        send(SqlStatement {question, {}, statementTimeout()});
        consume(&sink, statement);
        std::int64_t number = 0;
        parseSqlInteger(
            std::string_view(sink.value().constData(), std::size_t(sink.value().size())), number);
        return number;
    }

    // A transaction a script begins with its own BEGIN TRAN (or a procedure leaves open, or a
    // write opens under IMPLICIT_TRANSACTIONS) is work a lost connection takes with it, as the
    // layer's own is; db-library tells nothing of it, so after a text that may begin or end one
    // the server is asked. Until it answers the transaction counts as open: a loss in between is
    // told, not hidden by a reconnect.
    template<typename Run>
    std::invoke_result_t<Run &> followingTransactions(const QString &text, Run &&run)
    {
        const bool implicitBefore = m_implicitTransactions;
        auto result = [&] {
            try {
                return run();
            } catch (...) {
                const bool mismatch = std::any_of(
                    m_messages.begin(), m_messages.end(), [](const SqlServerMessage &m) {
                        return m.number == kTransactionCountMismatch;
                    });
                if (m_process && !DBDEAD(m_process.get()))
                    askAfterFailure(text, implicitBefore, mismatch);
                throw;
            }
        }();
        if (m_process)
            learnTransactionState(text, implicitBefore, false);
        return result;
    }

    // Asks what the batch may have changed: the session's IMPLICIT_TRANSACTIONS mode (a SET
    // may stand in a branch, or fail), then its transaction count. A write opens a transaction
    // when the mode was on before the batch or is on after it.
    void learnTransactionState(const QString &text, bool implicitBefore, bool mismatch)
    {
        bool ask = mismatch || tdsMayOpenTransaction(text, implicitBefore);
        if (ask)
            markServerTransaction(true);
        if (tdsMaySetImplicitTransactions(text)) {
            m_implicitTransactions = (serverNumber(kImplicitTransactionsQuestion, text) & 2) != 0;
            if (!ask && tdsMayOpenTransaction(text, m_implicitTransactions)) {
                ask = true;
                markServerTransaction(true);
            }
        }
        if (ask)
            markServerTransaction(serverNumber(kTransactionCountQuestion, text) > 0);
    }

    // The batch's own error goes on; a loss met while asking is told by the next action when
    // work may have been open.
    void askAfterFailure(const QString &text, bool implicitBefore, bool mismatch) noexcept
    {
        try {
            learnTransactionState(text, implicitBefore, mismatch);
        } catch (...) {
            if (isLost())
                markLost(lossText(), lostTransaction());
        }
    }

    bool interruptRequested() override
    {
        if (m_wait.cancelSent) {
            // The server does not answer the cancel either.
            return std::chrono::steady_clock::now() - m_wait.cancelSentAt > kTdsCancelGrace;
        }
        if (cancelRequested())
            return true;
        // A wait past the first answer (a later statement of the batch, rows that come slowly)
        // reaches the watcher at db-library's pace, about once a second.
        SqlWaitWatcher *watcher = sqlWaitWatcher();
        return watcher && userBreaks(*watcher);
    }

    bool cancelOnTimeout() override
    {
        if (m_wait.cancelSent)
            return false;
        m_wait.cancelSent = true;
        m_wait.cancelSentAt = std::chrono::steady_clock::now();
        if (cancelRequested())
            m_wait.userCancel = true;
        else if (!m_wait.userCancel)
            m_wait.timedOut = true;
        return true;
    }

    // Tells the watcher that the statement still waits; true when the user breaks the wait.
    bool userBreaks(SqlWaitWatcher &watcher)
    {
        m_waitWatcher = &watcher;
        if (!watcher.stillWaiting())
            return false;
        m_wait.userCancel = true;
        m_wait.userBreak = true;
        return true;
    }

    // While the thread has a wait watcher, the first answer to a batch is waited for here rather
    // than inside db-library, whose interrupt handler runs only once a second: the watcher
    // hears of the wait every tick. db-library holds nothing of the answer yet, so the socket
    // tells when it comes. The time limit, a cancel and the user's break end the wait as they
    // do inside db-library: the batch is cancelled and the connection stays usable.
    void awaitFirstAnswer(const QString &statement)
    {
        SqlWaitWatcher *watcher = sqlWaitWatcher();
        const int fd = watcher ? DBIORDESC(m_process.get()) : -1;
        if (fd < 0)
            return;
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = m_wait.limitSeconds > 0
            ? Clock::now() + std::chrono::seconds(m_wait.limitSeconds)
            : Clock::time_point::max();
        for (;;) {
            int waitMs = SqlWaitWatcher::kTickMs;
            if (deadline != Clock::time_point::max()) {
                const auto left
                    = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                waitMs = int(std::clamp<std::int64_t>(left, 0, waitMs));
            }
            pollfd polled {fd, POLLIN, 0};
            const int ready = ::poll(&polled, 1, waitMs);
            // The answer, or the socket's end or error, which db-library reads and reports.
            if (ready > 0 || (ready < 0 && errno != EINTR))
                return;
            if (cancelRequested()) {
                m_wait.userCancel = true;
                break;
            }
            if (Clock::now() >= deadline) {
                m_wait.timedOut = true;
                break;
            }
            if (ready == 0 && userBreaks(*watcher))
                break;
        }
        cancelBatch();
        fail(statement);
    }

    // A text without parameters goes as a plain batch, one with parameters as sp_executesql.
    void send(const SqlStatement &statement)
    {
        DBPROCESS *process = m_process.get();
        m_messages.clear();
        m_wait = Wait();
        m_wait.limitSeconds = timeoutOf(statement);
        // The query time is process-wide; statements run one at a time, each with its own.
        dbsettime(m_wait.limitSeconds);
        RETCODE sent = FAIL;
        if (statement.params.empty()) {
            sent = dbcmd(process, statement.text.toUtf8().constData());
            if (sent == SUCCEED)
                sent = dbsqlsend(process);
            if (sent == SUCCEED) {
                awaitFirstAnswer(statement.text);
                sent = dbsqlok(process);
            }
        } else {
            const TdsRpcCall call = TdsRpcCall::executeSql(statement);
            sent = dbrpcinit(process, TdsRpcCall::kProcedure, 0);
            for (const TdsRpcParam &p : call.params) {
                if (sent != SUCCEED)
                    break;
                sent = dbrpcparam(process, p.name.isEmpty() ? nullptr : p.name.constData(), 0,
                    p.type, -1, p.length,
                    p.isNull() ? nullptr
                               : reinterpret_cast<BYTE *>(const_cast<char *>(p.data.constData())));
            }
            if (sent == SUCCEED)
                sent = dbrpcsend(process);
            if (sent == SUCCEED) {
                awaitFirstAnswer(statement.text);
                sent = dbsqlok(process);
            }
        }
        if (sent != SUCCEED) {
            cancelBatch();
            fail(statement.text);
        }
    }

    // Reads every result of the batch; the first one with columns goes to the sink.
    Outcome consume(SqlRowSink *sink, const QString &statement)
    {
        DBPROCESS *process = m_process.get();
        Outcome outcome;
        bool failed = false;
        RETCODE status;
        while ((status = dbresults(process)) != NO_MORE_RESULTS) {
            if (status == FAIL) {
                failed = true;
                if (DBDEAD(process))
                    break;
                continue;
            }
            if (dbnumcols(process) > 0) {
                if (sink && !outcome.open.hasRowSet) {
                    outcome.open.hasRowSet = true;
                    outcome.open.rowCount = fetch(*sink);
                } else {
                    dbcanquery(process);
                }
            }
            if (DBCOUNT(process) >= 0)
                outcome.rowsAffected = DBCOUNT(process);
        }
        for (const SqlServerMessage &m : m_messages)
            failed = failed || m.isError();
        if (failed)
            fail(statement);
        return outcome;
    }

    std::int64_t fetch(SqlRowSink &sink)
    {
        DBPROCESS *process = m_process.get();
        const int count = dbnumcols(process);
        std::vector<SqlColumn> columns;
        for (int c = 1; c <= count; ++c)
            columns.push_back(tdsColumn(describe(c)));
        std::vector<SqlValue> values(static_cast<std::size_t>(count));
        std::vector<QByteArray> buffers(static_cast<std::size_t>(count));
        std::int64_t rows = 0;
        try {
            sink.beginRows(columns);
            STATUS row;
            while ((row = dbnextrow(process)) != NO_MORE_ROWS) {
                if (row == FAIL)
                    break;
                if (cancelRequested()) {
                    m_wait.userCancel = true;
                    throw EAbort(QString::fromUtf16(sqlmsg::kCancelled));
                }
                if (row != REG_ROW)
                    continue;
                for (int c = 1; c <= count; ++c)
                    values[std::size_t(c - 1)] = value(c, buffers[std::size_t(c - 1)]);
                sink.addRow(values);
                ++rows;
            }
        } catch (...) {
            cancelBatch();
            if (DBDEAD(process)) {
                doDisconnect();
                markLost(QString::fromUtf16(sqlmsg::kCancelledConnectionClosed));
                if (m_wait.userCancel)
                    throwCancelled(true);
            }
            throw;
        }
        return rows;
    }

    // dbcancel waits for the server to confirm the cancel. From now on the interrupt handler
    // gives a silent server up after the grace period, also where no time limit and no user's
    // cancel would ever end that wait (a sink that failed, a send that failed).
    void cancelBatch() noexcept
    {
        if (!m_wait.cancelSent) {
            m_wait.cancelSent = true;
            m_wait.cancelSentAt = std::chrono::steady_clock::now();
        }
        dbcancel(m_process.get());
    }

    TdsColumnInfo describe(int column)
    {
        DBPROCESS *process = m_process.get();
        TdsColumnInfo info;
        info.name = QString::fromUtf8(dbcolname(process, column));
        DBCOL2 col {};
        col.SizeOfStruct = sizeof col;
        // dbtablecolinfo fills the server's part (DBCOL2); dbcolinfo leaves it zero, which typed
        // every column as a memo.
        if (dbtablecolinfo(process, column, reinterpret_cast<DBCOL *>(&col)) == SUCCEED) {
            info.serverType = col.ServerType;
            info.serverMaxLength = col.ServerMaxLength;
            info.precision = col.Precision;
            info.scale = col.Scale;
            info.declaration = QString::fromUtf8(col.ServerTypeDeclaration);
        } else {
            info.serverType = dbcoltype(process, column);
            info.serverMaxLength = dbcollen(process, column);
        }
        return info;
    }

    SqlValue value(int column, QByteArray &buffer)
    {
        DBPROCESS *process = m_process.get();
        const BYTE *data = dbdata(process, column);
        if (!data)
            return {};
        const int length = dbdatlen(process, column);
        if (tdsValueText(process, dbcoltype(process, column), data, length, buffer))
            return {buffer.constData(), buffer.size()};
        return {length > 0 ? reinterpret_cast<const char *>(data) : "", length};
    }

    [[noreturn]] void throwCancelled(bool connectionClosed) const
    {
        throwSqlCancelled(m_wait.userBreak, connectionClosed);
    }

    [[noreturn]] void fail(const QString &statement)
    {
        ESqlError error = tdsBatchError(m_messages, statement);
        if (error.nativeNumber() == kDeadlockVictim)
            markTransactionEnded();
        const bool dead = m_process && DBDEAD(m_process.get());
        if (dead) {
            doDisconnect();
            markLost(error.message());
        }
        if (m_wait.userCancel)
            throwCancelled(dead);
        if (m_wait.timedOut)
            throw ESqlTimeout(
                QString::fromUtf16(dead ? sqlmsg::kServerSilent : sqlmsg::kStatementTimeout)
                    .arg(m_wait.limitSeconds),
                error.details());
        // db-library's text alone ("Read from the server failed") does not tell the user that
        // the connection and the transaction's work are gone.
        if (dead)
            throw ESqlError(QString::fromUtf16(sqlmsg::kConnectionLost) + u'\n' + error.message(),
                error.details());
        throw error;
    }

    std::unique_ptr<DBPROCESS, ProcessDeleter> m_process;
    TdsMessageRouter::Inbox m_messages;
    Wait m_wait;
    SqlWaitWatcher *m_waitWatcher = nullptr; // told that the running statement waits
    bool m_implicitTransactions = false; // the session's mode, as the server last said
};

} // namespace

std::unique_ptr<SqlDriver> createTdsDriver()
{
    return std::make_unique<TdsDriver>();
}

QString tdsSessionSetup(const SqlConnectParams &params)
{
    const qint64 ms = params.lockTimeout > 0
        ? std::min<qint64>(qint64(params.lockTimeout) * 1000, std::numeric_limits<int>::max())
        : -1;
    QString sql = QStringLiteral("SET LOCK_TIMEOUT ") + QString::number(ms);
    const QString isolation = isolationLevelSql(params.isolationLevel);
    if (!isolation.isEmpty())
        sql += QStringLiteral("; SET TRANSACTION ISOLATION LEVEL ") + isolation;
    return sql;
}

ESqlError tdsBatchError(const std::vector<SqlServerMessage> &messages, const QString &statement)
{
    std::vector<const SqlServerMessage *> errors;
    for (auto source : {SqlServerMessage::Source::Server, SqlServerMessage::Source::Client}) {
        for (const SqlServerMessage &m : messages) {
            if (m.source == source && m.isError())
                errors.push_back(&m);
        }
        if (!errors.empty())
            break;
    }
    ESqlError::Details details;
    details.statement = statement;
    details.messages = messages;
    if (errors.empty()) {
        details.serverMessage = QString::fromUtf16(sqlmsg::kClientLibraryFailed);
        return ESqlError(std::move(details));
    }
    QStringList lines;
    for (const SqlServerMessage *m : errors)
        lines.append(m->text);
    const SqlServerMessage &first = *errors.front();
    details.serverMessage = first.text;
    details.nativeNumber = first.number;
    details.nativeCode = QString::number(first.number);
    details.severity = first.severity;
    if (first.source == SqlServerMessage::Source::Server && first.number == kLockRequestTimeOut)
        lines.prepend(QString::fromUtf16(sqlmsg::kLockTimeout));
    return ESqlError(lines.join(u'\n'), std::move(details));
}

bool tdsMayChangeTransactions(const QString &text)
{
    return hasSqlKeyword(
        text, SqlDialect::SqlServer, {u"TRAN", u"TRANSACTION", u"COMMIT", u"ROLLBACK"});
}

bool tdsMaySetImplicitTransactions(const QString &text)
{
    return hasSqlKeyword(text, SqlDialect::SqlServer, {u"IMPLICIT_TRANSACTIONS", u"ANSI_DEFAULTS"});
}

bool tdsCallsProcedureByName(const QString &text)
{
    // The words a statement of T-SQL begins with.
    static const QSet<QString> kStatementWords {u"ADD"_s, u"ALTER"_s, u"BACKUP"_s, u"BEGIN"_s,
        u"BREAK"_s, u"BULK"_s, u"CHECKPOINT"_s, u"CLOSE"_s, u"COMMIT"_s, u"CONTINUE"_s, u"CREATE"_s,
        u"DBCC"_s, u"DEALLOCATE"_s, u"DECLARE"_s, u"DELETE"_s, u"DENY"_s, u"DISABLE"_s, u"DROP"_s,
        u"ELSE"_s, u"ENABLE"_s, u"END"_s, u"EXEC"_s, u"EXECUTE"_s, u"FETCH"_s, u"GET"_s, u"GOTO"_s,
        u"GRANT"_s, u"IF"_s, u"INSERT"_s, u"KILL"_s, u"MERGE"_s, u"MOVE"_s, u"OPEN"_s, u"PRINT"_s,
        u"RAISERROR"_s, u"READTEXT"_s, u"RECEIVE"_s, u"RECONFIGURE"_s, u"RESTORE"_s, u"RETURN"_s,
        u"REVERT"_s, u"REVOKE"_s, u"ROLLBACK"_s, u"SAVE"_s, u"SELECT"_s, u"SEND"_s, u"SET"_s,
        u"SETUSER"_s, u"SHUTDOWN"_s, u"THROW"_s, u"TRUNCATE"_s, u"UPDATE"_s, u"UPDATETEXT"_s,
        u"USE"_s, u"WAITFOR"_s, u"WHILE"_s, u"WITH"_s, u"WRITETEXT"_s};
    const qsizetype start = leadingSqlTokenStart(text, SqlDialect::SqlServer);
    if (start >= text.size())
        return false;
    const QChar first = text[start];
    // A quoted name ([dbo].[p]) or a temporary procedure (#p).
    if (first == u'[' || first == u'"' || first == u'#')
        return true;
    if (!isWordChar(first))
        return false;
    return !kStatementWords.contains(leadingSqlKeyword(text, SqlDialect::SqlServer));
}

bool tdsMayOpenTransaction(const QString &text, bool implicitTransactions)
{
    if (tdsMayChangeTransactions(text)
        || hasSqlKeyword(text, SqlDialect::SqlServer, {u"EXEC", u"EXECUTE", u"SP_EXECUTESQL"})
        || tdsCallsProcedureByName(text))
        return true;
    // The statements that open a transaction under IMPLICIT_TRANSACTIONS and may write; a
    // transaction a read opened loses nothing with the connection.
    return implicitTransactions
        && hasSqlKeyword(text, SqlDialect::SqlServer,
            {u"INSERT", u"UPDATE", u"DELETE", u"MERGE", u"TRUNCATE", u"CREATE", u"ALTER", u"DROP",
                u"GRANT", u"REVOKE", u"DENY", u"INTO", u"UPDATETEXT", u"WRITETEXT"});
}

bool tdsSocketEnded(int fd)
{
    if (fd < 0)
        return false;
    pollfd polled {fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&polled, 1, 0) <= 0)
        return false;
    // The server never closes its half alone: a closed half is the connection's end.
    if (polled.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))
        return true;
    char byte = 0;
    ssize_t got;
    do
        got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    while (got < 0 && errno == EINTR);
    // Something the server sent and nobody read yet: the connection is there.
    if (got > 0)
        return false;
    return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

} // namespace kiv
