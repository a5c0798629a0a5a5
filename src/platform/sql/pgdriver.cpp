#include "platform/sql/pgdriver.h"

#include "platform/core/exceptions.h"
#include "platform/sql/esqlerror.h"
#include "platform/sql/pgtypes.h"
#include "platform/sql/sqllog.h"
#include "platform/sql/sqlscalar.h"

#include <libpq-fe.h>
#include <optional>
#include <vector>

namespace kiv {
namespace {

struct ConnectionDeleter
{
    void operator()(PGconn *connection) const { PQfinish(connection); }
};
struct ResultDeleter
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using ConnectionPtr = std::unique_ptr<PGconn, ConnectionDeleter>;
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// Session settings the value readers rely on. lc_monetary C makes money read "-$1,234.56".
const char kSessionOptions[] = "-c DateStyle=ISO -c standard_conforming_strings=on "
                               "-c bytea_output=hex -c lc_monetary=C -c extra_float_digits=3";

// libpq ends its messages with a line break; the text itself stays as the server wrote it.
QString clientText(const char *text)
{
    QString message = QString::fromUtf8(text);
    while (message.endsWith(u'\n'))
        message.chop(1);
    return message;
}

// Server notices ("drop cascades to …") go to the layer's log instead of the standard error.
void logNotice(void *, const char *message)
{
    qCDebug(lcSql).noquote() << clientText(message);
}

ESqlError resultError(const PGresult *result, const QString &statement)
{
    ESqlError::Details details;
    details.statement = statement;
    details.nativeCode = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    const char *primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    details.serverMessage
        = primary ? QString::fromUtf8(primary) : clientText(PQresultErrorMessage(result));
    QString message = details.serverMessage;
    for (auto field : {PG_DIAG_MESSAGE_DETAIL, PG_DIAG_MESSAGE_HINT}) {
        if (const char *text = PQresultErrorField(result, field))
            message += u'\n' + QString::fromUtf8(text);
    }
    return ESqlError(message, std::move(details));
}

ESqlError connectionError(const PGconn *connection, const QString &statement)
{
    ESqlError::Details details;
    details.statement = statement;
    details.serverMessage = clientText(PQerrorMessage(connection));
    return ESqlError(std::move(details));
}

// The parameter arrays of PQexecParams, owning the texts they point at.
class BoundParams
{
public:
    explicit BoundParams(const std::vector<SqlParam> &params)
    {
        const std::size_t n = params.size();
        m_data.resize(n);
        m_values.resize(n, nullptr);
        m_lengths.resize(n, 0);
        m_formats.resize(n, 0);
        m_types.resize(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const SqlScalar value = SqlScalar::fromParam(params[i]);
            if (value.isNull())
                continue;
            m_data[i] = value.canonicalText();
            m_values[i] = m_data[i].constData();
            m_lengths[i] = int(m_data[i].size());
            if (value.kind() == SqlScalar::Kind::Bytes) {
                m_formats[i] = 1;
                m_types[i] = pgoid::kBytea;
            }
        }
    }

    int count() const { return int(m_values.size()); }
    const Oid *types() const { return m_types.data(); }
    const char *const *values() const { return m_values.data(); }
    const int *lengths() const { return m_lengths.data(); }
    const int *formats() const { return m_formats.data(); }

private:
    std::vector<QByteArray> m_data;
    std::vector<const char *> m_values;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
    std::vector<Oid> m_types;
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Turns the text forms that are not yet the layer's forms into them, one row at a time, and hands
// the row to the sink. Buffers are reused from row to row.
class RowReader
{
public:
    explicit RowReader(SqlRowSink &sink)
        : m_sink(sink)
    { }

    // A result with rows: the final empty one of single-row mode, or all rows at once.
    void read(const PGresult *result)
    {
        if (!m_described)
            describe(result);
        const int rows = PQntuples(result);
        for (int row = 0; row < rows; ++row)
            deliver(result, row);
    }

