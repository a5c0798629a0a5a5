/*
 * Turns connection settings and a column's precision and scale into what drivers and logs use: SQL
 * isolation names, field types and a connection text.
 */
#include "platform/sql/sqltypes.h"

namespace kiv {

QString isolationLevelSql(TZTransactIsolationLevel level)
{
    switch (level) {
    case tiNone:
        break;
    case tiReadUncommitted:
        return QStringLiteral("READ UNCOMMITTED");
    case tiReadCommitted:
        return QStringLiteral("READ COMMITTED");
    case tiRepeatableRead:
        return QStringLiteral("REPEATABLE READ");
    case tiSerializable:
        return QStringLiteral("SERIALIZABLE");
    }
    return {};
}

TFieldType numericFieldType(int precision, int scale)
{
    // numeric(18,4) leaves 14 whole digits and gives ftBCD; numeric(19,4) leaves 15 and gives
    // ftFMTBcd.
    return scale >= 0 && scale <= 4 && precision - scale <= 14 ? ftBCD : ftFMTBcd;
}

QString SqlConnectParams::describe() const
{
    QString text = user + u'@' + hostName;
    if (port > 0)
        text += u':' + QString::number(port);
    return text + u'/' + database;
}

} // namespace kiv
