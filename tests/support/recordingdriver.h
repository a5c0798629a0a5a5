#pragma once

#include "platform/sql/sqldriver.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <vector>

namespace kiv {

// A driver without a server, for tests of the layers above. It records every statement it is
// sent (transaction control included, in the dialect's SQL) with its parameters, answers with
// canned columns and rows, and follows the transaction state as the server would: on PostgreSQL
// a failed statement inside a transaction dooms it until ROLLBACK or ROLLBACK TO SAVEPOINT, and a
// COMMIT of a doomed transaction answers ROLLBACK.
class RecordingDriver : public SqlDriver
{
public:
    struct Call
    {
        QString sql;
        std::vector<SqlParam> params;
        // An open whose sink asked for its result whole (SqlRowSink::wantsWholeResult).
        bool wholeResult = false;
    };

    // What a statement answers: a row set when it has columns, and a row count.
    struct Result
    {
        std::vector<SqlColumn> columns;
        std::vector<std::vector<std::optional<QByteArray>>> rows; // nullopt is Null
        std::int64_t rowsAffected = -1;

        // A row in the columns' forms (see SqlValue); Null and Unassigned give Null.
        Result &addRow(std::initializer_list<Variant> values);
    };

    explicit RecordingDriver(SqlDialect dialect = SqlDialect::PostgreSQL);
    ~RecordingDriver() override;

    static SqlColumn column(const QString &name, TFieldType type, int size = 0);

    const std::vector<Call> &calls() const { return m_calls; }
    QStringList sqlLog() const;
    void clearCalls() { m_calls.clear(); }
    // The parameters the last connect received, after the login prompt.
    const SqlConnectParams &connectParams() const { return m_connectParams; }

    // Statements with exactly this text answer with the result (replacing an earlier result or
    // error). An
    // open of a text without a result raises, so that a test notices what it forgot.
    void setResult(const QString &sql, Result result);
    // Statements with exactly this text raise ESqlError with the message and SQLSTATE.
    void setError(const QString &sql, const QString &message, const QString &sqlState = {});
    // The next connect raises ESqlError with this message.
    void setConnectError(const QString &message) { m_connectError = message; }

protected:
    void doConnect(const SqlConnectParams &params) override;
    void doDisconnect() noexcept override;
    QString doRun(const QString &sql) override;
    bool doInTransaction() override;
    bool doStatementNeedsSavepoint() override;
    std::int64_t doExecute(const SqlStatement &statement) override;
    SqlOpenResult doOpen(const SqlStatement &statement, SqlRowSink &sink) override;

private:
    enum class ServerState { Idle, Open, Failed };
    struct Failure
    {
        QString message;
        QString sqlState;
    };

    // Records the statement, moves the transaction state, raises where the server would.
    // Answers the command tag.
    QString receive(const QString &sql, const std::vector<SqlParam> &params);
    [[noreturn]] void raise(const QString &sql, const Failure &failure);

    std::vector<Call> m_calls;
    QHash<QString, Result> m_results;
    QHash<QString, Failure> m_errors;
    std::optional<QString> m_connectError;
    SqlConnectParams m_connectParams;
    ServerState m_state = ServerState::Idle;
};

} // namespace kiv
