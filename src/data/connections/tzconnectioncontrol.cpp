#include "data/connections/tzconnectioncontrol.h"

#include "data/connections/tconnectiondesc.h"
#include "data/connections/tdbconncontrol.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/sql/tzabstractconnection.h"

namespace kiv {

void TZConnectionControl::describe(ClassBuilder<TZConnectionControl> &c)
{
    c.implements<ITrnControl>();
}

TZAbstractConnection *TZConnectionControl::connection() const
{
    return AsClassOrNil<TZAbstractConnection>(Component());
}

TComponent *TZConnectionControl::GetConnection()
{
    return connection();
}

void TZConnectionControl::StartTransaction()
{
    if (TZAbstractConnection *conn = connection())
        conn->StartTransaction();
}

void TZConnectionControl::Commit()
{
    if (TZAbstractConnection *conn = connection())
        conn->Commit();
}

bool TZConnectionControl::InTransaction()
{
    TZAbstractConnection *conn = connection();
    return conn && conn->InTransaction();
}

void TZConnectionControl::Rollback()
{
    if (TZAbstractConnection *conn = connection())
        conn->Rollback();
}

void TZConnectionControl::SetSavepoint(const QString &name)
{
    if (TZAbstractConnection *conn = connection())
        conn->Savepoint(name);
}

void TZConnectionControl::ReleaseSavepoint(const QString &name)
{
    if (TZAbstractConnection *conn = connection())
        conn->ReleaseSavepoint(name);
}

void TZConnectionControl::RollbackToSavepoint(const QString &name)
{
    if (TZAbstractConnection *conn = connection())
        conn->RollbackToSavepoint(name);
}

bool TZConnectionControl::GetConnected() const
{
    return SqlConnectionConnected(Component());
}

TDataSet *TZConnectionControl::GetDataSet(int index) const
{
    return SqlConnectionDataSet(Component(), index);
}

int TZConnectionControl::GetDataSetCount() const
{
    return SqlConnectionDataSetCount(Component());
}

TConnControl *BindConnection(TZAbstractConnection *connection, TConnectionDesc *desc)
{
    if (!connection || !desc)
        return nullptr;
    TConnControl *control = ConnControlOf(connection);
    if (!control)
        control = TZConnectionControl::Create(connection);
    if (control->ClassType() != TZConnectionControl::classInfo())
        return nullptr;
    control->SetDesc(desc);
    return control;
}

void BindConnectionFirst(TZAbstractConnection *connection, TConnectionDesc *desc)
{
    if (TConnControl *control = BindConnection(connection, desc))
        control->SetIndex(0);
}

} // namespace kiv
