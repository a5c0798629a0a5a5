#pragma once

#include "data/connections/tconncontrol.h"
#include "foundation/kivdbintf.h"

namespace kiv {

class TConnectionDesc;
class TZAbstractConnection;

// The connection control of the SQL layer's connection component with its transaction control:
// start, commit, roll back and the scope marks go to the connection (the marks as the server's
// savepoints). Without a connection component every operation does nothing and answers false,
// nil or -1. A commit the server turns into a rollback (a failed transaction on PostgreSQL)
// raises; it is never taken for a success.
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
    void SetSavepoint(const QString &name) override;
    void ReleaseSavepoint(const QString &name) override;
    void RollbackToSavepoint(const QString &name) override;

    bool GetConnected() const override;
    TDataSet *GetDataSet(int index) const override;
    int GetDataSetCount() const override;

protected:
    explicit TZConnectionControl(TComponent *component)
        : TConnControl(component)
    { }

private:
    TZAbstractConnection *connection() const;
};

// Binds a connection to a connection descriptor through its connection control (made for it
// when it has none) and answers that control. A control of another class is left as it is
// (nullptr), as is a missing connection or descriptor.
TConnControl *BindConnection(TZAbstractConnection *connection, TConnectionDesc *desc);
// BindConnection, then first among the descriptor's connections, so that the data sets of the
// descriptor's aliases find this one.
void BindConnectionFirst(TZAbstractConnection *connection, TConnectionDesc *desc);

} // namespace kiv
