#pragma once

#include "data/connections/tconncontrol.h"
#include "foundation/kivdbintf.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace kiv {

class TConnectionDesc;
class TZAbstractConnection;

// The connection control of the SQL layer's connection component with its transaction control:
// start, commit, roll back and the scope marks go to the connection (the marks as the server's
// savepoints). Without a connection component every operation does nothing and answers false,
// nil or -1. A commit the server turns into a rollback (a failed transaction on PostgreSQL)
// raises; it is never taken for a success.
//
// The control follows the period of work on its connection: from a transaction seen open until
// it commits or rolls back, or is seen ended on the same live connection. When the connection
// that period was on goes (lost with the server, or replaced by a new connect), its work is lost:
// LostWork answers true until ForgetLostWork. A savepoint set through the control on a connection
// that went is gone with it: releasing it or rolling back to it does nothing on the new one.
class TZConnectionControl : public TConnControl, public ITrnControl
{
    KIV_CLASS(TZConnectionControl, TConnControl)

public:
    static void describe(ClassBuilder<TZConnectionControl> &c);

    TComponent *GetConnection() override;
    void StartTransaction() override;
    void Commit() override;
    // Asks the server: false when not connected.
    bool InTransaction() override;
    void Rollback() override;
    void RollbackOwnWork() override;
    void SetSavepoint(const QString &name) override;
    void ReleaseSavepoint(const QString &name) override;
    void RollbackToSavepoint(const QString &name) override;

    bool GetConnected() const override;
    TDataSet *GetDataSet(int index) const override;
    int GetDataSetCount() const override;

    bool LostWork() override;
    // Also marks the loss told: it was reported or discarded.
    void ForgetLostWork() override;
    void LossTold() override;

protected:
    explicit TZConnectionControl(TComponent *component)
        : TConnControl(component)
    { }

private:
    TZAbstractConnection *connection() const;
    // The present connection's identity: its driver's address, 0 when not connected. A new
    // connect makes a new driver, so a changed value means the period's connection went.
    std::uintptr_t liveDriver() const;
    // Marks the work lost when the period's connection went.
    void checkPeriod();
    void beginPeriod();
    void endPeriod() { m_periodDriver = 0; }

    // The identity of the connection the period's transaction is open on; 0 between periods.
    // Compared only, never used to reach the driver. A connect makes its driver before the old
    // one goes, so the address comes back at the earliest after two reconnects unseen here.
    std::uintptr_t m_periodDriver = 0;
    bool m_lost = false;
    struct Savepoint
    {
        QString name;
        std::uintptr_t driver; // the connection it was set on, as m_periodDriver
    };
    // Set through the control and not yet released, the latest last.
    std::vector<Savepoint> m_savepoints;
    // Takes the savepoint of that name (with those set after it) off the list; false when it
    // was set on a connection that has gone since. `keep`: it stays itself (a rollback to it).
    bool takeSavepoint(const QString &name, bool keep);
};

// Binds a connection to a connection descriptor through its connection control (made for it
// when it has none) and answers that control. A control of another class is left as it is
// (nullptr), as is a missing connection or descriptor.
TConnControl *BindConnection(TZAbstractConnection *connection, TConnectionDesc *desc);
// BindConnection, then first among the descriptor's connections, so that the data sets of the
// descriptor's aliases find this one.
void BindConnectionFirst(TZAbstractConnection *connection, TConnectionDesc *desc);

} // namespace kiv
