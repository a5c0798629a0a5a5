#pragma once

#include "platform/db/sqldialect.h"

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

// The markers of an SQL text in order. Skipped: '…' literals ('' inside), "…" quoted
// identifiers, -- and /* */ comments (nested), and what the dialect's server reads as one piece:
// on PostgreSQL E'…' with backslash escapes and dollar-quoted bodies ($$…$$, $tag$…$tag$); on
// SQL Server [bracketed names] (]] inside), where a backslash escapes nothing and "$" opens no
// body. "::" is a cast (PostgreSQL) or a scope (SQL Server), never a marker. A name is letters
// (Unicode), digits and "_", may begin with a digit, and may be preceded by "+" or a run of "."
// (the master-field and master-chain names); :"…" allows any name ("" inside). A ":" followed
// by anything else stays literal. With TParamCheck::Off nothing is a marker. Where the server is
// not known the text is read as PostgreSQL reads it.
std::vector<TSqlParamMarker> ParseSQLParams(const QString &sql, TParamCheck check = TParamCheck::On,
    SqlDialect dialect = SqlDialect::PostgreSQL);
// Whether the character may stand in an unquoted marker's name.
bool IsSqlParamNameChar(QChar c);

} // namespace kiv
