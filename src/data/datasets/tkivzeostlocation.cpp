/*
 * Turns a table name into the query text that reads the whole table. A new name rebuilds the text
 * from the qualified name, the server's lock hint and the current index fields.
 */
#include "data/datasets/tkivzeostlocation.h"

#include "env/databasekind.h"
#include "platform/classes/classbuilder.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TKIVZeosTLocation::describe(ClassBuilder<TKIVZeosTLocation> &c)
{
    c.prop(u"TableName"_s, &TKIVZeosTLocation::TableName, &TKIVZeosTLocation::SetTableName);
    c.prop(u"ReadOnly"_s, &TKIVZeosTLocation::ReadOnly, &TKIVZeosTLocation::SetReadOnly)
        .stored(false);
}

TKIVZeosTLocation::TKIVZeosTLocation(TComponent *owner)
    : TKIVZeosQLocation(owner)
{
    // Calls the base setter directly, since this class's own SetReadOnly has an empty body.
    TZQuery::SetReadOnly(true);
}

void TKIVZeosTLocation::SetTableName(const QString &name)
{
    if (name == m_tableName)
        return;
    m_tableName = name;
    QString text = u"SELECT * FROM "_s + ListControl()->QualifyObjectName(name);
    if (DatabaseKind().Kind == TDatabaseKind::Other)
        text += u" WITH (NOLOCK)"_s;
    QString order = IndexFieldNames().trimmed();
    if (!order.isEmpty()) {
        // "CODE ASC;NAME" becomes "CODE,NAME".
        order.replace(u";"_s, u","_s);
        order.remove(u" ASC"_s, Qt::CaseInsensitive);
        text += u" ORDER BY "_s + order;
    }
    SetSQLIfChanged(this, text);
}

} // namespace kiv
