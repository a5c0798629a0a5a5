/*
 * Answers the connection questions by passing them to the Zeos connection held as the component,
 * which is looked up anew on every call.
 */
#include "data/tdbconncontrol.h"

#include "foundation/kivsys.h"
#include "platform/sql/tzabstractconnection.h"

namespace kiv {

TZAbstractConnection *TDBConnControl::connection() const
{
    // A component of another class gives null too, so the methods below treat it like a missing
    // one.
    return AsClassOrNil<TZAbstractConnection>(Component());
}

bool TDBConnControl::GetConnected() const
{
    TZAbstractConnection *conn = connection();
    return conn && conn->Connected();
}

TDataSet *TDBConnControl::GetDataSet(int index) const
{
    TZAbstractConnection *conn = connection();
    return conn ? conn->DataSets(index) : nullptr;
}

int TDBConnControl::GetDataSetCount() const
{
    TZAbstractConnection *conn = connection();
    return conn ? conn->DataSetCount() : -1;
}

} // namespace kiv
