#pragma once

#include <QString>

#include <vector>

namespace kiv {

// One ":name" marker of an SQL text. Position and length cover the whole marker (the colon, the
// name and the quotes of the quoted form), so that a driver can replace it in place.
struct TSqlParamMarker
{
    QString name;
    qsizetype position = 0;
    qsizetype length = 0;
};

enum class TParamCheck { On, Off };

// The markers of an SQL text in order. Skipped: '…' literals ('' inside; E'…' with backslash
// escapes), "…" quoted identifiers, -- and /* */ comments (nested), and dollar-quoted bodies
// ($$…$$, $tag$…$tag$). "::" is a cast. A name is letters (Unicode), digits and "_", may begin
// with a digit, and may be preceded by "+" or a run of "." (the master-field and master-chain
// names); :"…" allows any name ("" inside). A ":" followed by anything else stays literal. With
// TParamCheck::Off nothing is a marker.
std::vector<TSqlParamMarker> ParseSQLParams(
    const QString &sql, TParamCheck check = TParamCheck::On);
// Whether the character may stand in an unquoted marker's name.
bool IsSqlParamNameChar(QChar c);

} // namespace kiv
