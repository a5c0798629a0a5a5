/*
 * Passes transaction and savepoint calls on to the SQL connection component and keeps track of
 * which live driver the open period of work belongs to. A remembered driver address is compared
 * with the present one; a difference means the work went with its connection. Commit and both
 * rollbacks settle that question first, drop the savepoint list, let the connection act and then
 * close the period. Savepoints carry their own driver address, so they are judged separately from
 * the period. The binding functions find or make the control and tie it to a descriptor.
 */
#include "data/connections/tzconnectioncontrol.h"

#include "data/connections/tconnectiondesc.h"
#include "data/connections/tdbconncontrol.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/sql/tzabstractconnection.h"

#include <utility>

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

std::uintptr_t TZConnectionControl::liveDriver() const
{
    TZAbstractConnection *conn = connection();
    return conn && conn->Connected() ? reinterpret_cast<std::uintptr_t>(conn->driver()) : 0;
}

// With the period at address A and the driver now at B, or at 0 after a disconnect, m_lost turns
// true and the period returns to 0. The same loss is therefore recorded once, and a beginPeriod
// that follows can take up B.
void TZConnectionControl::checkPeriod()
{
    if (m_periodDriver != 0 && m_periodDriver != liveDriver()) {
        m_lost = true;
        endPeriod();
    }
}

void TZConnectionControl::beginPeriod()
{
    checkPeriod();
    // An open period keeps its first driver, so repeated calls within one transaction change
    // nothing.
    if (m_periodDriver == 0)
        m_periodDriver = liveDriver();
}

void TZConnectionControl::StartTransaction()
{
    if (TZAbstractConnection *conn = connection()) {
        conn->StartTransaction();
        // Comes after the start, so a start that raises opens no period.
        beginPeriod();
    }
}

void TZConnectionControl::Commit()
{
    TZAbstractConnection *conn = connection();
    if (!conn)
        return;
    // Has to run before endPeriod, which zeroes the address that a loss is recognised by.
    checkPeriod();
    m_savepoints.clear();
    conn->Commit();
    // Not reached when the commit raises: the period then stays open until a rollback or
    // InTransaction settles it.
    endPeriod();
}

// Asked before every step and every commit: what it sees keeps the period in step with the
// server, also when a COMMIT sent as text ended the transaction.
bool TZConnectionControl::InTransaction()
{
    TZAbstractConnection *conn = connection();
    // Runs before the early exit, so a dropped connection is recorded as lost work even though the
    // answer is just false.
    checkPeriod();
    if (!conn || !conn->Connected())
        return false;
    const bool open = conn->InTransaction();
    // Asking may have found the connection lost: that ends the period as lost, not as closed.
    checkPeriod();
    if (open)
        beginPeriod();
    else
        endPeriod();
    return open;
}

void TZConnectionControl::Rollback()
{
    TZAbstractConnection *conn = connection();
    if (!conn)
        return;
    checkPeriod();
    m_savepoints.clear();
    conn->Rollback();
    endPeriod();
}

void TZConnectionControl::RollbackOwnWork()
{
    TZAbstractConnection *conn = connection();
    if (!conn)
        return;
    checkPeriod();
    m_savepoints.clear();
    conn->RollbackKeepingDataSets();
    endPeriod();
}

void TZConnectionControl::SetSavepoint(const QString &name)
{
    if (TZAbstractConnection *conn = connection()) {
        conn->Savepoint(name);
        beginPeriod();
        // Recorded after the server took it. A name may stand here twice; takeSavepoint then finds
        // the later one.
        m_savepoints.push_back({name, liveDriver()});
    }
}

bool TZConnectionControl::takeSavepoint(const QString &name, bool keep)
{
    for (std::size_t i = m_savepoints.size(); i-- > 0;) {
        if (m_savepoints[i].name != name)
            continue;
        const bool live = m_savepoints[i].driver == liveDriver();
        // With a, b, c listed and b taken on its live connection, a rollback (`keep`) leaves a, b
        // and a release leaves a. When b's connection has gone, b is removed even with `keep`.
        m_savepoints.erase(
            m_savepoints.begin() + std::ptrdiff_t(live && keep ? i + 1 : i), m_savepoints.end());
        return live;
    }
    // Not set through the control: the server knows.
    return true;
}

void TZConnectionControl::ReleaseSavepoint(const QString &name)
{
    TZAbstractConnection *conn = connection();
    if (conn && takeSavepoint(name, false))
        conn->ReleaseSavepoint(name);
}

void TZConnectionControl::RollbackToSavepoint(const QString &name)
{
    TZAbstractConnection *conn = connection();
    if (conn && takeSavepoint(name, true))
        conn->RollbackToSavepoint(name);
}

bool TZConnectionControl::LostWork()
{
    checkPeriod();
    return m_lost;
}

void TZConnectionControl::ForgetLostWork()
{
    checkPeriod();
    // The flag is cleared as it is read, so LossTold runs once for a loss and not at all when
    // there was none.
    if (std::exchange(m_lost, false))
        LossTold();
}

void TZConnectionControl::LossTold()
{
    TZAbstractConnection *conn = connection();
    if (conn && conn->driver())
        conn->driver()->markLossTold();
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
    // Compares the exact class, so a control of a derived class is refused too.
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
