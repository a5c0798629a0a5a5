#pragma once

#include <QString>

namespace kiv {

// The kind of database server the process talks to, set by the connection layer before it
// connects and read wherever SQL differs by dialect.
enum class TDatabaseKind : int {
    Unknown = 0, // before the first connection text
    Other = 1, // SQL Server (an "mssql" protocol)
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

// An empty text changes nothing. Otherwise the connection text's "Protocol" (default
// "postgresql-8"), ignoring case, decides: containing "mssql" gives Other (SQL Server), else
// containing "oracle" Oracle, else PostgreSQL; the provider flags tell whether the "Provider"
// value names "MSDASQL" and "SQLOLEDB". Other keys and values (a user or database named after a
// server) play no part. Answers whether the kind (for an empty text the present one) is Oracle.
bool SetDatabaseKind(const QString &connectionText);
// Sets the kind itself (the suffix of a database name tells it); the provider flags stay.
void SetServerKind(TDatabaseKind kind);
bool IsOracle();
const TDatabaseKindRecord &DatabaseKind();
// Back to Unknown, without provider flags (start-up).
void ResetDatabaseKind();

} // namespace kiv
