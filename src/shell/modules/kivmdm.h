#pragma once

#include "env/kivenvintf.h"
#include "platform/forms/kernel/tdatamodule.h"

#include <functional>

namespace kiv {

class TAction;
class TActionList;
class TCustomForm;
class TDataSet;
class TMainVerCtrl;

inline constexpr char16_t kCancelChangesQuestion[] = u"Отменить изменения?";
inline constexpr char16_t kCloseAllQuestion[] = u"Закрыть все окна?";
inline constexpr char16_t kSaveErrorText[] = u"Ошибка сохранения";
inline constexpr char16_t kVerCtrlRefusal[]
    = u"Необходимо сохранить или отменить сделанные изменения!";
// The list identifier the commit query gets before its statement.
inline constexpr char16_t kCommitQueryListId[] = u"KIV";

// The lookup-refresh and autosave messages, performed on the main form, which handles them.
inline constexpr std::uint32_t AMRefreshLookups = 0x2B39;
inline constexpr std::uint32_t AMAutosave = 0x2B3A;
// The WParam of AMRefreshLookups sent by the refresh timer.
inline constexpr std::intptr_t kRefreshByTimer = 1;

// What an object registered in the root environment hears when the user dropped the
// transaction: its work of the period is gone.
class IrTrnDropped : public virtual IInterface
{
public:
    KIV_INTERFACE("{4C2E9A71-3B58-4F0D-9E6A-21D7B84C5F93}", IrTrnDropped)
    virtual void TrnDropped() = 0;
};

// The commit statement of the server kind: for a kind other than SQL Server the SQL Server
// commit loop becomes "COMMIT" and the after-save procedure call is removed.
QString FitCommitStatement(const QString &text);
// A text that commits and nothing more ("COMMIT", blanks and ";" aside): the transaction
// layer's own commit does that, so it is not sent.
bool IsBareCommit(const QString &text);

// Where the alias list's commit and rollback of every alias go: the program's alias list
// unless a test installs its own (empty functions restore it).
struct TAliasTransactions
{
    std::function<void()> CommitAll;
    std::function<void()> RollbackAll;
};
void setAliasTransactions(TAliasTransactions transactions);
// Called before the calculator or the calendar opens from its action: the dialog arguments
// waiting for the next dialog are dropped. Installed by the dialog store; nothing until then.
void setDiscardDialogArgsHook(std::function<void()> hook);

// The application-wide actions: save and cancel of the one open transaction, close all, version
// control and the tool windows. It is the transaction service (IrTrnCtrl) of the program, and
// through an object it holds the version-control service (IrVerCtrl); both share the action
// interface's operations.
class TMainDM : public TDataModule, public IrTrnCtrl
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

    // While a commit or a rollback runs.
    bool InTransactionAction() const { return m_trnAction; }
    IrVerCtrl *VerCtrl() const;

    // IrTrnCtrl: the state is manual saving; Start and Stop do nothing; SetState shows the
    // commit action (saving first what is pending, as the user's command would).
    bool GetState() override;
    bool Start() override { return false; }
    bool Stop() override { return false; }
    void SetState(bool visible) override;
    bool Commit() override { return CommitBySelf(); }
    bool Rollback() override { return RollbackBySelf(); }
    void SetPending(bool pending) override;
    // Posted changes the transaction holds (what SetPending last said).
    bool PendingChanges() const { return m_pending; }

    // The version-control switch as IrVerCtrl sees it.
    bool IsVerCtrlOn() const;
    bool SwitchVerCtrlOn();
    bool SwitchVerCtrlOff();
    void SetVerCtrlOn(bool on);

    void CommitActionExecute(TObject *sender);
    // Enabled while changes are posted or a row of a window is being typed with a change.
    void CommitActionUpdate(TObject *sender);
    void RollbackActionExecute(TObject *sender);
    // The save-aware close of every work window.
    void CloseAllActionExecute(TObject *sender);
    void VerCtrlActionExecute(TObject *sender);
    void DesignActionExecute(TObject *sender);
    void AccessFormActionExecute(TObject *sender);
    void HelpActionExecute(TObject *sender);
    void CalcActionExecute(TObject *sender);
    void CalendarActionExecute(TObject *sender);
    void OpActionExecute(TObject *sender);
    // Commands offered without work of their own: they stay enabled (an action without a handler
    // is disabled by the update) and do nothing.
    void RefreshSetupActionExecute(TObject *sender);
    void AboutActionExecute(TObject *sender);
    void JScriptActionExecute(TObject *sender);

    // The access-rights form once made; nil before.
    TCustomForm *AccessForm() const { return m_accessForm; }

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
    bool askedToCommit(TObject *sender) const;
    void runCommitStatement();
    void performRefreshes();
    void tellTrnDropped();
    void executeKeptForm(const char16_t *className, TCustomForm *&form, TObject *sender);
    void keep(TCustomForm *form);

    TDataSet *m_commitQ = nullptr;
    TMainVerCtrl *m_verCtrl = nullptr;
    TCustomForm *m_accessForm = nullptr;
    TCustomForm *m_calcForm = nullptr;
    TCustomForm *m_calendarForm = nullptr;
    bool m_committing = false;
    bool m_pending = false;
    bool m_rollingBack = false;
    bool m_trnAction = false;
};

// The main data module of the run; nil outside its life.
TMainDM *MainDM();

} // namespace kiv
