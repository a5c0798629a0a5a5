/*
 * Plays the part of an SQL server in memory. Statements from doRun, doExecute and doOpen all go
 * through receive, which records them, classifies them with stepOf, moves the transaction state
 * and raises canned errors; only then do doExecute and doOpen look up a canned result. Results and
 * errors are keyed by the exact statement text and stay in force after use, while a connect error
 * is used up by one connect.
 */
#include "support/recordingdriver.h"

#include "platform/sql/esqlerror.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/sqlscalar.h"

namespace kiv {
namespace {

enum class Step { None, Begin, Commit, Rollback, RollbackTo, Savepoint, Release };

// Transaction control in either dialect, as the layer and the shell send it.
Step stepOf(const QString &sql, SqlDialect dialect)
{
    // Splitting gives at least one element even for an empty text, so front() is valid. The
    // comparisons below are of upper-case words.
    const QStringList words = sql.simplified().toUpper().split(u' ');
    const QString &first = words.front();
    const bool pg = dialect == SqlDialect::PostgreSQL;
    // A bare BEGIN opens a transaction only on PostgreSQL. In the other dialect it can start a
    // block, so "BEGIN TRY" is None and "BEGIN TRAN" is Begin.
    if (first == u"BEGIN" || first == u"START")
        return pg || words.value(1).startsWith(u"TRAN") ? Step::Begin : Step::None;
    if ((first == u"COMMIT" || first == u"END" || first == u"WHILE") && words.contains(u"COMMIT"))
        return Step::Commit;
    // PostgreSQL marks a partial rollback with TO. In the other dialect the word count decides:
    // "ROLLBACK TRAN" has two words and ends the transaction, "ROLLBACK TRAN s1" has three and
    // goes back to s1.
    if (first == u"ROLLBACK")
        return (pg ? words.contains(u"TO") : words.size() >= 3) ? Step::RollbackTo : Step::Rollback;
    if (first == u"ABORT" || (first == u"IF" && words.contains(u"ROLLBACK")))
        return Step::Rollback;
    if (first == u"SAVEPOINT" || first == u"SAVE")
        return Step::Savepoint;
    if (first == u"RELEASE")
        return Step::Release;
    return Step::None;
}

} // namespace

RecordingDriver::Result &RecordingDriver::Result::addRow(std::initializer_list<Variant> values)
{
    std::vector<std::optional<QByteArray>> row;
    std::size_t c = 0;
    for (const Variant &v : values) {
        // The type comes from the column at the same position, so the columns have to be filled in
        // before rows are added; a value beyond them counts as ftUnknown.
        const TFieldType type = c < columns.size() ? columns[c].fieldType : ftUnknown;
        const SqlScalar scalar = SqlScalar::fromParam({v, type});
        row.push_back(scalar.isNull() ? std::nullopt : std::optional(scalar.canonicalText()));
        ++c;
    }
    rows.push_back(std::move(row));
    return *this;
}

RecordingDriver::RecordingDriver(SqlDialect dialect)
    : SqlDriver(dialect)
{ }

RecordingDriver::~RecordingDriver() = default;

SqlColumn RecordingDriver::column(const QString &name, TFieldType type, int size)
{
    SqlColumn c;
    c.name = name;
    c.fieldType = type;
    c.size = size;
    return c;
}

QStringList RecordingDriver::sqlLog() const
{
    QStringList log;
    for (const Call &call : m_calls)
        log.append(call.sql);
    return log;
}

void RecordingDriver::setResult(const QString &sql, Result result)
{
    // receive looks at the errors first, so an old error would hide the new result.
    m_errors.remove(sql);
    m_results.insert(sql, std::move(result));
}

void RecordingDriver::setError(const QString &sql, const QString &message, const QString &sqlState)
{
    m_errors.insert(sql, Failure {message, sqlState});
}

void RecordingDriver::doConnect(const SqlConnectParams &params)
{
    m_connectParams = params;
    if (m_connectError) {
        // Taken out as it is read, so the error does not hit the next connect as well.
        const QString message = *std::exchange(m_connectError, std::nullopt);
        raise({}, Failure {message, {}});
    }
    m_state = ServerState::Idle;
}

void RecordingDriver::doDisconnect() noexcept
{
    m_state = ServerState::Idle;
}

QString RecordingDriver::doRun(const QString &sql)
{
    return receive(sql, {});
}

bool RecordingDriver::doInTransaction()
{
    // A failed transaction counts too: it still has to be ended.
    return m_state != ServerState::Idle;
}

bool RecordingDriver::doStatementNeedsSavepoint()
{
    // False in the Failed state, where receive would refuse the SAVEPOINT itself.
    return dialect() == SqlDialect::PostgreSQL && m_state == ServerState::Open;
}

std::int64_t RecordingDriver::doExecute(const SqlStatement &statement)
{
    receive(statement.text, statement.params);
    const auto found = m_results.constFind(statement.text);
    // Unlike an open, an execute without a canned result passes, with -1 as its count.
    return found != m_results.cend() ? found->rowsAffected : -1;
}

SqlOpenResult RecordingDriver::doOpen(const SqlStatement &statement, SqlRowSink &sink)
{
    receive(statement.text, statement.params);
    m_calls.back().wholeResult = sink.wantsWholeResult();
    const auto found = m_results.constFind(statement.text);
    if (found == m_results.cend())
        raise(statement.text,
            Failure {QString::fromUtf16(sqlmsg::kNoCannedResult).arg(statement.text), {}});
    SqlOpenResult result;
    if (found->columns.empty())
        return result;
    result.hasRowSet = true;
    sink.beginRows(found->columns);
    std::vector<SqlValue> values;
    for (const auto &row : found->rows) {
        values.clear();
        // An empty text gets a non-null pointer and size 0, which keeps it apart from Null.
        for (const std::optional<QByteArray> &v : row)
            values.push_back(
                v ? SqlValue {v->isEmpty() ? "" : v->constData(), v->size()} : SqlValue());
        // Fits the row to the columns: with three columns, a row of two values gains a default
        // SqlValue and a row of four loses its last.
        values.resize(found->columns.size());
        sink.addRow(values);
        ++result.rowCount;
    }
    return result;
}

QString RecordingDriver::receive(const QString &sql, const std::vector<SqlParam> &params)
{
    // Recorded before anything can raise, so refused statements are in the log too.
    m_calls.push_back({sql, params, false});
    const Step step = stepOf(sql, dialect());
    if (m_state == ServerState::Failed && step != Step::Commit && step != Step::Rollback
        && step != Step::RollbackTo)
        raise(sql,
            Failure {QStringLiteral("current transaction is aborted, commands ignored until end "
                                    "of transaction block"),
                QStringLiteral("25P02")});
    // Transaction control returns from this switch; only Step::None goes on to the canned errors.
    switch (step) {
    case Step::Begin:
        m_state = ServerState::Open;
        return QStringLiteral("BEGIN");
    case Step::Commit: {
        const bool doomed = m_state == ServerState::Failed;
        m_state = ServerState::Idle;
        return doomed ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT");
    }
    case Step::Rollback:
        m_state = ServerState::Idle;
        return QStringLiteral("ROLLBACK");
    case Step::RollbackTo:
        m_state = ServerState::Open;
        return QStringLiteral("ROLLBACK");
    case Step::Savepoint:
        return QStringLiteral("SAVEPOINT");
    case Step::Release:
        return QStringLiteral("RELEASE");
    case Step::None:
        break;
    }
    const auto failure = m_errors.constFind(sql);
    if (failure != m_errors.cend()) {
        // The state has to change before raise, which does not return. Outside a transaction, or
        // in the other dialect, an error leaves it as it was.
        if (dialect() == SqlDialect::PostgreSQL && m_state == ServerState::Open)
            m_state = ServerState::Failed;
        raise(sql, *failure);
    }
    return {};
}

void RecordingDriver::raise(const QString &sql, const Failure &failure)
{
    ESqlError::Details details;
    details.serverMessage = failure.message;
    details.nativeCode = failure.sqlState;
    details.statement = sql;
    throw ESqlError(std::move(details));
}

} // namespace kiv
