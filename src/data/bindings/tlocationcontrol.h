#pragma once

#include "data/bindings/tdbcontrol.h"
#include "foundation/kivdbintf.h"

namespace kiv {

class TConnectionDesc;
class TDataSetDesc;
class TDBAliasDesc;

KIV_SET(TKIVDBControlOptions, TKIVDBControlOption)

// Points a data set at a list (a TDataSetDesc) or an alias (a TDBAliasDesc) and reopens it on the
// right database object and connection. Its state flags are what ICanceledDataSet and ITableDesc
// show of the data set.
class TLocationControl : public TDBControl, public ITableDesc
{
    KIV_CLASS(TLocationControl, TDBControl)

public:
    static void describe(ClassBuilder<TLocationControl> &c);

    // The list's alias, or the alias the control is bound to; nil otherwise.
    TDBAliasDesc *GetAliasDesc() const;
    // Nil without an alias.
    TConnectionDesc *GetConnDesc() const;
    // Nil when the control is bound to an alias.
    TDataSetDesc *GetDataSetDesc() const;
    // The descriptor's name; "" without one.
    virtual QString GetListName() const;
    // Written by stored forms; the descriptor stays as it is.
    void SetListName(const QString &) { }

    bool ActiveList() const { return m_activeList; }
    void SetActiveList(bool active) { m_activeList = active; }
    TKIVDBControlOptions Options() const { return m_options; }
    void SetOptions(TKIVDBControlOptions options) { m_options = options; }

    // From another location control its options; anything else the inherited way.
    void Assign(TPersistent *source) override;

    // Binds the descriptor of that name and refreshes, reopening when the data set was open or
    // ActiveList is set; answers whether an alias was found.
    virtual bool SelectList(const QString &name);
    // Reopens on the list's table (or the alias alone) and tells the data set's links
    // (dePropertyChange with the descriptor); without an alias the data set closes and the answer
    // is false.
    bool Refresh(bool reactivate);
    // Re-points the data set when its object or connection differs, opening it when asked (even
    // when nothing changed); answers whether it was re-pointed. Raises "<data set>.AliasDesc =
    // nil" without an alias.
    bool Reopen(const QString &objectName, bool reactivate);
    bool NeedsReopen(const QString &objectName);
    void ApplyObjectName(const QString &objectName);
    // Both do nothing while a reopen is in progress.
    void RefreshIfIdle();
    void NotifyIfIdle();

    bool TestStateFlag(TKIVDataSetFlag flag) const { return m_stateFlags.contains(flag); }
    void SetStateFlag(TKIVDataSetFlag flag) { m_stateFlags.include(flag); }
    void ClearStateFlag(TKIVDataSetFlag flag) { m_stateFlags.exclude(flag); }
    void SetStateFlagTo(TKIVDataSetFlag flag, bool value) { m_stateFlags.set(flag, value); }
    TKIVDataSetFlags GetStateFlags() const { return m_stateFlags; }

    // ICanceledDataSet and ITableDesc, over the state flags.
    bool GetCanceled() override { return TestStateFlag(dfCanceled); }
    bool GetCanceledInsert() override { return TestStateFlag(dfCanceledInsert); }
    void SetCanceled(bool value) override { SetStateFlagTo(dfCanceled, value); }
    void SetCanceledInsert(bool value) override { SetStateFlagTo(dfCanceledInsert, value); }
    bool GetUpdated() override { return TestStateFlag(dfUpdated); }
    void SetUpdated(bool value) override { SetStateFlagTo(dfUpdated, value); }
    TKIVDataSetFlags GetFlags() override { return m_stateFlags; }
    bool TestFlag(TKIVDataSetFlag flag) override { return TestStateFlag(flag); }
    void SetFlag(TKIVDataSetFlag flag, bool value) override { SetStateFlagTo(flag, value); }
    bool IncludeFlag(TKIVDataSetFlag flag) override;
    bool ExcludeFlag(TKIVDataSetFlag flag) override;

protected:
    explicit TLocationControl(TComponent *dataSet)
        : TDBControl(dataSet)
    { }

private:
    void sendPropertyChange(TObject *argument);

    bool m_activeList = false;
    TKIVDataSetFlags m_stateFlags;
    TKIVDBControlOptions m_options;
};

} // namespace kiv
