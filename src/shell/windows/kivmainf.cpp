#include "shell/windows/kivmainf.h"

#include "data/connections/appservermode.h"
#include "data/connections/completeconnectiontext.h"
#include "data/connections/getconnection.h"
#include "data/connections/tconndesclist.h"
#include "data/connections/tkivappdata.h"
#include "data/connections/tzconnectioncontrol.h"
#include "data/datasets/kivlookup.h"
#include "env/databasekind.h"
#include "env/iapproots.h"
#include "env/scriptvalues.h"
#include "env/setupmode.h"
#include "env/trootenv.h"
#include "foundation/kivco.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivlog.h"
#include "foundation/kivmsg.h"
#include "foundation/kivsys.h"
#include "platform/classes/interfacecomponentreference.h"
#include "platform/classes/supports.h"
#include "platform/classes/tmessage.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdataset.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/ttimer.h"
#include "platform/sql/tzabstractrodataset.h"
#include "platform/sql/tzconnection.h"
#include "platform/ui/exceptionboundary.h"
#include "platform/ui/messagebox.h"
#include "shell/dialogs/kivopf.h"
#include "shell/login/kivusers.h"
#include "shell/login/logincommandline.h"
#include "shell/login/logincredentials.h"
#include "shell/login/sessionaccess.h"
#include "shell/modules/kivmdm.h"
#include "shell/modules/kivobjdm.h"
#include "shell/setup/tkivsetupaliasestable.h"
#include "shell/shellmessages.h"
#include "shell/shellsettings.h"
#include "shell/windows/workwindowfault.h"

#include <QDebug>

#include <algorithm>

