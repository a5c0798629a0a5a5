/*
 * Keeps one process-wide record of the database kind, derived from the words in a connection text.
 * All functions here work on that same object, so a reference obtained from DatabaseKind shows
 * later changes too.
 */
#include "script/databasekind.h"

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
    if (!connectionText.isEmpty()) {
        const auto contains
            = [&](QStringView word) { return connectionText.contains(word, Qt::CaseInsensitive); };
        if (contains(u"ORACLE"))
            record.Kind = TDatabaseKind::Oracle;
        else if (contains(u"POSTGRES"))
            record.Kind = TDatabaseKind::PostgreSQL;
        else
            record.Kind = TDatabaseKind::Other;
        // Independent of the kind: a text with both "msdasql" and "Oracle" gives Oracle with
        // Msdasql true.
        record.Msdasql = contains(u"MSDASQL");
        record.SqlOledb = contains(u"SQLOLEDB");
    }
    return IsOracle();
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
