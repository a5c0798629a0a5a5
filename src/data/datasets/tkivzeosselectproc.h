#pragma once

#include "data/datasets/tkivzeosqlocation.h"
#include "data/datasets/tzspexec.h"

namespace kiv {

// The select-procedure location: a query location whose text its executor builds from a
// procedure name and a parameter text for the current server. ISelectProc is answered by the
// executor; the data set itself answers IDataSetControl (the object name) and IMasterControl
// (its component name), which shares ISelectProc's GUID text.
class TKIVZeosSelectProc : public TKIVZeosQLocation, public IDataSetControl, public IMasterControl
{
    KIV_CLASS(TKIVZeosSelectProc, TKIVZeosQLocation)

public:
    static void describe(ClassBuilder<TKIVZeosSelectProc> &c);

    TZSPExec *SPExec() const { return m_exec.get(); }
    // Copies the given executor's call text into the own one.
    void SetSPExec(TZSPExec *exec);
    // The executor's name; a single blank without an executor.
    QString ObjectName() const;
    // Renames only when the text differs.
    void SetObjectName(const QString &name) override;
    QString ProcExec() const;
    void SetProcExec(const QString &data);

    // IDataSetControl
    QString GetObjectName() override { return ObjectName(); }
    // IMasterControl
    void SetComponentName(const QString &name) override { SetName(name); }

protected:
    explicit TKIVZeosSelectProc(TComponent *owner)
        : TKIVZeosQLocation(owner)
    { }

    void runDestruction() override;
    // The location's step, then the parameters filled when the list control has an alias.
    void DoBeforeOpen() override;

private:
    OwnedPtr<TZSPExec> m_exec {TZSPExec::Create(this)};
};

} // namespace kiv
