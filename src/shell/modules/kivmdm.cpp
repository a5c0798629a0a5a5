/*
 * Carries out the application-wide actions: saving and cancelling changes, closing all windows,
 * the version-control switch and the tool forms. Whether work is pending is kept in m_pending and
 * mirrored in the enabled state of the save, cancel and version-control actions, which other
 * methods then read back as the condition. The sender passed to a save or rollback decides how
 * much happens: an action asks the user, while nil or the module itself does not. The actual
 * commit and rollback go to installed callbacks or, without them, to the alias list.
 */
#include "shell/modules/kivmdm.h"

#include "data/connections/tkivaliaslist.h"
#include "data/datasets/kivdshelpers.h"
#include "env/databasekind.h"
#include "env/iapproots.h"
#include "env/trootenv.h"
#include "foundation/forms/kivlibforms.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivlib.h"
#include "foundation/kivlog.h"
#include "foundation/kivmsg.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/supports.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdataset.h"
#include "platform/forms/actions/tbasicaction.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/forms/kernel/ttimer.h"
#include "platform/ui/opendocument.h"
#include "shell/dialogs/kivopf.h"
#include "shell/login/kivusers.h"
#include "shell/windows/kivbasef.h"
#include "shell/windows/kivmainf.h"

#include <QRegularExpression>

namespace kiv {

using namespace Qt::StringLiterals;

// The version-control service: the module's switch seen through IrVerCtrl, whose operations
// would otherwise collide with the transaction service's.
class TMainVerCtrl : public TComponent, public IrVerCtrl
{
    KIV_CLASS(TMainVerCtrl, TComponent)

public:
    static void describe(ClassBuilder<TMainVerCtrl> &c) { c.implements<IrVerCtrl>(); }

