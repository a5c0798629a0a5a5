#pragma once

#include <QString>

namespace kiv {

// The kind of database server the process talks to, set by the connection layer before it
// connects and read wherever SQL differs by dialect.
enum class TDatabaseKind : int {
    Unknown = 0, // before the first connection text
    Other = 1,
    Oracle = 2,
    PostgreSQL = 3,
};

struct TDatabaseKindRecord
{
    TDatabaseKind Kind = TDatabaseKind::Unknown;
    // The provider named in the connection text.
    bool Msdasql = false;
    bool SqlOledb = false;
};

// An empty text changes nothing. Otherwise, ignoring case: "ORACLE" anywhere gives Oracle, else
// "POSTGRES" anywhere PostgreSQL, else Other; the provider flags tell whether "MSDASQL" and
// "SQLOLEDB" occur. Answers whether the kind (for an empty text the present one) is Oracle.
bool SetDatabaseKind(const QString &connectionText);
bool IsOracle();
const TDatabaseKindRecord &DatabaseKind();
// Back to Unknown, without provider flags (start-up).
void ResetDatabaseKind();

} // namespace kiv