    SqlOpenResult outcome() const
    {
        SqlOpenResult result;
        result.hasRowSet = m_described;
        result.rowCount = m_rowCount;
        return result;
    }

private:
    enum class Form { Plain, Bytea, Money };

    void describe(const PGresult *result)
    {
        const int n = PQnfields(result);
        std::vector<SqlColumn> columns;
        columns.reserve(std::size_t(n));
        m_forms.assign(std::size_t(n), Form::Plain);
        m_buffers.assign(std::size_t(n), QByteArray());
        m_values.assign(std::size_t(n), SqlValue());
        for (int c = 0; c < n; ++c) {
            const Oid type = PQftype(result, c);
            columns.push_back(
                pgColumn(QString::fromUtf8(PQfname(result, c)), type, PQfmod(result, c)));
            if (type == pgoid::kBytea)
                m_forms[std::size_t(c)] = Form::Bytea;
            else if (type == pgoid::kMoney)
                m_forms[std::size_t(c)] = Form::Money;
        }
        m_described = true;
        m_sink.beginRows(columns);
    }

    void deliver(const PGresult *result, int row)
    {
        for (std::size_t c = 0; c < m_values.size(); ++c) {
            const int column = int(c);
            if (PQgetisnull(result, row, column)) {
                m_values[c] = SqlValue();
                continue;
            }
            const char *text = PQgetvalue(result, row, column);
            const int length = PQgetlength(result, row, column);
            if (m_forms[c] == Form::Plain)
                m_values[c] = SqlValue {text, length};
            else
                m_values[c] = converted(c, text, length);
        }
        m_sink.addRow(m_values);
        ++m_rowCount;
    }

    SqlValue converted(std::size_t c, const char *text, int length)
    {
        QByteArray &out = m_buffers[c];
        out.clear();
        if (m_forms[c] == Form::Bytea) {
            // "\x" and two hexadecimal digits per byte.
            for (int i = 2; i + 1 < length; i += 2)
                out.append(char(hexDigit(text[i]) * 16 + hexDigit(text[i + 1])));
        } else {
            // "-$1,234.56": the sign, the digits and the point.
            for (int i = 0; i < length; ++i) {
                const char ch = text[i];
                if (ch == '-' || ch == '.' || (ch >= '0' && ch <= '9'))
                    out.append(ch);
            }
        }
        // An empty array has no data pointer of its own; the layer's empty value has one.
        return SqlValue {out.isEmpty() ? "" : out.constData(), out.size()};
    }

    SqlRowSink &m_sink;
    bool m_described = false;
    std::int64_t m_rowCount = 0;
    std::vector<Form> m_forms;
    std::vector<QByteArray> m_buffers;
    std::vector<SqlValue> m_values;
};

class PgDriver final : public SqlDriver
{
public:
    PgDriver()
        : SqlDriver(SqlDialect::PostgreSQL)
    { }
    ~PgDriver() override { doDisconnect(); }

protected:
    void doConnect(const SqlConnectParams &params) override
    {
        const QByteArray host = params.hostName.toUtf8();
        const QByteArray port = params.port > 0 ? QByteArray::number(params.port) : QByteArray();
        const QByteArray database = params.database.toUtf8();
        const QByteArray user = params.user.toUtf8();
        const QByteArray password = params.password.toUtf8();
        std::vector<const char *> keys;
        std::vector<const char *> values;
        auto add = [&](const char *key, const char *value) {
            if (*value) {
                keys.push_back(key);
                values.push_back(value);
            }
        };
        add("host", host.constData());
        add("port", port.constData());
        add("dbname", database.constData());
        add("user", user.constData());
        add("password", password.constData());
        add("client_encoding", "UTF8");
        add("options", kSessionOptions);
        add("fallback_application_name", "kivb");
        keys.push_back(nullptr);
        values.push_back(nullptr);
        // expand_dbname 0: a database name is a name, never a connection text.
        ConnectionPtr connection(PQconnectdbParams(keys.data(), values.data(), 0));
        if (!connection)
            throw EOutOfMemory(QStringLiteral("libpq"));
        if (PQstatus(connection.get()) != CONNECTION_OK)
            throw connectionError(connection.get(), {});
        PQsetNoticeProcessor(connection.get(), &logNotice, nullptr);
        m_connection = std::move(connection);
        const QString isolation = isolationLevelSql(params.isolationLevel);
        try {
            if (!isolation.isEmpty())
                doRun(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL ")
                    + isolation);
        } catch (...) {
            doDisconnect();
            throw;
        }
    }

