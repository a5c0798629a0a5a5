/*
 * Fills an alias from a row of the aliases table and passes what the row says about the server on
 * to the alias's connection descriptor. LoadFromRow drives the setters, and their order matters
 * because the database name, the driver and the object prefix all influence the connection's
 * select-procedure kind. The alias also owns its table list, from Init until runDestruction.
 */
#include "data/connections/taliasdesc.h"

#include "data/connections/tconndesc.h"
#include "data/connections/tconndesclist.h"
#include "data/datasets/columntext.h"
#include "data/descriptors/ttabledesclist.h"
#include "env/databasekind.h"
#include "foundation/kivsys.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

TSelectProcKind selectProcKindOfServer()
{
    switch (DatabaseKind().Kind) {
    case TDatabaseKind::Other:
        return spkExec;
    case TDatabaseKind::Oracle:
        return spkCall;
    case TDatabaseKind::PostgreSQL:
        return spkSelect;
    case TDatabaseKind::Unknown:
        break;
    }
    return spkUnknown;
}

} // namespace

void TAliasDesc::describe(ClassBuilder<TAliasDesc> &c)
{
    c.prop(u"ObjectPrefix"_s, &TAliasDesc::ObjectPrefix, &TAliasDesc::SetObjectPrefix);
    c.prop(u"ObjectSuffix"_s, &TAliasDesc::ObjectSuffix, &TAliasDesc::SetObjectSuffix);
}

void TAliasDesc::Init()
{
    inherited::Init();
    // CreateTables is virtual so that a descendant can supply its own list. A call from the
    // constructor would not reach the descendant's override.
    m_tables.reset(CreateTables());
}

void TAliasDesc::runDestruction()
{
    m_tables.reset();
    inherited::runDestruction();
}

TTableDescList *TAliasDesc::CreateTables()
{
    return TTableDescList::Create(this);
}

TConnDesc *TAliasDesc::GetConnDesc()
{
    // A connection of the alias's own that is not a TConnDesc gives nil; the shared one is not
    // used in its place.
    if (TConnectionDesc *own = ConnDesc())
        return AsClassOrNil<TConnDesc>(own);
    return ConnDescList()->ForceConn(QString());
}

void TAliasDesc::SetObjectPrefix(const QString &prefix)
{
    TConnDesc *conn = GetConnDesc();
    if (!conn || prefix == m_objectPrefix)
        return;
    m_objectPrefix = prefix;
    // "dbo." gives spkExec whatever the server, and "x_" on PostgreSQL gives spkSelect. For an
    // unknown server spkUnknown is passed, which TConnDesc resolves from its driver name.
    conn->SetSelectProcKind(
        prefix.toUpper().contains(u"DBO."_s) ? spkExec : selectProcKindOfServer());
}

void TAliasDesc::SetObjectSuffix(const QString &suffix)
{
    m_objectSuffix = suffix;
}

void TAliasDesc::LoadFromRow(TDataSet *dataSet)
{
    m_sourceDataSet = dataSet->ComponentState().contains(csDesigning) ? nullptr : dataSet;
    const QString rootId = firstColumnText(dataSet, {u"ROOTID"});
    // A blank key (a row loaded into the first alias) leaves the alias its name.
    if (!rootId.trimmed().isEmpty())
        SetName(rootId);
    SetDisplayName(firstColumnText(dataSet, {u"NAME"}));
    // This must come before the prefix is set: it resets the select-procedure kind from the driver
    // and may change the server kind that SetObjectPrefix reads. With an unchanged prefix, the
    // kind chosen here stands.
    SetServerKindFromName(GetConnDesc(), firstColumnText(dataSet, {u"DATABASE", u"DATABASENAME"}),
        firstColumnText(dataSet, {u"DRIVERNAME"}));
    SetObjectPrefix(firstColumnText(dataSet, {u"TablePrefix", u"ObjectPrefix"}));
    SetObjectSuffix(firstColumnText(dataSet, {u"TableSuffix", u"ObjectSuffix"}));
    TFields *fields = dataSet->Fields();
    for (int i = 0; i < fields->Count(); ++i) {
        TField *field = fields->Fields(i);
        SetParamValue(field->FieldName().toUpper(), field->AsString());
    }
}

} // namespace kiv
