/*
 * Lets tests run code written for the select-procedure data set without a database. Setting the
 * SQL text through the query interface parses it into a parameter list, and the location control
 * reads and writes that same list, so both sides see one set of parameters. Calls that would reach
 * a server only leave a count or a text for the test to compare. The data set owns the parameters
 * and the control borrows them, which fixes the order of setup and destruction.
 */
#pragma once

#include "data/bindings/tkivlocationcontrol.h"
#include "data/datasets/tzspexec.h"
#include "foundation/kivdbintf.h"
#include "platform/db/tmemdataset.h"
#include "platform/db/tparams.h"

#include <QStringList>

// An in-memory stand-in for the select-procedure data set: a location control over its parameter
// list, its SQL text behind IQueryControl (executions recorded), its executor behind ISelectProc.
namespace kiv::proctest {

// The location control of the database binding: its parameters are the data set's TParams.
class TParamsLocation : public TKIVLocationControl
{
    KIV_CLASS(TParamsLocation, TKIVLocationControl)

public:
    // Borrowed from the data set, which fills it in during Init; null until then.
    TParams *params = nullptr;

    TCollection *GetParams() override { return params; }
    QString GetParamName(TCollectionItem *item) override { return param(item)->Name(); }
    Variant GetParamValue(TCollectionItem *item) override { return param(item)->Value(); }
    void SetParamValue(TCollectionItem *item, const Variant &value) override
    {
        param(item)->SetValue(value);
    }
    TFieldType GetParamDataType(TCollectionItem *item) override { return param(item)->DataType(); }
    void SetParamDataType(TCollectionItem *item, TFieldType type) override
    {
        param(item)->SetDataType(type);
    }

protected:
    using TKIVLocationControl::TKIVLocationControl;

private:
    // The cast is unchecked, so the item must come from the collection that GetParams returns.
    static TParam *param(TCollectionItem *item) { return static_cast<TParam *>(item); }
};

class TProcProbe : public TMemDataSet,
                   public IQueryControl,
                   public IrParamDataSet,
                   public ILocationControl,
                   public IrDataSet
{
    KIV_CLASS(TProcProbe, TMemDataSet)

public:
    // Makes the control and the parameters reachable as properties and names the interfaces the
    // data set answers for. ISelectProc is the exception: it is passed on to the executor object,
    // which is why it is not among the base classes.
    static void describe(ClassBuilder<TProcProbe> &c)
    {
        c.prop(QStringLiteral("ListControl"), &TProcProbe::ListControl);
        c.prop(QStringLiteral("Params"), &TProcProbe::Params);
        c.implements<IQueryControl>();
        c.implements<IrParamDataSet>();
        c.implements<ILocationControl>();
        c.implements<IrDataSet>();
        c.implementsBy<ISelectProc, &TProcProbe::Exec>();
    }

    // Writing this field directly skips both the counter and the parsing; SetSQLText does all
    // three.
    QString sqlText;
    int sqlSets = 0;
    QStringList executed;
    int prepared = 0;
    int requeries = 0;
    int remembered = 0;
    int cleared = 0;

    TParamsLocation *ListControl() const { return m_control; }
    TParams *Params() const { return m_params.get(); }
    TZSPExec *Exec() const { return m_exec.get(); }

    QString GetSQLText() override { return sqlText; }
    void SetSQLText(const QString &text) override
    {
        sqlText = text;
        ++sqlSets;
        // Refreshes the parameters from the new text, so the location control sees them without a
        // further call.
        m_params->ParseSQL(text, true);
    }
    // The switch is ignored: SetSQLText parses the text whatever was asked for here.
    void SetParamCheck(bool) override { }
    void SetTimeout(int) override { }
    // Keeps the text as it was at this call, so a later change of the SQL does not alter the
    // record. No rows are produced.
    void Execute() override { executed << sqlText; }
    void PrepareExecution() override { ++prepared; }

    IrDataParams *GetParams() override { return m_control; }
    void RefreshParams() override { }
    void ParamsHook() override { }

    // The list identifier is held by the control alone, so this works only between Init and
    // runDestruction.
    QString GetListID() override { return m_control->GetListName(); }
    void SetListID(const QString &listID) override { m_control->SelectList(listID); }

    TDataSet *GetDataSet() override { return this; }
    void Apply() override { }
    void Requery() override { ++requeries; }
    void RememberKey() override { ++remembered; }
    void ClearCaches() override { ++cleared; }

protected:
    explicit TProcProbe(TComponent *owner)
        : TMemDataSet(owner)
    { }

    // The parameters already exist, made by the member initializer; the control is created here
    // and pointed at them.
    void Init() override
    {
        TMemDataSet::Init();
        m_control = TParamsLocation::Create(this);
        m_control->params = m_params.get();
    }
    void runDestruction() override
    {
        // The control goes first, while the parameters it points to still exist. The pointer is
        // then cleared so that ListControl returns null and not a freed object, and the executor
        // is released before the base class is torn down.
        if (m_control)
            m_control->Free();
        m_control = nullptr;
        m_exec.reset();
        TMemDataSet::runDestruction();
    }

private:
    // Declared ahead of the executor, and freed only with the members, after runDestruction has
    // released the control.
    OwnedPtr<TParams> m_params {TParams::Create(this)};
    OwnedPtr<TZSPExec> m_exec {TZSPExec::Create(this)};
    TParamsLocation *m_control = nullptr;
};

} // namespace kiv::proctest
