#pragma once

#include "platform/sql/sqltypes.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <span>
#include <vector>

namespace kiv {

// A piece of an SQL text, in UTF-16 code units.
struct SqlTextRange
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// The statements of a text: split at ";" outside literals, quoted identifiers, comments and (on
// PostgreSQL) dollar-quoted bodies. Each range is trimmed of blanks; statements that hold nothing
// but blanks and comments are dropped. Comments inside a statement stay in its range.
std::vector<SqlTextRange> splitSqlStatements(QStringView text, SqlDialect dialect);

// Where the first token after blanks and comments begins; the text's size when there is none.
qsizetype leadingSqlTokenStart(QStringView text, SqlDialect dialect);

// The first word of a statement after blanks and comments, in upper case ("" when none).
QString leadingSqlKeyword(QStringView text, SqlDialect dialect);

// Statements that begin, end or mark a transaction (BEGIN, COMMIT, SAVEPOINT ...): they must not
// run inside an automatic statement savepoint.
bool isTransactionControl(QStringView text, SqlDialect dialect);

// Whether a word of the text outside literals, quoted names and comments is one of `words`,
// ignoring case; words that name a variable ("@w") or a temporary table ("#w") do not count.
bool hasSqlKeyword(QStringView text, SqlDialect dialect, std::initializer_list<QStringView> words);

// A parameter marker found by the parameter parser: ":NAME" at `position`, `length` code units
// long (the colon and quotes included).
struct SqlParamMarker
{
    qsizetype position = 0;
    qsizetype length = 0;
    QString name;
};

// A statement with its markers replaced by the dialect's placeholders: "$1", "$2" ... on
// PostgreSQL, "@p1", "@p2" ... on SQL Server, one number per distinct name (names ignore case).
// paramNames[n - 1] is the name bound to placeholder n, spelt as at its first use.
struct SqlCommand
{
    QString text;
    QStringList paramNames;
};

// Replaces the markers (positions relative to `text`). Markers out of range or overlapping raise
// EDatabaseError. A blank separates a placeholder from a following name character, so that
// ':"a"1' never becomes "$11".
SqlCommand rewriteSqlParams(
    QStringView text, std::span<const SqlParamMarker> markers, SqlDialect dialect);

enum class SqlSplit { Statements, WholeText };

// Splits (or not: the whole text, trimmed of blanks) and rewrites each statement with the markers
// that fall inside it; numbering starts again at 1 in every statement.
std::vector<SqlCommand> prepareSqlCommands(
    QStringView text, std::span<const SqlParamMarker> markers, SqlDialect dialect, SqlSplit split);

} // namespace kiv