    bool GetState() override { return module() && module()->IsVerCtrlOn(); }
    // True only when this call turned the switch on; a switch already on gives false.
    bool Start() override { return module() && module()->SwitchVerCtrlOn(); }
    bool Stop() override { return module() && module()->SwitchVerCtrlOff(); }
    void SetState(bool on) override
    {
        if (module())
            module()->SetVerCtrlOn(on);
    }

protected:
    using TComponent::TComponent;

private:
    // The cast holds because Init creates this object with the module as its owner. Without an
    // owner it gives nil, which the callers above test for.
    TMainDM *module() const { return static_cast<TMainDM *>(Owner()); }
};

namespace kivmdm {

// The first module made holds this place: a later one neither replaces it nor clears it when it is
// destroyed.
TMainDM *g_mainDM = nullptr;

TAliasTransactions &aliasTransactions()
{
    static TAliasTransactions transactions;
    return transactions;
}

std::function<void()> &discardDialogArgs()
{
    static std::function<void()> hook;
    return hook;
}

// Calls the handler with the module as sender, not through the action's Execute, so the handler
// takes its path without questions. Success is read from the action afterwards: true only if it
// was enabled before and is disabled now. An action already disabled gives false, and its handler
// is not run.
bool runBySelf(TMainDM *module, TAction *action)
{
    if (!action || !action->Enabled())
        return false;
    if (action->OnExecute.isAssigned())
        action->OnExecute(module);
    return !action->Enabled();
}

void commitAll()
{
    // Each callback is tested on its own, so a pair with only one of them set still uses the alias
    // list for the other operation.
    if (aliasTransactions().CommitAll)
        aliasTransactions().CommitAll();
    else
        AliasListOf(nullptr)->CommitAll();
}

void rollbackAll()
{
    if (aliasTransactions().RollbackAll)
        aliasTransactions().RollbackAll();
    else
        AliasListOf(nullptr)->RollbackAll();
}

// Set for the life of a step and given back its value on every way out.
class FlagScope
{
public:
    explicit FlagScope(bool &flag)
        : m_flag(flag)
        , m_was(flag)
    {
        m_flag = true;
    }
    // Gives back the old value, not false: a rollback run inside a save sets m_trnAction again,
    // and its end must leave the flag true for the rest of the save.
    ~FlagScope() { m_flag = m_was; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
    bool m_was;
};

bool isAction(const TObject *sender)
{
    return sender && sender->InheritsFrom(TBasicAction::classInfo());
}

// The tool form's class, looked up by name so that the shell needs none of them; a class not
// registered leaves one record in the diagnostic log.
const ClassInfo *toolFormClass(const char16_t *className)
{
    const QString name = QString::fromUtf16(className);
    const ClassInfo *cls = GetClass(name);
    // A registered class that is not a form is refused as well, because callers cast what they
    // create to TCustomForm.
    if (!cls || !cls->inheritsFrom(TCustomForm::classInfo())) {
        WriteLogText(u"Класс формы не зарегистрирован: "_s + name, u"MainDM"_s);
        return nullptr;
    }
    return cls;
}

bool formOfClassExists(const ClassInfo *cls)
{
    TScreen *screen = Screen();
    for (int i = 0; screen && i < screen->FormCount(); ++i) {
        // A form of a derived class counts too.
        if (screen->Forms(i)->InheritsFrom(cls))
            return true;
    }
    return false;
}

} // namespace kivmdm

void setAliasTransactions(TAliasTransactions transactions)
{
    kivmdm::aliasTransactions() = std::move(transactions);
}

void setDiscardDialogArgsHook(std::function<void()> hook)
{
    kivmdm::discardDialogArgs() = std::move(hook);
}

// Turns the server-specific save text into a plain commit. For example "while @@trancount > 0
// commit transaction EXEC XP_AFTER_SAVE_TRAN" becomes "COMMIT " with a trailing blank, which
// IsBareCommit still accepts. Case and the amount of white space between words do not matter. For
// the kind Other the text comes back untouched.
QString FitCommitStatement(const QString &text)
{
    if (DatabaseKind().Kind == TDatabaseKind::Other)
        return text;
    static const QRegularExpression loop(
        u"while\\s+@@trancount\\s*>\\s*0\\s+commit\\s+transaction"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression afterSave(
        u"EXEC\\s+XP_AFTER_SAVE_TRAN"_s, QRegularExpression::CaseInsensitiveOption);
    QString fitted = text;
    fitted.replace(loop, u"COMMIT"_s);
    fitted.replace(afterSave, QString());
    return fitted;
}

// Accepts any run of COMMIT words with blanks and semicolons around them, the empty text included.
// "COMMIT; COMMIT;" matches; "COMMIT TRANSACTION" does not, nor does a text with any other
// statement in it.
bool IsBareCommit(const QString &text)
{
    static const QRegularExpression bare(
        u"^[\\s;]*(COMMIT[\\s;]*)*$"_s, QRegularExpression::CaseInsensitiveOption);
    return bare.match(text).hasMatch();
}

TMainDM *MainDM()
{
    return kivmdm::g_mainDM;
}

// The streamed module binds its actions and events by these published names, so a name changed
// here must be changed in the stored text too.
void TMainDM::describe(ClassBuilder<TMainDM> &c)
{
    c.implements<IrTrnCtrl>();
    c.prop(QStringLiteral("CommitQ"), &TMainDM::CommitQ);
    c.method<&TMainDM::CommitActionExecute>(QStringLiteral("CommitActionExecute"));
    c.method<&TMainDM::CommitActionUpdate>(QStringLiteral("CommitActionUpdate"));
    c.method<&TMainDM::RollbackActionExecute>(QStringLiteral("RollbackActionExecute"));
    c.method<&TMainDM::CloseAllActionExecute>(QStringLiteral("CloseAllActionExecute"));
    c.method<&TMainDM::VerCtrlActionExecute>(QStringLiteral("VerCtrlActionExecute"));
    c.method<&TMainDM::DesignActionExecute>(QStringLiteral("DesignActionExecute"));
    c.method<&TMainDM::AccessFormActionExecute>(QStringLiteral("AccessFormActionExecute"));
    c.method<&TMainDM::HelpActionExecute>(QStringLiteral("HelpActionExecute"));
    c.method<&TMainDM::CalcActionExecute>(QStringLiteral("CalcActionExecute"));
    c.method<&TMainDM::CalendarActionExecute>(QStringLiteral("CalendarActionExecute"));
    c.method<&TMainDM::OpActionExecute>(QStringLiteral("OpActionExecute"));
    c.method<&TMainDM::RefreshSetupActionExecute>(QStringLiteral("RefreshSetupActionExecute"));
    c.method<&TMainDM::AboutActionExecute>(QStringLiteral("AboutActionExecute"));
    c.method<&TMainDM::JScriptActionExecute>(QStringLiteral("JScriptActionExecute"));
    c.field(QStringLiteral("ActionList"), &TMainDM::ActionList);
    c.field(QStringLiteral("DesignAction"), &TMainDM::DesignAction);
    c.field(QStringLiteral("RefreshSetupAction"), &TMainDM::RefreshSetupAction);
    c.field(QStringLiteral("CommitAction"), &TMainDM::CommitAction);
    c.field(QStringLiteral("RollbackAction"), &TMainDM::RollbackAction);
    c.field(QStringLiteral("VerCtrlAction"), &TMainDM::VerCtrlAction);
    c.field(QStringLiteral("SaveTranBeforePrint"), &TMainDM::SaveTranBeforePrint);
    c.field(QStringLiteral("AccessFormAction"), &TMainDM::AccessFormAction);
    c.field(QStringLiteral("AboutAction"), &TMainDM::AboutAction);
    c.field(QStringLiteral("HelpAction"), &TMainDM::HelpAction);
    c.field(QStringLiteral("CalcAction"), &TMainDM::CalcAction);
    c.field(QStringLiteral("CalendarAction"), &TMainDM::CalendarAction);
    c.field(QStringLiteral("OpAction"), &TMainDM::OpAction);
    c.field(QStringLiteral("JScriptAction"), &TMainDM::JScriptAction);
}

// The first call makes the query; a later one only hands it to the new owner, keeping its text.
// Since that owner may be destroyed before the module, the removal notice clears m_commitQ, and
// the next call makes a fresh query. Without a data-set factory it stays nil and a save runs no
// statement of its own.
void TMainDM::InitCommitQuery(TComponent *owner)
{
    if (m_commitQ) {
        ChangeOwner(m_commitQ, owner);
        return;
    }
    IrDataSets *factory = RootEnv() ? RootEnv()->service<IrDataSets>() : nullptr;
    if (!factory)
        return;
    m_commitQ = factory->CreateDataSet(dskQLocation, nullptr, owner);
    if (!m_commitQ)
        return;
    m_commitQ->SetName(QStringLiteral("CommitQ"));
    m_commitQ->FreeNotification(this);
}

// The actions are streamed by now; the module then holds both services, whatever stands in.
void TMainDM::Init()
{
    inherited::Init();
    if (!kivmdm::g_mainDM)
        kivmdm::g_mainDM = this;
    // Made before the registration below, which needs the finished object.
    m_verCtrl = TMainVerCtrl::Create(this);
    if (TRootEnv *env = RootEnv()) {
        env->setService<IrTrnCtrl>(this);
        env->setService<IrVerCtrl>(m_verCtrl);
    }
    m_commitQ = nullptr;
}

void TMainDM::BeforeDestruction()
{
    if (TRootEnv *env = RootEnv()) {
        env->clearServiceIfHeld<IrTrnCtrl>(this);
        if (m_verCtrl)
            env->clearServiceIfHeld<IrVerCtrl>(m_verCtrl);
    }
    if (m_accessForm) {
        // The field is emptied before the form is freed, so nothing that runs during its
        // destruction can reach it through the module.
        TCustomForm *form = m_accessForm;
        m_accessForm = nullptr;
        form->Free();
    }
    if (kivmdm::g_mainDM == this)
        kivmdm::g_mainDM = nullptr;
    inherited::BeforeDestruction();
}

// The query and the tool forms may be destroyed by others while the module lives. Each cached
// pointer therefore needs its own line here, and its component a FreeNotification or this module
// as owner.
void TMainDM::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == m_commitQ)
        m_commitQ = nullptr;
    if (component == m_accessForm)
        m_accessForm = nullptr;
    if (component == m_calcForm)
        m_calcForm = nullptr;
    if (component == m_calendarForm)
        m_calendarForm = nullptr;
    if (component == m_verCtrl)
        m_verCtrl = nullptr;
}

bool TMainDM::CommitBySelf()
{
    return kivmdm::runBySelf(this, CommitAction);
}

bool TMainDM::RollbackBySelf()
{
    return kivmdm::runBySelf(this, RollbackAction);
}

IrVerCtrl *TMainDM::VerCtrl() const
{
    return m_verCtrl;
}

bool TMainDM::GetState()
{
    return !RunningOptions().AlwaysSave();
}

// Enabled changes are saved before the visibility changes, while the action is still shown. An
// exception from the save leaves the visibility as it was.
void TMainDM::SetState(bool visible)
{
    if (!CommitAction)
        return;
    if (CommitAction->Enabled())
        CommitAction->Execute();
    CommitAction->SetVisible(visible);
}

// Saving and cancelling are possible only with pending work, switching version control only
// without it: pending true enables the first two and disables the third. The value is also kept in
// m_pending, because CommitActionUpdate enables the save action for typed rows as well.
void TMainDM::SetPending(bool pending)
{
    m_pending = pending;
    if (CommitAction)
        CommitAction->SetEnabled(pending);
    if (RollbackAction)
        RollbackAction->SetEnabled(pending);
    if (VerCtrlAction)
        VerCtrlAction->SetEnabled(!pending);
}

// The action's check mark is the only store of the switch.
bool TMainDM::IsVerCtrlOn() const
{
    return VerCtrlAction && VerCtrlAction->Checked();
}

bool TMainDM::SwitchVerCtrlOn()
{
    if (!VerCtrlAction || VerCtrlAction->Checked())
        return false;
    // Goes through the action so that the refusal during pending work applies; the mark is then
    // read again, since the handler may have left it alone.
    VerCtrlAction->Execute();
    return VerCtrlAction->Checked();
}

bool TMainDM::SwitchVerCtrlOff()
{
    if (!VerCtrlAction || !VerCtrlAction->Checked())
        return false;
    VerCtrlAction->Execute();
    return !VerCtrlAction->Checked();
}

// Sets the mark directly, past the pending-work test that VerCtrlActionExecute makes.
void TMainDM::SetVerCtrlOn(bool on)
{
    if (VerCtrlAction)
        VerCtrlAction->SetChecked(on);
}

// Nil and the module itself stand for a decision already taken, so they save without a question.
// An action asks each time, a timer only when the options demand confirmation, and any other
// sender saves nothing.
bool TMainDM::askedToCommit(TObject *sender) const
{
    const QString question = QString::fromUtf16(kSaveChangesQuestion);
    if (!sender || sender == this)
        return true;
    if (kivmdm::isAction(sender))
        return AskYesNo(question) == IDYES;
    if (sender->InheritsFrom(TTimer::classInfo())) {
        if (RunningOptions().SaveWithConfirmation())
            return AskYesNo(question) == IDYES;
        return true;
    }
    return false;
}

// A statement that only commits is left to the transaction layer, whose commit keeps its own
// state of transactions and savepoints right; anything else runs inside the period first.
void TMainDM::runCommitStatement()
{
    if (!m_commitQ)
        return;
    QString text = GetQuerySQL(m_commitQ);
    if (text.trimmed().isEmpty())
        return;
    if (DatabaseKind().Kind != TDatabaseKind::Other) {
        const QString fitted = FitCommitStatement(text);
        if (fitted != text) {
            // The fitted text is stored in the query, so the next save finds nothing left to
            // replace.
            SetQuerySQL(m_commitQ, fitted);
            text = fitted;
        }
        // Nothing is executed for a bare commit; CommitActionExecute goes on to commitAll unless
        // the module is the sender.
        if (IsBareCommit(text))
            return;
    }
    SetDataSetListID(m_commitQ, QString::fromUtf16(kCommitQueryListId));
    ExecQuerySQL(m_commitQ);
}

void TMainDM::performRefreshes()
{
    TCustomForm *main = Application() ? Application()->MainForm() : nullptr;
    if (!main)
        return;
    if (RunningOptions().RefreshLookupsOnSave())
        main->Perform(AMRefreshLookups, 0, 0);
    if (RunningOptions().RefreshTreeOnSave())
        main->Perform(AMRefreshTree, 0, 0);
}

// A user who has typed sees that there is something to save; the save posts the row first.
void TMainDM::CommitActionUpdate(TObject *)
{
    if (CommitAction)
        CommitAction->SetEnabled(m_pending || HasTypedWork());
}

void TMainDM::CommitActionExecute(TObject *sender)
{
    // A save asked for from inside a running save returns at once and leaves the work to the outer
    // one.
    if (m_committing)
        return;
    kivmdm::FlagScope committing(m_committing);
    kivmdm::FlagScope trnAction(m_trnAction);
    // A refusal returns without an exception: nothing is posted or committed, and both flags fall
    // back.
    if (!askedToCommit(sender))
        return;
    try {
        // The user's save takes the rows still being typed: left out, they stayed unsaved while
        // the save was done and the save action disabled.
        if (kivmdm::isAction(sender))
            PostTypedWork();
        runCommitStatement();
        // With the module as sender, as from CommitBySelf, only the statement above runs and the
        // aliases are not committed here.
        if (sender != this)
            kivmdm::commitAll();
    } catch (const Exception &e) {
        ShowExceptionAttention(QString::fromUtf16(kSaveErrorText), &e);
        // Shown: the callers still stop, but no handler above shows it a second time.
        throw EAbort(e.message());
    }
    // Nil skips the refreshes too: CloseAllActionExecute passes it and frees the windows right
    // after.
    if (sender && sender != this)
        performRefreshes();
}

void TMainDM::tellTrnDropped()
{
    TRootEnv *env = RootEnv();
    if (!env)
        return;
    for (int i = 0; i < env->Count(); ++i) {
        // Items without this interface are passed over.
        if (auto *dropped = QueryObjectInterface<IrTrnDropped>(env->Items(i)))
            dropped->TrnDropped();
    }
}

void TMainDM::RollbackActionExecute(TObject *sender)
{
    // A rollback asked for again from inside itself finds the work already dropped.
    if (m_rollingBack)
        return;
    kivmdm::FlagScope rollingBack(m_rollingBack);
    kivmdm::FlagScope trnAction(m_trnAction);
    // Only an action asks; nil and the module roll back at once.
    if (kivmdm::isAction(sender) && AskYesNo(QString::fromUtf16(kCancelChangesQuestion)) != IDYES)
        return;
    kivmdm::rollbackAll();
    SetWorkDate(0);
    if (sender)
        performRefreshes();
    // Told last, when the rollback, the work date and the refreshes are done.
    tellTrnDropped();
}

// With the save action enabled the user chooses between saving, dropping and staying; otherwise a
// plain yes or no decides. Any answer but yes or no to the first question leaves everything open.
void TMainDM::CloseAllActionExecute(TObject *)
{
    if (CommitAction && CommitAction->Enabled()) {
        switch (AskYesNoCancel(QString::fromUtf16(kSaveChangesQuestion))) {
        case IDYES:
            // The rows being typed are part of what the user agreed to save.
            PostTypedWork();
            // Nil avoids a second question, but it also skips the posting that an action's save
            // does, hence the call above. A failed save throws from here, so the windows are not
            // freed and the work stays on screen.
            CommitActionExecute(nullptr);
            break;
        case IDNO:
            RollbackActionExecute(nullptr);
            break;
        default:
            return;
        }
    } else if (AskYesNo(QString::fromUtf16(kCloseAllQuestion)) != IDYES) {
        return;
    }
    FreeAppRoots();
}

void TMainDM::VerCtrlActionExecute(TObject *)
{
    if (!VerCtrlAction)
        return;
    // The switch must not change in the middle of unsaved work, so the user gets a warning and the
    // mark stays.
    if (CommitAction && CommitAction->Enabled()) {
        ShowWarning(QString::fromUtf16(kVerCtrlRefusal));
        return;
    }
    VerCtrlAction->SetChecked(!VerCtrlAction->Checked());
}

void TMainDM::DesignActionExecute(TObject *)
{
    // The short cut works while the action is disabled: the privilege is checked again.
    if (!PrivilegedUser())
        return;
    const ClassInfo *cls = kivmdm::toolFormClass(u"TKIVDesignerForm");
    // Only one designer at a time: a form of the class already on screen ends the call.
    if (!cls || kivmdm::formOfClassExists(cls))
        return;
    TCustomForm *form = nullptr;
    ExecuteTempFormPlain(cls, form);
}

void TMainDM::AccessFormActionExecute(TObject *)
{
    // The editor reads the session's rights: before a login its lists have no connection.
    if (!LoginAccepted())
        return;
    if (!m_accessForm) {
        const ClassInfo *cls = kivmdm::toolFormClass(u"TAccessForm");
        if (!cls)
            return;
        m_accessForm = static_cast<TCustomForm *>(cls->create(this));
        // If the form is destroyed elsewhere, the notice clears m_accessForm and the next call
        // builds a new one; until then the same form is shown again.
        m_accessForm->FreeNotification(this);
    }
    m_accessForm->Show();
}

void TMainDM::HelpActionExecute(TObject *)
{
    const QString helpFile = Application() ? Application()->HelpFile() : QString();
    if (!helpFile.isEmpty())
        OpenDocument(helpFile);
}

// Nil is allowed, because ExecuteForm may throw before it has made a form.
void TMainDM::keep(TCustomForm *form)
{
    if (form)
        form->FreeNotification(this);
}

void TMainDM::executeKeptForm(const char16_t *className, TCustomForm *&form, TObject *sender)
{
    // A call with a sender drops dialog arguments left from earlier; a call with nil keeps them
    // for the form.
    if (sender && kivmdm::discardDialogArgs())
        kivmdm::discardDialogArgs()();
    const ClassInfo *cls = form ? form->ClassType() : kivmdm::toolFormClass(className);
    if (!cls)
        return;
    // Noted before ExecuteForm fills the reference, since afterwards a new form cannot be told
    // from a kept one.
    const bool made = !form;
    try {
        ExecuteForm(cls, form);
    } catch (...) {
        // The form may exist already when the exception comes. It still needs its removal notice,
        // or the field would keep pointing at it after its destruction.
        if (made)
            keep(form);
        throw;
    }
    if (made)
        keep(form);
}

void TMainDM::CalcActionExecute(TObject *sender)
{
    executeKeptForm(u"TCalculatorForm", m_calcForm, sender);
}

void TMainDM::CalendarActionExecute(TObject *sender)
{
    executeKeptForm(u"TCalendarForm", m_calendarForm, sender);
}

void TMainDM::OpActionExecute(TObject *)
{
    if (TOpForm *form = OpForm())
        ShowModalForm(form);
}

void TMainDM::RefreshSetupActionExecute(TObject *) { }
void TMainDM::AboutActionExecute(TObject *) { }
void TMainDM::JScriptActionExecute(TObject *) { }

} // namespace kiv
