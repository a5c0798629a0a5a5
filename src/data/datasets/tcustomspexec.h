#pragma once

#include "foundation/kivdbintf.h"
#include "foundation/tcopersistent.h"
#include "platform/classes/typeinfo.h"

namespace kiv {

// What a change of the call text touched: the procedure name (1), the parameter text (2).
KIV_ENUM(TSPExecChange, secName, secParams)
KIV_SET(TSPExecChanges, TSPExecChange)

// The call of a data set's stored procedure: the call text (Data) split at its first blank into
// the procedure name and the parameter text. Descendants turn every change into the data set's
// SQL text through Changed. Of the three texts only Params is written to component text; Name only
// where IsNameStored says so.
class TCustomSPExec : public TCoPersistent, public ISelectProc
{
    KIV_CLASS(TCustomSPExec, TCoPersistent)

public:
    static void describe(ClassBuilder<TCustomSPExec> &c);

    const QString &Data() const { return m_data; }
    const QString &Name() const { return m_name; }
    const QString &Params() const { return m_params; }

    // Takes the call text whole; the change set is computed before Name and Params change, and
    // Changed runs even when it is empty.
    void SetData(const QString &text) override;
    // Both do nothing for the current value; otherwise they rebuild Data as Name + " " + Params.
    void SetName(const QString &name) override;
    void SetParams(const QString &params) override;
    virtual void Changed(TSPExecChanges what);
    virtual bool IsNameStored() const { return false; }

    // ISelectProc
    QString GetData() override { return m_data; }
    QString GetName() override { return m_name; }
    QString GetParams() override { return m_params; }

    TPersistent *GetOwner() const override { return m_owner; }
    // Another executor's Data goes through SetData; other sources the inherited way.
    void Assign(TPersistent *source) override;

protected:
    // The data set that owns the executor.
    explicit TCustomSPExec(TPersistent *owner)
        : m_owner(owner)
    { }

private:
    void changePart(QString &part, const QString &value, TSPExecChange change);

    TPersistent *m_owner;
    QString m_data;
    QString m_name;
    QString m_params;
};

} // namespace kiv
