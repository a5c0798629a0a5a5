/*
 * Cuts an SQL text with named markers into statements that a driver can run. The parser finds the
 * markers, prepareSqlCommands splits the text and puts the placeholders in, and each resulting
 * command then collects its values through the caller's callback.
 */
#include "platform/sql/sqlbinding.h"

#include "platform/sql/sqltext.h"

namespace kiv {

std::vector<SqlStatement> bindSqlText(const QString &text, TParamCheck check, SqlDialect dialect,
    const std::function<SqlParam(const QString &name)> &valueOf)
{
    std::vector<SqlParamMarker> markers;
    for (const TSqlParamMarker &marker : ParseSQLParams(text, check, dialect))
        markers.push_back({marker.position, marker.length, marker.name});
    const SqlSplit split
        = dialect == SqlDialect::PostgreSQL ? SqlSplit::Statements : SqlSplit::WholeText;
    std::vector<SqlStatement> statements;
    for (SqlCommand &command : prepareSqlCommands(text, markers, dialect, split)) {
        // A piece without text, such as one left by a stray semicolon, would be an empty statement
        // for the server.
        if (command.text.trimmed().isEmpty())
            continue;
        SqlStatement statement {std::move(command.text), {}};
        statement.params.reserve(std::size_t(command.paramNames.size()));
        for (const QString &name : command.paramNames) {
            statement.params.push_back(valueOf(name));
            // Set after the callback, so the marker's name wins over one the callback filled in.
            statement.params.back().name = name;
        }
        statements.push_back(std::move(statement));
    }
    return statements;
}

} // namespace kiv
