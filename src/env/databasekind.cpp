/*
 * Derives the database kind and two provider flags from a connection text and keeps them in one
 * process-wide record, which the query functions read.
 */
#include "env/databasekind.h"

#include "env/connectiontext.h"

namespace kiv {

namespace {

TDatabaseKindRecord &databaseKind()
{
    static TDatabaseKindRecord record;
    return record;
}

} // namespace

bool SetDatabaseKind(const QString &connectionText)
{
    TDatabaseKindRecord &record = databaseKind();
    // An empty text changes nothing, and the return value then reports the kind held before.
    if (!connectionText.isEmpty()) {
        // A text without a protocol falls back to postgresql-8 and so ends as PostgreSQL, as does
        // a name with neither mssql nor oracle in it.
        const QString protocol = ConnectionTextValue(
            connectionText, QStringLiteral("Protocol"), QString::fromUtf16(kDefaultProtocol));
        if (protocol.contains(u"mssql", Qt::CaseInsensitive))
            record.Kind = TDatabaseKind::Other;
        else if (protocol.contains(u"oracle", Qt::CaseInsensitive))
            record.Kind = TDatabaseKind::Oracle;
        else
            record.Kind = TDatabaseKind::PostgreSQL;
        const QString provider = ConnectionTextValue(connectionText, QStringLiteral("Provider"));
        record.Msdasql = provider.contains(u"MSDASQL", Qt::CaseInsensitive);
        record.SqlOledb = provider.contains(u"SQLOLEDB", Qt::CaseInsensitive);
    }
    return IsOracle();
}

void SetServerKind(TDatabaseKind kind)
{
    // Leaves Msdasql and SqlOledb as they were.
    databaseKind().Kind = kind;
}

bool IsOracle()
{
    return databaseKind().Kind == TDatabaseKind::Oracle;
}

const TDatabaseKindRecord &DatabaseKind()
{
    return databaseKind();
}

void ResetDatabaseKind()
{
    databaseKind() = {};
}

} // namespace kiv
