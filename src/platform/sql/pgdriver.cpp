#include "platform/sql/pgdriver.h"

#include "platform/core/exceptions.h"
#include "platform/sql/esqlerror.h"
#include "platform/sql/pgbinary.h"
#include "platform/sql/pgtypes.h"
#include "platform/sql/sqlcancelled.h"
#include "platform/sql/sqlcancelrequest.h"
#include "platform/sql/sqllog.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/sqlrowpipe.h"
#include "platform/sql/sqlscalar.h"
#include "platform/sql/sqlwaitwatch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <libpq-fe.h>
#include <limits>
#include <mutex>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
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
struct CancelDeleter
{
    void operator()(PGcancel *cancel) const { PQfreeCancel(cancel); }
};
using ConnectionPtr = std::unique_ptr<PGconn, ConnectionDeleter>;
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;
// Shared with the threads that send cancel requests, which may outlive the driver.
using CancelPtr = std::shared_ptr<PGcancel>;

// Past a statement's limit a healthy server has ended it with its own timeout error; this much
// later the client asks it to cancel.
constexpr auto kTimeoutSlack = std::chrono::seconds(1);
// How long a cancelled statement may take to end before the client gives the server up.
constexpr auto kCancelGrace = std::chrono::seconds(2);
// Rows read on the caller's thread before the rest of a result is read by a thread of its own:
// past them the result is long enough that reading beside storing pays for the thread.
constexpr std::int64_t kRowsReadHere = 4096;

// Statement texts whose columns a connection remembers (see doOpen); past them it starts afresh.
constexpr std::size_t kDescribedTexts = 512;

std::atomic<bool> g_binaryResults {false};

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
// A FATAL one arrives between statements when the server ends the session (its backend
// terminated, the server shutting down): `ended` takes its text.
void receiveNotice(void *ended, const PGresult *notice)
{
    const char *severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
    const char *primary = PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY);
    if (severity && primary
        && (std::strcmp(severity, "FATAL") == 0 || std::strcmp(severity, "PANIC") == 0))
        *static_cast<QString *>(ended) = QString::fromUtf8(primary);
    qCDebug(lcSql).noquote() << clientText(PQresultErrorMessage(notice));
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