namespace kiv {

namespace kivmainf {

TMainForm *g_mainForm = nullptr;

TLoginConnector &connector()
{
    static TLoginConnector value;
    return value;
}

QString &connectionText()
{
    static QString text;
    return text;
}

std::vector<TControl *> &frames()
{
    static std::vector<TControl *> list;
    return list;
}

// The node the settings panel lives under, and its "hide the tree" flag.
constexpr std::intptr_t kSetupNode = -1609;

QString setting(const TParamSetting &which)
{
    IrParams *params = RootEnv() ? RootEnv()->service<IrParams>() : nullptr;
    return params ? ReadSetting(*params, which) : QString::fromUtf16(which.defaultValue);
}

IrAppRoots *appRoots()
{
    IrApp *app = RootEnv() ? RootEnv()->service<IrApp>() : nullptr;
    return app ? Supports<IrAppRoots>(static_cast<IInterface *>(app)) : nullptr;
}

// The application object, which owns the windows' roots and so their data sets.
TComponent *appObject()
{
    IrApp *app = RootEnv() ? RootEnv()->service<IrApp>() : nullptr;
    auto *reference
        = app ? Supports<IInterfaceComponentReference>(static_cast<IInterface *>(app)) : nullptr;
    return reference ? reference->GetComponent() : nullptr;
}

// The program's own arguments, without its path.
QStringList programArguments()
{
    QStringList arguments;
    for (int i = 1; i <= ParamCount(); ++i)
        arguments.append(ParamStr(i));
    return arguments;
}

} // namespace kivmainf

void setLoginConnector(TLoginConnector connector)
{
    kivmainf::connector() = std::move(connector);
}

namespace kivmainf {

TZAbstractConnection *connect(const QString &connectionText)
{
    if (connector())
        return connector()(connectionText);
    return GetConnection(connectionText);
}

// The check runs on the connection of the attempt, whichever an earlier attempt gave the query.
void useConnection(TDataSet *query, TZAbstractConnection *connection)
{
    auto *dataSet = AsClassOrNil<TZAbstractRODataset>(query);
    if (!dataSet || !connection || dataSet->Connection() == connection)
        return;
    dataSet->Close();
    dataSet->SetConnection(connection);
}

} // namespace kivmainf

QString LoginConnectionText()
{
    return kivmainf::connectionText();
}

void SetLoginConnectionText(const QString &text)
{
    kivmainf::connectionText() = text;
}

const std::vector<TControl *> &BrowserFrames()
{
    return kivmainf::frames();
}

void RegisterBrowserFrame(TControl *frame)
{
    kivmainf::frames().push_back(frame);
}

void UnregisterBrowserFrame(TControl *frame)
{
    std::erase(kivmainf::frames(), frame);
}

TMainForm *MainForm()
{
    return kivmainf::g_mainForm;
}

void TMainForm::describe(ClassBuilder<TMainForm> &c)
{
    c.method<&TMainForm::NewWinActionExecute>(QStringLiteral("NewWinActionExecute"));
    c.method<&TMainForm::SelectActionExecute>(QStringLiteral("SelectActionExecute"));
    c.method<&TMainForm::AppException>(QStringLiteral("AppException"));
    c.message<&TMainForm::AMRefreshTreeMessage>(AMRefreshTree);
    c.message<&TMainForm::AMRefreshLookupsMessage>(AMRefreshLookups);
    c.message<&TMainForm::AMAutosaveMessage>(AMAutosave);
    c.message<&TMainForm::AMOpenWorkWindowMessage>(AMOpenWorkWindow);
    c.message<&TMainForm::AMUpdateClientsMessage>(AMUpdateClients);
    c.implements<IrMainF>();
}

TMainForm::~TMainForm() = default;

void TMainForm::Init()
{
    if (!kivmainf::g_mainForm)
        kivmainf::g_mainForm = this;
    if (kivmainf::connectionText().isEmpty())
        kivmainf::connectionText()
            = BuiltInConnectionText(kivmainf::setting(settings::kDefaultServer));
    inherited::Init();
    if (Application())
        Application()->SetOnException(TExceptionEvent(MakeMethod<&TMainForm::AppException>(this)));
    if (RootEnv())
        RootEnv()->setServiceIfEmpty<IrMainF>(this);
    if (MainDM())
        MainDM()->InitCommitQuery(this);
    if (UserNameComboBox)
        UserNameComboBox->SetText(kivmainf::setting(settings::kDefaultUser));
    ReadCommandLine(kivmainf::programArguments());
    // Once, before the panel shows.
    SetAppServerMode(CompleteConnectionText(kivmainf::connectionText()));
    m_noLoginShow = AppServerActive() && !AppServerAsInterface();
    if (m_noLoginShow && Application()
        && Application()->OnException().method().Data == static_cast<TObject *>(this))
        Application()->SetOnException({});
    if (!m_noLoginShow && !OpForm())
        m_opForm = CreateOpForm();
}

void TMainForm::FormShow(TObject *sender)
{
    if (!m_noLoginShow)
        inherited::FormShow(sender);
}

void TMainForm::BeforeDestruction()
{
    m_destroying = true;
    // The options dialog made for this window goes with it, and so does the access-rights form.
    if (TOpForm *options = m_opForm.get())
        options->Free();
    if (TCustomForm *access = MainDM() ? MainDM()->AccessForm() : nullptr)
        access->Free();
    if (Application() && Application()->OnException().method().Data == this)
        Application()->SetOnException({});
    if (RootEnv())
        RootEnv()->clearServiceIfHeld<IrMainF>(this);
    if (TZAbstractConnection *connection = m_sessionConnection.get())
        connection->setSessionSetup({});
    if (kivmainf::g_mainForm == this)
        kivmainf::g_mainForm = nullptr;
    inherited::BeforeDestruction();
}

void TMainForm::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == m_currentComponent)
        m_currentComponent = nullptr;
    if (component == m_activeQuery)
        m_activeQuery = nullptr;
}

void TMainForm::ReadCommandLine(const QStringList &arguments)
{
    TLoginCommandLine current {kivmainf::connectionText(),
        UserNameComboBox ? UserNameComboBox->Text() : QString(),
        PasswordEdit ? PasswordEdit->Text() : QString()};
    const TLoginCommandLine read = ReadLoginCommandLine(arguments, current);
    kivmainf::connectionText() = read.ConnectionText;
    if (UserNameComboBox)
        UserNameComboBox->SetText(read.UserName);
    if (PasswordEdit)
        PasswordEdit->SetText(read.Password);
}

