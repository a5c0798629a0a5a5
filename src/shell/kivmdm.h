#pragma once

#include "platform/forms/kernel/tdatamodule.h"

namespace kiv {

class TAction;
class TActionList;
class TDataSet;

// The application-wide actions (save and cancel of the one open transaction, the tool windows)
// and the commit query. Here as data: its services and handlers join with the transaction
// control.
class TMainDM : public TDataModule
{
    KIV_CLASS(TMainDM, TDataModule)

public:
    static void describe(ClassBuilder<TMainDM> &c);

    // The commit query; nil until InitCommitQuery made one (and while no data-set factory can).
    TDataSet *CommitQ() const { return m_commitQ; }
    // Makes the commit query owned by `owner` (a query data set of the factory named
    // "CommitQ"), or hands the one there is to `owner`.
    void InitCommitQuery(TComponent *owner);

    // What the transaction control's Commit and Rollback do: the action's handler with this
    // module as the sender, when the action is enabled; true when it is disabled afterwards.
    bool CommitBySelf();
    bool RollbackBySelf();

    TActionList *ActionList = nullptr;
    TAction *DesignAction = nullptr;
    TAction *RefreshSetupAction = nullptr;
    TAction *CommitAction = nullptr;
    TAction *RollbackAction = nullptr;
    TAction *VerCtrlAction = nullptr;
    TAction *SaveTranBeforePrint = nullptr;
    TAction *AccessFormAction = nullptr;
    TAction *AboutAction = nullptr;
    TAction *HelpAction = nullptr;
    TAction *CalcAction = nullptr;
    TAction *CalendarAction = nullptr;
    TAction *OpAction = nullptr;
    TAction *JScriptAction = nullptr;

protected:
    using TDataModule::TDataModule;

    void Init() override;
    void BeforeDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    TDataSet *m_commitQ = nullptr;
};

// The main data module of the run; nil outside its life.
TMainDM *MainDM();

} // namespace kiv