    void doDisconnect() noexcept override { m_connection.reset(); }

    QString doRun(const QString &sql) override
    {
        ResultPtr result(PQexec(m_connection.get(), sql.toUtf8().constData()));
        check(result.get(), sql);
        return QString::fromLatin1(PQcmdStatus(result.get()));
    }

    bool doInTransaction() override
    {
        const PGTransactionStatusType status = PQtransactionStatus(m_connection.get());
        return status != PQTRANS_IDLE && status != PQTRANS_UNKNOWN;
    }

    bool doStatementNeedsSavepoint() override
    {
        return PQtransactionStatus(m_connection.get()) == PQTRANS_INTRANS;
    }

    std::int64_t doExecute(const SqlStatement &statement) override
    {
        const BoundParams params(statement.params);
        ResultPtr result(
            PQexecParams(m_connection.get(), statement.text.toUtf8().constData(), params.count(),
                params.types(), params.values(), params.lengths(), params.formats(), 0));
        check(result.get(), statement.text);
        const char *rows = PQcmdTuples(result.get());
        return *rows ? QByteArray(rows).toLongLong() : -1;
    }

    SqlOpenResult doOpen(const SqlStatement &statement, SqlRowSink &sink) override
    {
        const BoundParams params(statement.params);
        PGconn *connection = m_connection.get();
        if (!PQsendQueryParams(connection, statement.text.toUtf8().constData(), params.count(),
                params.types(), params.values(), params.lengths(), params.formats(), 0))
            fail(connectionError(connection, statement.text));
        // When single-row mode is refused the rows come in one result; the reader takes both.
        PQsetSingleRowMode(connection);
        RowReader reader(sink);
        std::optional<ESqlError> error;
        try {
            while (PGresult *raw = PQgetResult(connection)) {
                const ResultPtr result(raw);
                const ExecStatusType status = PQresultStatus(raw);
                if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK)
                    reader.read(raw);
                else if (status != PGRES_COMMAND_OK && !error)
                    error = resultError(raw, statement.text);
            }
        } catch (...) {
            cancelAndDrain();
            throw;
        }
        if (error)
            fail(*error);
        return reader.outcome();
    }

private:
    void check(const PGresult *result, const QString &statement)
    {
        if (!result)
            fail(connectionError(m_connection.get(), statement));
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(resultError(result, statement));
    }

    [[noreturn]] void fail(const ESqlError &error)
    {
        if (PQstatus(m_connection.get()) == CONNECTION_BAD) {
            m_connection.reset();
            markDisconnected();
        }
        throw error;
    }

    // The sink gave up in the middle of a result: stop the server and read what is in flight,
    // so that the connection is ready for the next statement.
    void cancelAndDrain() noexcept
    {
        PGconn *connection = m_connection.get();
        if (PGcancel *cancel = PQgetCancel(connection)) {
            char reason[256];
            PQcancel(cancel, reason, int(sizeof reason));
            PQfreeCancel(cancel);
        }
        while (PGresult *rest = PQgetResult(connection))
            PQclear(rest);
    }

    ConnectionPtr m_connection;
};

} // namespace

std::unique_ptr<SqlDriver> createPgDriver()
{
    return std::make_unique<PgDriver>();
}

} // namespace kiv