void TMainForm::OKBtnClick(TObject *sender)
{
    const QString userName = UserNameComboBox ? UserNameComboBox->Text() : QString();
    const QString password = PasswordEdit ? PasswordEdit->Text() : QString();
    // A fresh copy each time: a failed attempt leaves the template empty for the next one.
    const QString connectionText = FillCredentials(kivmainf::connectionText(), userName, password);
    SetSetupModeActive(false);
    SetDatabaseKind(connectionText);
    TZAbstractConnection *connection = kivmainf::connect(connectionText);
    OpenSetupAliasesOnce(this, connection, connectionText);
    // The aliases share the descriptor with the empty name: their data sets, the check's
    // included, find this connection there.
    BindConnectionFirst(connection, ConnDescList()->ForceConn(QString()));
    kivmainf::useConnection(GetActiveQuery(), connection);
    const TUserCheckResult result = CheckUser(userName, password);
    if (result.Id == 0) {
        m_refusals.Refuse();
        SetModalResult(mrNone);
        return;
    }
    keepSession(connection, userName, password, result.Id);
    // Before any window opens: its controls follow the records from the start.
    LoadSessionAccess(this);
    acceptUser(userName, result);
    inherited::OKBtnClick(sender);
    Perform(AMOpenWorkWindow, 0, 0);
}

void TMainForm::acceptUser(const QString &userName, const TUserCheckResult &result)
{
    const TLoginFlags flags
        = LoginFlagsFor(userName, result.Privileged, kivmainf::setting(settings::kBuiltInUser));
    SetLoginFlags(flags);
    SetLoginUserName(userName);
    SetLoginAccepted(true);
    // The data layer reads them through the application data.
    AppData()->SetPrivilegedUser(flags.PrivilegedUser);
    AppData()->SetBuiltInPrivilegedUser(flags.BuiltInUser);
    if (Application())
        Application()->SetTitle(userName + QStringLiteral("@KIV"));
    SetCaption(Application() ? Application()->Title() : userName + QStringLiteral("@KIV"));
    // The designer follows the user who logged in, not the state before any login.
    if (MainDM() && MainDM()->DesignAction)
        MainDM()->DesignAction->SetEnabled(flags.PrivilegedUser);
    UpdateDesignerItems();
}

// The check is what the login made of the session (on the demo it names the session's program
// user, which the rights follow): a new connection without it would be nobody's. SQL Server's
// session settings go before it. The password stays in memory only, as the check's parameter
// does.
void TMainForm::keepSession(
    TZAbstractConnection *connection, const QString &userName, const QString &password, int userId)
{
    if (TZAbstractConnection *previous = m_sessionConnection.get())
        previous->setSessionSetup({});
    m_sessionConnection = connection;
    if (!connection)
        return;
    const WeakRef<TMainForm> self(this);
    KeepLoginSession(connection, [self, userName, password, userId] {
        TMainForm *form = self.get();
        if (!form || form->CheckUser(userName, password).Id != userId)
            throw EDatabaseError(QString::fromUtf16(shellmsg::kSessionUserRefused));
    });
}

TUserCheckResult TMainForm::CheckUser(const QString &userName, const QString &password)
{
    const TUserCheckCall call = UserCheckCallFor(DatabaseKind(), userName, password);
    TDataSet *query = GetActiveQuery();
    PrepareUserCheck(query, call);
    return RunUserCheck(query, call);
}

TDataSet *TMainForm::GetActiveQuery()
{
    if (m_activeQuery)
        return m_activeQuery;
    IrDataSets *factory = RootEnv() ? RootEnv()->service<IrDataSets>() : nullptr;
    TDataSet *query = factory ? factory->CreateDataSet(dskList, nullptr, this) : nullptr;
    if (!query)
        throw EDatabaseError(QString::fromUtf16(shellmsg::kNoUserCheckDataSet));
    query->SetName(QStringLiteral("ActiveQuery"));
    query->SetTag(-1);
    if (ILocationControl *location = Supports<ILocationControl>(query))
        location->SetListID(QString::fromUtf16(kActiveQueryListId));
    query->FreeNotification(this);
    m_activeQuery = query;
    return query;
}

