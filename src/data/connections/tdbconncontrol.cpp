/*
 * Answers a control's questions by handing its component to free functions, which first check that
 * it is the SQL layer's connection class and fall back to fixed answers when it is not.
 */
#include "data/connections/tdbconncontrol.h"

#include "foundation/kivsys.h"
#include "platform/sql/tzabstractconnection.h"

namespace kiv {

bool SqlConnectionConnected(TComponent *connection)
{
    auto *conn = AsClassOrNil<TZAbstractConnection>(connection);
    return conn && conn->Connected();
}

TDataSet *SqlConnectionDataSet(TComponent *connection, int index)
{
    auto *conn = AsClassOrNil<TZAbstractConnection>(connection);
    return conn ? conn->DataSets(index) : nullptr;
}

int SqlConnectionDataSetCount(TComponent *connection)
{
    auto *conn = AsClassOrNil<TZAbstractConnection>(connection);
    // With -1 a loop from 0 up to the count does not run, while 0 is left for a real connection
    // without data sets.
    return conn ? conn->DataSetCount() : -1;
}

bool TDBConnControl::GetConnected() const
{
    return SqlConnectionConnected(Component());
}

TDataSet *TDBConnControl::GetDataSet(int index) const
{
    return SqlConnectionDataSet(Component(), index);
}

int TDBConnControl::GetDataSetCount() const
{
    return SqlConnectionDataSetCount(Component());
}

} // namespace kiv