// libpq's text alone is English and often says little ("fe_sendauth: no password supplied"):
// the message first names what was tried.
ESqlError connectFailure(const SqlConnectParams &params, const PGconn *connection)
{
    ESqlError error = connectionError(connection, {});
    QString server = params.hostName.isEmpty() ? QStringLiteral("по умолчанию") : params.hostName;
    if (params.port > 0)
        server += u':' + QString::number(params.port);
    const QString message
        = QString::fromUtf16(sqlmsg::kConnectFailed).arg(params.database, server, params.user)
        + u'\n' + error.serverMessage();
    return ESqlError(message, error.details());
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
    // `binary`: the results come in binary form (see PgBinaryForm), decoded for `server`.
    RowReader(SqlRowSink &sink, bool binary = false, const PgServerTraits &server = {})
        : m_sink(&sink)
        , m_binary(binary)
        , m_server(server)
    { }

    // Where the rows go from now on; the columns have been described.
    // `decodeBinary` false: binary values go on as their bytes, for the sink to decode (see
    // DecodingSink).
    void redirect(SqlRowSink &sink, bool decodeBinary = true)
    {
        m_sink = &sink;
        m_decodeBinary = decodeBinary;
    }
    const std::vector<PgBinaryForm> &binaryForms() const { return m_binaryForms; }
    std::size_t columnCount() const { return m_values.size(); }
    std::int64_t rowCount() const { return m_rowCount; }
    // The columns described have a binary decoder each (false before a description).
    bool allBinary() const { return m_allBinary; }
    // Binary results came with a column no decoder takes (the statement changed since it was
    // described): the sink has seen nothing and the rows were dropped.
    bool stale() const { return m_stale; }

    // A result with rows: one row of single-row mode, or all rows at once. Before each row
    // after the first `stop` is asked whether the rest is to be dropped; answers false when
    // it was.
    template<class Stop> bool read(const PGresult *result, Stop &&stop)
    {
        if (!m_described)
            describe(result);
        if (m_stale)
            return true;
        const int rows = PQntuples(result);
        for (int row = 0; row < rows; ++row) {
            if (row > 0 && stop())
                return false;
            deliver(result, row);
        }
        return true;
    }

    SqlOpenResult outcome() const
    {
        SqlOpenResult result;
        result.hasRowSet = m_described;
        result.rowCount = m_rowCount;
        return result;
    }

private:
    enum class Form { Plain, Bytea, Money, Binary };

    void describe(const PGresult *result)
    {
        const int n = PQnfields(result);
        std::vector<SqlColumn> columns;
        columns.reserve(std::size_t(n));
        m_forms.assign(std::size_t(n), Form::Plain);
        m_binaryForms.assign(std::size_t(n), PgBinaryForm::None);
        m_buffers.assign(std::size_t(n), QByteArray());
        m_texts.assign(std::size_t(n), std::string());
        m_values.assign(std::size_t(n), SqlValue());
        m_allBinary = true;
        for (int c = 0; c < n; ++c) {
            const Oid type = PQftype(result, c);
            columns.push_back(
                pgColumn(QString::fromUtf8(PQfname(result, c)), type, PQfmod(result, c)));
            const PgBinaryForm binary = pgBinaryForm(columns.back(), m_server);
            m_allBinary = m_allBinary && binary != PgBinaryForm::None;
            if (m_binary) {
                m_binaryForms[std::size_t(c)] = binary;
                // Text types and bytea are their bytes as they come.
                if (binary != PgBinaryForm::Bytes)
                    m_forms[std::size_t(c)] = Form::Binary;
            } else if (type == pgoid::kBytea) {
                m_forms[std::size_t(c)] = Form::Bytea;
            } else if (type == pgoid::kMoney) {
                m_forms[std::size_t(c)] = Form::Money;
            }
        }
        m_described = true;
        m_stale = m_binary && !m_allBinary;
        if (!m_stale)
            m_sink->beginRows(columns);
    }

    void deliver(const PGresult *result, int row)
    {
        // Held here: the library calls below would make the compiler read them again per value.
        SqlValue *values = m_values.data();
        const Form *forms = m_forms.data();
        const std::size_t count = m_values.size();
        for (std::size_t c = 0; c < count; ++c) {
            const int column = int(c);
            // libpq answers a length of 0 for Null too: only an empty value asks which it is.
            const int length = PQgetlength(result, row, column);
            if (length == 0 && PQgetisnull(result, row, column)) {
                values[c] = SqlValue();
                continue;
            }
            // An empty value (most of a setup row) needs no address from libpq.
            const char *text = length ? PQgetvalue(result, row, column) : "";
            if (forms[c] == Form::Plain)
                values[c] = SqlValue {text, length};
            else if (forms[c] == Form::Binary)
                values[c] = m_decodeBinary
                    ? pgBinaryValue(m_binaryForms[c], text, length, m_texts[c])
                    : SqlValue {text, length};
            else
                values[c] = converted(c, text, length);
        }
        m_sink->addRow(m_values);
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

    SqlRowSink *m_sink;
    const bool m_binary;
    const PgServerTraits m_server;
    bool m_described = false;
    bool m_decodeBinary = true;
    bool m_allBinary = false;
    bool m_stale = false;
    std::int64_t m_rowCount = 0;
    std::vector<Form> m_forms;
    std::vector<PgBinaryForm> m_binaryForms;
    std::vector<QByteArray> m_buffers;
    std::vector<std::string> m_texts;
    std::vector<SqlValue> m_values;
};

// Decodes the binary values of a relayed row on the keeping side, so that the reading thread,
// which paces a long fetch, only reads and copies.
class DecodingSink final : public SqlRowSink
{
public:
    DecodingSink(SqlRowSink &sink, const std::vector<PgBinaryForm> &forms)
        : m_sink(sink)
        , m_forms(forms)
        , m_texts(forms.size())
        , m_values(forms.size())
    {
        for (std::size_t c = 0; c < forms.size(); ++c) {
            if (forms[c] != PgBinaryForm::None && forms[c] != PgBinaryForm::Bytes)
                m_decoded.push_back(c);
        }
    }

    bool decodes() const { return !m_decoded.empty(); }

    void beginRows(std::span<const SqlColumn>) override
    {
        throw std::logic_error("rows described to a decoding sink");
    }
    void addRow(std::span<const SqlValue> values) override
    {
        std::copy(values.begin(), values.end(), m_values.begin());
        for (const std::size_t c : m_decoded) {
            const SqlValue &value = values[c];
            if (!value.isNull())
                m_values[c] = pgBinaryValue(m_forms[c], value.data, int(value.size), m_texts[c]);
        }
        m_sink.addRow(m_values);
    }
    bool takesTypedValues() const override { return true; }

private:
    SqlRowSink &m_sink;
    const std::vector<PgBinaryForm> &m_forms;
    std::vector<std::size_t> m_decoded;
    std::vector<std::string> m_texts;
    std::vector<SqlValue> m_values;
};

class PgDriver final : public SqlDriver
{
public:
    PgDriver()
        : SqlDriver(SqlDialect::PostgreSQL)
        , m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    { }
    ~PgDriver() override
    {
        doDisconnect();
        if (m_wake >= 0)
            ::close(m_wake);
    }

protected:
    void doConnect(const SqlConnectParams &params) override
    {
        const QByteArray host = params.hostName.toUtf8();
        const QByteArray port = params.port > 0 ? QByteArray::number(params.port) : QByteArray();
        const QByteArray database = params.database.toUtf8();
        const QByteArray user = params.user.toUtf8();
        const QByteArray password = params.password.toUtf8();
        const QByteArray connectTimeout = positive(params.connectTimeout);
        const QByteArray idle = positive(params.keepAlive.idle);
        const QByteArray interval = positive(params.keepAlive.interval);
        const QByteArray count = positive(params.keepAlive.count);
        const int sessionMs = params.statementTimeout > 0 ? params.statementTimeout * 1000 : 0;
        const QByteArray options = kSessionOptions + QByteArray(" -c statement_timeout=")
            + QByteArray::number(sessionMs) + QByteArray(" -c lock_timeout=")
            + QByteArray::number(params.lockTimeout > 0 ? qint64(params.lockTimeout) * 1000 : 0);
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
        add("options", options.constData());
        add("fallback_application_name", "kivb");
        add("connect_timeout", connectTimeout.constData());
        add("keepalives", "1");
        add("keepalives_idle", idle.constData());
        add("keepalives_interval", interval.constData());
        add("keepalives_count", count.constData());
        keys.push_back(nullptr);
        values.push_back(nullptr);
        // expand_dbname 0: a database name is a name, never a connection text.
        ConnectionPtr connection(PQconnectdbParams(keys.data(), values.data(), 0));
        if (!connection)
            throw EOutOfMemory(QStringLiteral("libpq"));
        if (PQstatus(connection.get()) != CONNECTION_OK)
            throw connectFailure(params, connection.get());
        m_endedText.clear();
        PQsetNoticeReceiver(connection.get(), &receiveNotice, &m_endedText);
        // Non-blocking, so that sending a large statement to a server that does not read waits
        // in poll, where the time limit and cancel reach it.
        PQsetnonblocking(connection.get(), 1);
        m_cancel = CancelPtr(PQgetCancel(connection.get()), CancelDeleter());
        // The session's extra_float_digits (kSessionOptions) asks for exact floats; servers 12
        // and later print them shortest.
        m_server.shortestFloats = PQserverVersion(connection.get()) >= 120000;
        const char *integerTimes = PQparameterStatus(connection.get(), "integer_datetimes");
        m_server.integerTimes = integerTimes && QByteArray(integerTimes) == "on";
        m_described.clear();
        m_connection = std::move(connection);
        m_sessionMs = sessionMs;
        m_sessionDirty = false;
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

    // The cancel handle stays: a cancel may still be on its way from another thread.
    void doDisconnect() noexcept override
    {
        m_connection.reset();
        m_described.clear();
    }

    std::shared_ptr<SqlCancelRequest> doCancel() noexcept override
    {
        std::shared_ptr<SqlCancelRequest> request = startCancel();
        wake();
        return request;
    }

    // A request still on its way would stop whatever runs when it finally arrives: rather than
    // let it reach a later statement, the connection is closed.
    void doStatementEnded() noexcept override
    {
        if (SqlWaitWatcher *watcher = std::exchange(m_waitWatcher, nullptr))
            watcher->waitEnded();
        std::shared_ptr<SqlCancelRequest> request;
        {
            const std::lock_guard lock(m_requestMutex);
            request = std::move(m_request);
        }
        if (!request || !m_connection || request->awaitSent())
            return;
        const bool open = doInTransaction();
        m_connection.reset();
        qCWarning(lcSql) << "the server did not take the cancel request; the connection is closed";
        markLost(QString::fromUtf16(sqlmsg::kCancelledConnectionClosed), open);
    }

    // The server's end shows as readable input on an idle connection: its FATAL message (taken
    // by receiveNotice) and the closed socket. Anything else read here (a notice) leaves it
    // alive. The transaction state is libpq's, read before the input that ends it.
    void doCheckAlive() noexcept override
    {
        PGconn *connection = m_connection.get();
        if (!connection)
            return;
        pollfd fd {PQsocket(connection), POLLIN, 0};
        if (::poll(&fd, 1, 0) <= 0 && m_endedText.isEmpty())
            return;
        const bool open = doInTransaction();
        const bool read = PQconsumeInput(connection) != 0;
        // Parses what was read: a FATAL message reaches receiveNotice, before the socket closes.
        PQisBusy(connection);
        if (read && PQstatus(connection) == CONNECTION_OK && m_endedText.isEmpty())
            return;
        const QString text
            = m_endedText.isEmpty() ? clientText(PQerrorMessage(connection)) : m_endedText;
        m_connection.reset();
        m_described.clear();
        markLost(text, open);
    }

    bool doAwaitInput(int ms) noexcept override
    {
        pollfd fd {PQsocket(m_connection.get()), POLLIN, 0};
        return ::poll(&fd, 1, ms) > 0;
    }

    // Ends a wait in poll (see await).
    void wake() noexcept
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
    }

    QString doRun(const QString &sql) override
    {
        watch(statementTimeout(), Cancel::Honoured);
        const ResultPtr result = runPlain(sql);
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
        const LimitScope limit(*this, timeoutOf(statement));
        sendParams(statement.text, params, Rows::AllAtOnce);
        ResultPtr last;
        std::optional<ESqlError> error;
        while (PGresult *raw = nextResult()) {
            ResultPtr result(raw);
            if (!isSuccess(raw) && !error)
                error = resultError(raw, statement.text);
            last = std::move(result);
        }
        if (error)
            fail(*error);
        if (!last)
            fail(connectionError(m_connection.get(), statement.text));
        const char *rows = PQcmdTuples(last.get());
        return *rows ? QByteArray(rows).toLongLong() : -1;
    }

    // A sink that takes typed values gets binary results where every column has a decoder.
    // The first open of a text describes it first (one round trip, the parse it saves included);
    // later ones go by what its last result showed. A result whose columns no longer decode
    // (the statement's objects redefined) is read to its end and dropped, and the statement
    // runs again in text.
    SqlOpenResult doOpen(const SqlStatement &statement, SqlRowSink &sink) override
    {
        const BoundParams params(statement.params);
        const LimitScope limit(*this, timeoutOf(statement));
        const bool typed = g_binaryResults && sink.takesTypedValues();
        Send send = Send::Text;
        if (typed) {
            const auto found = m_described.find(statement.text);
            if (found == m_described.end())
                send = describe(statement.text, params) ? Send::PreparedBinary : Send::PreparedText;
            else if (found->second)
                send = Send::Binary;
        }
        // A sink that takes the result whole gets it from one PGresult on this thread: no
        // result a row, no relay.
        const bool whole = sink.wantsWholeResult();
        const std::int64_t rowsReadHere
            = whole ? std::numeric_limits<std::int64_t>::max() : kRowsReadHere;
        for (;;) {
            const bool binary = send == Send::Binary || send == Send::PreparedBinary;
            sendParams(statement.text, params, whole ? Rows::AllAtOnce : Rows::OneByOne, send);
            RowReader reader(sink, binary, m_server);
            std::optional<ESqlError> error;
            try {
                if (!readResults(reader, statement.text, error, rowsReadHere))
                    relayResults(reader, statement.text, error, sink);
            } catch (...) {
                // A server given up left no connection to drain.
                if (m_connection)
                    cancelAndDrain();
                throw;
            }
            if (error)
                fail(*error);
            if (m_watch.rowsDropped)
                throwCancelled(false);
            if (typed)
                remember(statement.text, reader.allBinary());
            if (!reader.stale())
                return reader.outcome();
            send = Send::Text;
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    enum class Cancel { Honoured, Ignored };
    enum class Rows { AllAtOnce, OneByOne };
    // The statement as it is, or the unnamed one describe has prepared from it; text or binary
    // results.
    enum class Send { Text, Binary, PreparedText, PreparedBinary };

    // What the running call waits for and what has happened to it.
    struct Watch
    {
        int limitSeconds = 0;
        Clock::time_point deadline = Clock::time_point::max(); // when the client cancels
        // when it closes the connection, unless the server sends something before
        Clock::time_point giveUpAt = Clock::time_point::max();
        bool cancellable = true;
        bool cancelSent = false;
        bool userCancel = false;
        bool userBreak = false; // the cancel is the user's break of the wait
        bool rowsDropped = false;
        bool timedOut = false;
    };

    // A statement with a limit other than the session's runs between two SETs of the server's
    // statement timeout. Both run at the same savepoint level as the statement, so a rollback
    // undoes both or neither; a restore that fails (in a failed transaction) is repeated before
    // the next statement.
    class LimitScope
    {
    public:
        LimitScope(PgDriver &driver, int seconds)
            : m_driver(driver)
            , m_seconds(seconds)
        {
            const int ms = seconds * 1000;
            if (ms != m_driver.m_sessionMs || m_driver.m_sessionDirty) {
                m_driver.setServerTimeout(ms, m_seconds);
                m_restore = ms != m_driver.m_sessionMs;
                m_driver.m_sessionDirty = m_restore;
            }
            m_driver.watch(seconds, Cancel::Honoured);
        }
        ~LimitScope()
        {
            if (!m_restore || !m_driver.m_connection)
                return;
            try {
                m_driver.setServerTimeout(m_driver.m_sessionMs, m_seconds);
                m_driver.m_sessionDirty = false;
            } catch (const std::exception &e) {
                qCDebug(lcSql) << "statement timeout not restored yet:" << e.what();
            }
        }
        LimitScope(const LimitScope &) = delete;
        LimitScope &operator=(const LimitScope &) = delete;

    private:
        PgDriver &m_driver;
        int m_seconds;
        bool m_restore = false;
    };

    static QByteArray positive(int value) { return value > 0 ? QByteArray::number(value) : ""; }

    // Reads the results of the running call into `reader`, keeping the first error, until their
    // end (true) or until the reader has taken `rowLimit` rows (false, the rest still to come).
    bool readResults(RowReader &reader, const QString &sql, std::optional<ESqlError> &error,
        std::int64_t rowLimit)
    {
        while (reader.rowCount() < rowLimit) {
            PGresult *raw = nextResult();
            if (!raw)
                return true;
            const ResultPtr result(raw);
            const ExecStatusType status = PQresultStatus(raw);
            if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
                // Once the user cancels, what is still on its way is read and dropped; so are
                // the rows of a whole result not yet handed over.
                const auto cancelled = [this] {
                    noticeUserCancel();
                    return m_watch.userCancel;
                };
                if (m_watch.userCancel || !reader.read(raw, cancelled))
                    m_watch.rowsDropped = true;
            } else if (status != PGRES_COMMAND_OK && !error) {
                error = resultError(raw, sql);
            }
        }
        return false;
    }

    // The rest of a long result: the connection is read on a thread of its own, and nothing
    // else touches it until that thread has ended, while the rows go into `sink` here.
    void relayResults(
        RowReader &reader, const QString &sql, std::optional<ESqlError> &error, SqlRowSink &sink)
    {
        struct Relaying
        {
            std::atomic<bool> &stop;
            ~Relaying() { stop = false; }
        } relaying {m_stopReading};
        DecodingSink decoding(sink, reader.binaryForms());
        SqlRowPipe::relay(
            reader.columnCount(),
            [&](SqlRowSink &pipe) {
                reader.redirect(pipe, !decoding.decodes());
                readResults(reader, sql, error, std::numeric_limits<std::int64_t>::max());
            },
            decoding.decodes() ? static_cast<SqlRowSink &>(decoding) : sink,
            [this] {
                m_stopReading = true;
                wake();
            });
    }

    static bool isSuccess(const PGresult *result)
    {
        const ExecStatusType status = PQresultStatus(result);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK
            || status == PGRES_SINGLE_TUPLE;
    }

    // The SET is part of the limited statement: a server that stops answering it is given up at
    // the statement's limit (or the session's, when that is longer), not waited on for good.
    void setServerTimeout(int ms, int statementSeconds)
    {
        watch(std::max(m_sessionMs / 1000, statementSeconds), Cancel::Ignored);
        runPlain(QStringLiteral("SET statement_timeout = ") + QString::number(ms));
    }

    void watch(int seconds, Cancel cancel)
    {
        m_watch = Watch();
        m_watch.limitSeconds = seconds;
        m_watch.cancellable = cancel == Cancel::Honoured;
        if (seconds > 0)
            m_watch.deadline = Clock::now() + std::chrono::seconds(seconds) + kTimeoutSlack;
    }

    // One statement of the session's own (transaction control, SET), under the present watch.
    ResultPtr runPlain(const QString &sql)
    {
        PGconn *connection = m_connection.get();
        if (!PQsendQuery(connection, sql.toUtf8().constData()))
            fail(connectionError(connection, sql));
        flush(sql);
        return lastResult(sql);
    }

    // The last result of the running call; the first error raises.
    ResultPtr lastResult(const QString &sql)
    {
        ResultPtr last;
        std::optional<ESqlError> error;
        while (PGresult *raw = nextResult()) {
            ResultPtr result(raw);
            if (!isSuccess(raw) && !error)
                error = resultError(raw, sql);
            last = std::move(result);
        }
        if (error)
            fail(*error);
        if (!last)
            fail(connectionError(m_connection.get(), sql));
        return last;
    }

    // Prepares the statement as the unnamed one and answers whether every column it returns has
    // a binary decoder (none returned: false). Its errors are the statement's own.
    bool describe(const QString &sql, const BoundParams &params)
    {
        PGconn *connection = m_connection.get();
        if (!PQsendPrepare(
                connection, "", sql.toUtf8().constData(), params.count(), params.types()))
            fail(connectionError(connection, sql));
        flush(sql);
        lastResult(sql);
        if (!PQsendDescribePrepared(connection, ""))
            fail(connectionError(connection, sql));
        flush(sql);
        const ResultPtr description = lastResult(sql);
        const int n = PQnfields(description.get());
        bool binary = n > 0;
        for (int c = 0; binary && c < n; ++c) {
            const SqlColumn column
                = pgColumn(QString(), PQftype(description.get(), c), PQfmod(description.get(), c));
            binary = pgBinaryForm(column, m_server) != PgBinaryForm::None;
        }
        return binary;
    }

    void remember(const QString &sql, bool binary)
    {
        if (m_described.size() >= kDescribedTexts)
            m_described.clear();
        m_described[sql] = binary;
    }

    void sendParams(
        const QString &sql, const BoundParams &params, Rows rows, Send send = Send::Text)
    {
        PGconn *connection = m_connection.get();
        const int format = send == Send::Binary || send == Send::PreparedBinary ? 1 : 0;
        const bool sent = send == Send::PreparedText || send == Send::PreparedBinary
            ? PQsendQueryPrepared(connection, "", params.count(), params.values(), params.lengths(),
                params.formats(), format)
            : PQsendQueryParams(connection, sql.toUtf8().constData(), params.count(),
                params.types(), params.values(), params.lengths(), params.formats(), format);
        if (!sent)
            fail(connectionError(connection, sql));
        // Before anything else reads from the connection. When single-row mode is refused the
        // rows come in one result; the reader takes both.
        if (rows == Rows::OneByOne)
            PQsetSingleRowMode(connection);
        flush(sql);
    }

    // Sends what libpq still holds, reading what arrives meanwhile so that the server never
    // waits on a full pipe.
    void flush(const QString &sql)
    {
        PGconn *connection = m_connection.get();
        for (;;) {
            const int pending = PQflush(connection);
            if (pending == 0)
                return;
            if (pending < 0)
                fail(connectionError(connection, sql));
            if (await(POLLOUT) && !PQconsumeInput(connection))
                fail(connectionError(connection, sql));
        }
    }

    // The next result of the running call, nil at its end. Waits in poll, where the time limit
    // and a cancel reach it; raises only when the server had to be given up.
    PGresult *nextResult()
    {
        PGconn *connection = m_connection.get();
        for (;;) {
            noticeUserCancel();
            if (!PQisBusy(connection) || PQstatus(connection) == CONNECTION_BAD)
                return PQgetResult(connection);
            if (await(0) && !PQconsumeInput(connection))
                return PQgetResult(connection);
        }
    }

    void noticeUserCancel()
    {
        // The rows' sink gave up while a thread of the relay reads (see relayResults).
        if (m_stopReading)
            throw SqlRowPipe::Abandoned();
        if (!m_watch.cancellable || m_watch.userCancel || !cancelRequested())
            return;
        // doCancel has asked the server already.
        m_watch.userCancel = true;
        m_watch.cancelSent = true;
        m_watch.giveUpAt = Clock::now() + kCancelGrace;
    }

    // Waits until the socket can be read (or take `events`), a cancel arrives or a limit passes;
    // answers whether the socket is ready.
    bool await(short events)
    {
        const Clock::time_point next = m_watch.cancelSent ? m_watch.giveUpAt : m_watch.deadline;
        int waitMs = -1;
        if (next != Clock::time_point::max()) {
            const auto left
                = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
            waitMs = int(std::clamp<std::int64_t>(left, 0, 60 * 60 * 1000));
        }
        // A statement the user may stop tells the thread's watcher, tick by tick, that it waits.
        SqlWaitWatcher *watcher
            = m_watch.cancellable && !m_watch.cancelSent ? sqlWaitWatcher() : nullptr;
        if (watcher)
            waitMs = waitMs < 0 ? SqlWaitWatcher::kTickMs
                                : std::min(waitMs, int(SqlWaitWatcher::kTickMs));
        pollfd fds[2]
            = {{PQsocket(m_connection.get()), short(POLLIN | events), 0}, {m_wake, POLLIN, 0}};
        const int ready = ::poll(fds, 2, waitMs);
        if (watcher && ready == 0)
            tellWatcher(*watcher);
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(m_wake, &count, sizeof count);
        }
        const bool readable = ready > 0 && fds[0].revents != 0;
        // A server that still sends is answering: only silence after a cancel gives it up.
        if (readable && m_watch.cancelSent)
            m_watch.giveUpAt = Clock::now() + kCancelGrace;
        checkLimits();
        return readable;
    }

    // The user's break is a cancel from this thread; the next turn of the wait notices it.
    void tellWatcher(SqlWaitWatcher &watcher)
    {
        m_waitWatcher = &watcher;
        if (!watcher.stillWaiting() || cancelRequested())
            return;
        m_watch.userBreak = true;
        cancel();
    }

    [[noreturn]] void throwCancelled(bool connectionClosed) const
    {
        throwSqlCancelled(m_watch.userBreak, connectionClosed);
    }

    void checkLimits()
    {
        const Clock::time_point now = Clock::now();
        if (!m_watch.cancelSent && now >= m_watch.deadline) {
            // A healthy server has ended the statement by itself by now.
            m_watch.timedOut = true;
            sendCancel();
        } else if (m_watch.cancelSent && now >= m_watch.giveUpAt) {
            giveUp();
        }
    }

    // Starts a cancel request, or answers the one still on its way (a user's cancel and the time
    // limit's may meet): against a server that does not answer, requests do not pile up.
    std::shared_ptr<SqlCancelRequest> startCancel() noexcept
    {
        std::shared_ptr<SqlCancelRequest> previous; // joined, when dropped, outside the lock
        const std::lock_guard lock(m_requestMutex);
        if (m_request && !m_request->isSent())
            return m_request;
        previous = std::move(m_request);
        if (m_cancel)
            m_request = SqlCancelRequest::start([cancel = m_cancel] {
                char reason[256];
                PQcancel(cancel.get(), reason, int(sizeof reason));
            });
        return m_request;
    }

    // Asks the server to stop the running call from its own thread: waits at most
    // kCancelSendBound for the request to go out, then gives the server its grace period.
    void sendCancel() noexcept
    {
        m_watch.cancelSent = true;
        if (const std::shared_ptr<SqlCancelRequest> request = startCancel())
            request->awaitSent();
        m_watch.giveUpAt = Clock::now() + kCancelGrace;
    }

    // The server has sent nothing since the cancel (a frozen backend, a network that dropped
    // without a reset): the connection is closed and the call ends.
    [[noreturn]] void giveUp()
    {
        m_connection.reset();
        const QString message = QString::fromUtf16(sqlmsg::kServerSilent).arg(m_watch.limitSeconds);
        markLost(message);
        if (m_watch.userCancel)
            throwCancelled(true);
        ESqlError::Details details;
        details.serverMessage = message;
        throw ESqlTimeout(message, std::move(details));
    }

    [[noreturn]] void fail(const ESqlError &error)
    {
        // The server's text alone ("terminating connection due to administrator command") does
        // not tell the user that the connection and the transaction's work are gone.
        if (PQstatus(m_connection.get()) == CONNECTION_BAD) {
            m_connection.reset();
            markLost(error.message());
            throw ESqlError(QString::fromUtf16(sqlmsg::kConnectionLost) + u'\n' + error.message(),
                error.details());
        }
        if (error.nativeCode() == u"55P03")
            throw ESqlError(QString::fromUtf16(sqlmsg::kLockTimeout) + u'\n' + error.message(),
                error.details());
        // The server ended the statement on the cancel or the time limit (SQLSTATE 57014).
        if (error.nativeCode() == u"57014") {
            if (m_watch.userCancel)
                throwCancelled(false);
            if (m_watch.limitSeconds > 0 || m_watch.timedOut)
                throw ESqlTimeout(
                    QString::fromUtf16(sqlmsg::kStatementTimeout).arg(m_watch.limitSeconds),
                    error.details());
        }
        throw error;
    }

    // The sink gave up in the middle of a result: stop the server and read what is in flight,
    // so that the connection is ready for the next statement.
    void cancelAndDrain() noexcept
    {
        m_watch.cancellable = false;
        sendCancel();
        try {
            while (PGresult *rest = nextResult())
                PQclear(rest);
        } catch (const std::exception &e) {
            qCWarning(lcSql) << "after a failed fetch:" << e.what();
        }
    }

    ConnectionPtr m_connection;
    CancelPtr m_cancel;
    std::mutex m_requestMutex; // guards m_request: a cancel comes from any thread
    std::shared_ptr<SqlCancelRequest> m_request; // the latest, until its statement has ended
    int m_wake; // an eventfd that doCancel writes to, so that poll wakes up
    SqlWaitWatcher *m_waitWatcher = nullptr; // told that the running statement waits
    std::atomic<bool> m_stopReading {false}; // set from the relay's keeping side
    PgServerTraits m_server;
    // Per statement text opened for a typed sink: whether its last result's columns all decode
    // from binary. Forgotten on reconnect.
    std::unordered_map<QString, bool> m_described;
    QString m_endedText; // the server's FATAL notice between statements (receiveNotice)
    int m_sessionMs = 0; // the server's statement timeout set at connect
    bool m_sessionDirty = false; // a statement's own timeout may still be set on the server
    Watch m_watch;
};

} // namespace

std::unique_ptr<SqlDriver> createPgDriver()
{
    return std::make_unique<PgDriver>();
}

void setPgBinaryResults(bool on)
{
    g_binaryResults = on;
}

bool pgBinaryResults()
{
    return g_binaryResults;
}

} // namespace kiv