void TMainForm::CancelBtnClick(TObject *)
{
    if (FormPanel && FormPanel->Visible())
        Close();
}

bool TMainForm::CloseQuery()
{
    return SettleUnsavedWork() && inherited::CloseQuery();
}

bool TMainForm::SettleUnsavedWork()
{
    TMainDM *module = MainDM();
    const auto pending
        = [module] { return module && module->CommitAction && module->CommitAction->Enabled(); };
    // A row still being typed in a window is unsaved work too: nothing of it was posted yet.
    TComponent *roots = kivmainf::appObject();
    if (!pending() && !HasTypedRows(this) && !HasTypedRows(roots))
        return true;
    switch (AskYesNoCancel(QString::fromUtf16(kSaveChangesQuestion))) {
    case IDYES:
        try {
            PostTypedRows(this);
            PostTypedRows(roots);
        } catch (const Exception &) {
            // The refusal is shown; the window stays with the row as typed.
            HandleException();
            return false;
        }
        if (!pending())
            break;
        try {
            // No sender: the module as sender would leave the connections uncommitted.
            module->CommitActionExecute(nullptr);
        } catch (const EAbort &) {
            // Shown as "Ошибка сохранения" already: the window stays with the work.
            return false;
        }
        break;
    case IDNO:
        // The rows being typed go with their windows.
        if (pending())
            module->RollbackActionExecute(nullptr);
        break;
    default:
        return false;
    }
    return true;
}

void TMainForm::FormClose(TObject *, TCloseAction &action)
{
    FreeAppRoots();
    action = caFree;
}

void PostTypedWork()
{
    PostTypedRows(MainForm());
    PostTypedRows(kivmainf::appObject());
}

bool HasTypedWork()
{
    return HasTypedRows(MainForm(), TTypedRows::Changed)
        || HasTypedRows(kivmainf::appObject(), TTypedRows::Changed);
}

void FreeAppRoots()
{
    IrAppRoots *roots = kivmainf::appRoots();
    if (!roots)
        return;
    TObject *previous = nullptr;
    while (TObject *root = roots->GetLastRoot()) {
        // A root that outlives its freeing would be asked for again and again.
        if (root == previous)
            break;
        previous = root;
        root->Free();
    }
}

void TMainForm::NewWinActionExecute(TObject *)
{
    // Ctrl+N on the login panel before anyone logged in told the setup keeper that the work
    // window's stored form was empty: without a session there is none to open.
    if (!LoginAccepted())
        return;
    Perform(AMOpenWorkWindow, 0, 0);
}

void TMainForm::SelectActionExecute(TObject *) { }

void TMainForm::AppException(TObject *, Exception *e)
{
    ShowExceptionAttention(QString(), e);
}

void TMainForm::AMRefreshTreeMessage(TMessage &message)
{
    // As the lookup timer: a tick never connects.
    if (message.WParam == kRefreshByTimer && AnyConnectionLost()) {
        qInfo() << "tree refresh skipped: the connection is lost";
        return;
    }
    // A copy: a frame may leave the list while it rebuilds.
    const std::vector<TControl *> frames = kivmainf::frames();
    for (TControl *frame : frames)
        frame->Perform(AMRefreshTree, 0, 0);
}

void TMainForm::AMRefreshLookupsMessage(TMessage &message)
{
    if (message.WParam != kRefreshByTimer) {
        RefreshLookups();
        return;
    }
    // A tick never connects: a server that cannot be reached would hold the window for the
    // connect time at every tick. The user's next action connects, and tells when it cannot.
    if (AnyConnectionLost()) {
        qInfo() << "lookup refresh skipped: the connection is lost";
        return;
    }
    RefreshLookups();
}

