#pragma once

#include "platform/core/varianttesting.h"
#include "platform/sql/sqlrowsink.h"
#include "platform/sql/sqlvaluetext.h"

#include <QLoggingCategory>
#include <QStringList>

#include <vector>

namespace kiv {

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

} // namespace kiv
