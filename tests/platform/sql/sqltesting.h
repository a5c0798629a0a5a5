#pragma once

#include "platform/core/varianttesting.h"
#include "platform/sql/sqldriver.h"
#include "platform/sql/sqlrowsink.h"
#include "platform/sql/sqlvaluetext.h"
#include "platform/sql/tzconnection.h"
#include "support/recordingdriver.h"
#include "support/watchdog.h"

#include <QLoggingCategory>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace kiv {

// The statements of the automatic statement savepoint on PostgreSQL.
inline const QString kSave = QStringLiteral("SAVEPOINT \"kiv_stmt\"");
inline const QString kRelease = QStringLiteral("RELEASE SAVEPOINT \"kiv_stmt\"");
inline const QString kBack = QStringLiteral("ROLLBACK TO SAVEPOINT \"kiv_stmt\"");

// The connection parameters of a libpq connection text "key=value key=value".
inline SqlConnectParams pgParamsOf(const std::string &text)
{
    SqlConnectParams params;
    for (const QString &pair : QString::fromStdString(text).split(u' ', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0);
        const QString value = pair.section(u'=', 1);
        if (key == u"host")
            params.hostName = value;
        else if (key == u"port")
            params.port = value.toInt();
        else if (key == u"dbname")
            params.database = value;
        else if (key == u"user")
            params.user = value;
        else if (key == u"password")
            params.password = value;
    }
    return params;
}

// A connection set up property by property from a libpq text "key=value key=value".
inline void applyConnectionText(TZConnection *conn, const std::string &text)
{
    const SqlConnectParams params = pgParamsOf(text);
    conn->SetProtocol(QStringLiteral("postgresql-8"));
    conn->SetHostName(params.hostName);
    conn->SetPort(params.port);
    conn->SetDatabase(params.database);
    conn->SetUser(params.user);
    conn->SetPassword(params.password);
}

// Keeps a result as column descriptions and Variants, read through the layer's value readers.
class CollectingSink : public SqlRowSink
{
public:
    void beginRows(std::span<const SqlColumn> described) override
    {
        columns.assign(described.begin(), described.end());
        ++rowSets;
    }
    void addRow(std::span<const SqlValue> values) override
    {
        std::vector<Variant> row;
        for (std::size_t c = 0; c < values.size(); ++c)
            row.push_back(sqlValueToVariant(columns[c].fieldType, values[c]));
        rows.push_back(std::move(row));
    }

    std::vector<SqlColumn> columns;
    std::vector<std::vector<Variant>> rows;
    int rowSets = 0;
};

// Keeps the first rows and counts them all; runs a step when row `stepRow` (from 1) arrives and
// then sets `reached`.
class RowStepSink : public CollectingSink
{
public:
    explicit RowStepSink(std::int64_t stepRow, std::function<void()> step = {})
        : m_stepRow(stepRow)
        , m_step(std::move(step))
    { }
    void addRow(std::span<const SqlValue> values) override
    {
        if (rows.size() < 3)
            CollectingSink::addRow(values);
        if (++count == m_stepRow) {
            if (m_step)
                m_step();
            reached.set_value();
        }
    }

    std::int64_t count = 0;
    std::promise<void> reached;

private:
    std::int64_t m_stepRow;
    std::function<void()> m_step;
};

// Collects every line logged while it lives, the SQL layer's debug lines included.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
        QLoggingCategory::setFilterRules(QStringLiteral("kiv.sql.debug=true"));
    }
    ~LogCapture()
    {
        QLoggingCategory::setFilterRules({});
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;
    const QStringList &lines() const { return m_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (s_lines)
            s_lines->append(text);
    }

    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// While it lives, connections get recording drivers (for "mssql" protocols of the SQL Server
// dialect). The next driver exists before any connection asks for it, so that a test can give it
// results and errors first; driver() is the latest one.
class RecordingDriverScope
{
public:
    RecordingDriverScope()
        : m_previous(
            setSqlDriverFactory([this](const QString &protocol) { return hand(protocol); }))
    { }
    ~RecordingDriverScope() { setSqlDriverFactory(std::move(m_previous)); }
    RecordingDriverScope(const RecordingDriverScope &) = delete;
    RecordingDriverScope &operator=(const RecordingDriverScope &) = delete;

    // The driver the next connect takes (a new one when none of the dialect is waiting).
    RecordingDriver &next(SqlDialect dialect = SqlDialect::PostgreSQL)
    {
        if (!m_next || m_next->dialect() != dialect) {
            m_next = std::make_unique<RecordingDriver>(dialect);
            m_latest = m_next.get();
        }
        return *m_next;
    }
    RecordingDriver &driver() { return m_latest ? *m_latest : next(); }
    // The protocols drivers were asked for, in order.
    const QStringList &protocols() const { return m_protocols; }

private:
    std::unique_ptr<SqlDriver> hand(const QString &protocol)
    {
        m_protocols.append(protocol);
        const SqlDialect dialect = protocol.contains(u"mssql", Qt::CaseInsensitive)
            ? SqlDialect::SqlServer
            : SqlDialect::PostgreSQL;
        if (!m_next || m_next->dialect() != dialect)
            m_next = std::make_unique<RecordingDriver>(dialect);
        m_latest = m_next.get();
        return std::move(m_next);
    }

    SqlDriverFactory m_previous;
    std::unique_ptr<RecordingDriver> m_next;
    RecordingDriver *m_latest = nullptr;
    QStringList m_protocols;
};

} // namespace kiv