void TMainForm::AMAutosaveMessage(TMessage &)
{
    TMainDM *module = MainDM();
    TOpForm *options = OpForm();
    // Only what was posted: a row still being typed is the user's to save.
    if (!module || !options || !options->AutosaveTimer || module->InTransactionAction()
        || !module->PendingChanges())
        return;
    try {
        module->CommitActionExecute(options->AutosaveTimer);
    } catch (const Exception &) {
        // Shown as "Ошибка сохранения" already; the work stays for the next save.
    }
}

void TMainForm::AMOpenWorkWindowMessage(TMessage &)
{
    const std::size_t frames = kivmainf::frames().size();
    IrAppRoots *roots = kivmainf::appRoots();
    IrApp *app = RootService<IrApp>();
    const qsizetype names = app ? app->GetNameStack().size() : 0;
    Variant opened;
    if (roots)
        opened = roots->OpenRoot(this, QString::fromUtf16(kWorkWindowScript),
            QString::fromUtf16(kWorkWindowList), nullptr);
    const bool framed = kivmainf::frames().size() != frames;
    // A new work window has named the caption after its node already.
    if (Application() && !framed)
        SetCaption(Application()->Title());
    if (!roots)
        return;
    // Without a window the login seemed to do nothing: the panel stays for another try, and the
    // one who keeps the setup learns which stored form to mend, as after a build that failed.
    const QString fault = WorkWindowFault(app, VariantToObject(opened), names, framed);
    if (!fault.isEmpty())
        ShowAttention(fault);
}

void TMainForm::AMUpdateClientsMessage(TMessage &message)
{
    if (m_destroying)
        return;
    auto *module = reinterpret_cast<TObject *>(message.WParam);
    auto *dataSet = reinterpret_cast<TObject *>(message.LParam);
    const QString caption = QStringLiteral("AMUpdateClients");
    if (!IsAlive(module)) {
        WriteLogText(QStringLiteral("ObjDM is not exists"), caption);
        return;
    }
    if (!IsAlive(dataSet)) {
        WriteLogText(QStringLiteral("DataSet is not exists"), caption);
        return;
    }
    if (IUpdateClient *client = Supports<IUpdateClient>(module))
        client->UpdateClient(static_cast<TDataSet *>(dataSet), true);
}

void TMainForm::SendToLastFrame(std::intptr_t objectId)
{
    if (!kivmainf::frames().empty())
        kivmainf::frames().back()->Perform(AMGotoObject, objectId, 0);
}

void TMainForm::AttachSetupPanel(IrSetupFr *panel)
{
    if (!m_setupPanel)
        m_setupPanel = panel;
}

void TMainForm::DetachSetupPanel(IrSetupFr *panel)
{
    if (m_setupPanel == panel)
        m_setupPanel = nullptr;
}

bool TMainForm::HasSetupPanel()
{
    return m_setupPanel != nullptr;
}

IrSetupFr *TMainForm::GetSetupPanel()
{
    if (m_setupPanel)
        return m_setupPanel;
    NewWinActionExecute(this);
    if (!kivmainf::frames().empty())
        kivmainf::frames().back()->Perform(AMGotoObject, kivmainf::kSetupNode, 1);
    if (Application())
        Application()->ProcessMessages();
    return m_setupPanel;
}

IrSetupFr *TMainForm::RequireSetupPanel()
{
    IrSetupFr *panel = GetSetupPanel();
    if (!panel)
        throw Exception(QString::fromUtf16(kSetupPanelNotFound));
    return panel;
}

TComponent *TMainForm::ActiveChild()
{
    return ActiveMDIChild();
}

TComponent *TMainForm::GetCurrentComponent()
{
    return m_currentComponent;
}

void TMainForm::SetCurrentComponent(TComponent *component)
{
    if (component == m_currentComponent)
        return;
    if (m_currentComponent)
        m_currentComponent->RemoveFreeNotification(this);
    m_currentComponent = component;
    if (component)
        component->FreeNotification(this);
}

} // namespace kiv
