/*
 * Connects a Zeos data set to its list control: parameters and SQL parsing go straight to the data
 * set, and binding gives it a connection. AttachConnection settles the connection descriptor
 * first, then the connection, and last binds the two together. The other methods look the data set
 * up on each call and answer nil or an empty text when it is not a Zeos one.
 */
#include "data/bindings/tkivzeoscontrol.h"

#include "data/connections/getconnection.h"
#include "data/connections/taliasdesc.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tdbaliasdesc.h"
#include "data/connections/tzconnectioncontrol.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/db/tparams.h"
#include "platform/sql/tzabstractrodataset.h"
#include "platform/sql/tzconnection.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TKIVZeosControl::describe(ClassBuilder<TKIVZeosControl> &c)
{
    c.prop(u"Conn"_s, &TKIVZeosControl::Conn, nullptr).stored(false);
}

TZAbstractRODataset *TKIVZeosControl::zeosDataSet() const
{
    return AsClassOrNil<TZAbstractRODataset>(GetDataSet());
}

TZAbstractConnection *TKIVZeosControl::Conn() const
{
    const TZAbstractRODataset *dataSet = zeosDataSet();
    return dataSet ? dataSet->Connection() : nullptr;
}

TCollection *TKIVZeosControl::GetParams()
{
    const TZAbstractRODataset *dataSet = zeosDataSet();
    return dataSet ? dataSet->Params() : nullptr;
}

QString TKIVZeosControl::ParseSQL(const QString &sql, bool doCreate)
{
    const TZAbstractRODataset *dataSet = zeosDataSet();
    if (!dataSet)
        return QString();
    const TZAbstractConnection *connection = dataSet->Connection();
    // The dialect follows the connection; a data set that has none yet is parsed as PostgreSQL.
    return dataSet->Params()->ParseSQL(
        sql, doCreate, connection ? connection->dialect() : SqlDialect::PostgreSQL);
}

void TKIVZeosControl::AttachConnection()
{
    // The inherited step runs first, and also for a data set that is not a Zeos one.
    inherited::AttachConnection();
    TZAbstractRODataset *dataSet = zeosDataSet();
    if (!dataSet)
        return;
    TZAbstractConnection *connection = dataSet->Connection();
    // An alias of the program's list without a connection of its own uses the default one.
    TConnectionDesc *connDesc = GetConnDesc();
    if (!connDesc) {
        if (TAliasDesc *alias = GetKIVAliasDesc())
            connDesc = alias->GetConnDesc();
    }
    // A connection the data set already has is never replaced, and with dcoFixedDatabaseName a
    // missing one stays missing.
    if (!Options().contains(dcoFixedDatabaseName) && !connection) {
        if (connDesc)
            connection = AsClassOrNil<TZAbstractConnection>(
                connDesc->FindControl(TZAbstractConnection::classInfo()));
        // Reached when there is no descriptor or it has no control of this class. For example, an
        // alias without a descriptor but with a "CONNSTR" gets its connection from that text;
        // without an alias an empty text is passed.
        if (!connection) {
            TDBAliasDesc *alias = GetAliasDesc();
            connection = kiv::GetConnection(alias ? alias->GetParamValue(u"CONNSTR"_s) : QString());
        }
        dataSet->SetConnection(connection);
    }
    // Made only for a descriptor: its collection is what owns (and frees) the control.
    BindConnection(connection, connDesc);
}

} // namespace kiv
