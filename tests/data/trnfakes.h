#pragma once

#include "data/connections/tconnectioncontrol.h"
#include "env/kivenvintf.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/weakref.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdataset.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Transaction doubles of the data layer's tests: connection controls and the transaction actions
// that log every call they receive.
namespace kiv::datatest {

// A connection control with transaction control over a pretend server: start opens a
// transaction, commit and rollback close it. Every call is logged with the control's name.
// loseConnection stands for a server that went away: the transaction is gone and the work lost
// until forgotten ("forget" is logged only when work was lost).
class TRecordingTrnControl : public TConnectionControl, public ITrnControl
{
    KIV_CLASS(TRecordingTrnControl, TConnectionControl)

public:
    static void describe(ClassBuilder<TRecordingTrnControl> &c) { c.implements<ITrnControl>(); }

    QString name = QStringLiteral("c");
    QStringList *log = nullptr;
    bool open = false;
    bool failCommit = false;
    bool lost = false;
    std::vector<WeakRef<TDataSet>> dataSets;
    // Runs at the next rollback.
    std::function<void()> onRollback;

    TComponent *GetConnection() override { return Component(); }
    void StartTransaction() override
    {
        record(QStringLiteral("start"));
        open = true;
    }
    void Commit() override
    {
        record(QStringLiteral("commit"));
        if (failCommit)
            throw Exception(QStringLiteral("commit failed"));
        open = false;
    }
    bool InTransaction() override { return open; }
    void Rollback() override
    {
        record(QStringLiteral("rollback"));
        open = false;
        if (auto once = std::exchange(onRollback, {}))
            once();
    }
    // Recorded as the rollback it is; the fake reads no data sets either way.
    void RollbackOwnWork() override { Rollback(); }
    void SetSavepoint(const QString &savepoint) override
    {
        record(QStringLiteral("savepoint ") + savepoint);
    }
    void ReleaseSavepoint(const QString &savepoint) override
    {
        record(QStringLiteral("release ") + savepoint);
    }
    void RollbackToSavepoint(const QString &savepoint) override
    {
        record(QStringLiteral("rollback to ") + savepoint);
    }

    void loseConnection()
    {
        open = false;
        lost = true;
    }
    bool LostWork() override { return lost; }
    void ForgetLostWork() override
    {
        if (std::exchange(lost, false))
            record(QStringLiteral("forget"));
    }

    bool GetConnected() const override { return HasComponent(); }
    TDataSet *GetDataSet(int index) const override { return dataSets[size_t(index)].get(); }
    int GetDataSetCount() const override { return int(dataSets.size()); }

protected:
    using TConnectionControl::TConnectionControl;

private:
    void record(const QString &call)
    {
        if (log)
            log->append(name + QStringLiteral(": ") + call);
    }
};

// The transaction actions of the main data module: `manualSave` is its state (changes wait for
// the user's commit). Logs "pending true|false" and "actions commit".
class RecordingTrnActions : public IrTrnCtrl
{
public:
    explicit RecordingTrnActions(QStringList *calls)
        : log(calls)
    { }
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    bool GetState() override { return manualSave; }
    bool Start() override { return false; }
    bool Stop() override { return false; }
    void SetState(bool) override { }
    bool Commit() override
    {
        log->append(QStringLiteral("actions commit"));
        return true;
    }
    bool Rollback() override { return true; }
    void SetPending(bool pending) override
    {
        log->append(pending ? QStringLiteral("pending true") : QStringLiteral("pending false"));
    }

    QStringList *log;
    bool manualSave = false;
};

} // namespace kiv::datatest
