#pragma once

#include "env/kivenvintf.h"
#include "platform/classes/weakref.h"
#include "shell/dialogs/kivopf.h"
#include "shell/login/kivpassf.h"
#include "shell/login/loginrefusals.h"
#include "shell/login/usercheck.h"

#include <functional>
#include <vector>

namespace kiv {

class Exception;
class TControl;
class TDataSet;
class TZAbstractConnection;

inline constexpr char16_t kWorkWindowScript[] = u".Дерево";
inline constexpr char16_t kWorkWindowList[] = u"дерево_элемент";
inline constexpr char16_t kSaveChangesQuestion[] = u"Сохранить изменения?";
// The list identifier the user check's data set gets before its procedure, so that its call
// text is built for the server kind.
inline constexpr char16_t kActiveQueryListId[] = u"KIV";

// What the object data module does when the main window asks it to rebuild its window around
// the current object of a data set (only the answer without `rebuild`): true when it opens or
// would open something.
class IUpdateClient : public virtual IInterface
{
public:
    KIV_INTERFACE("{0B7E4C93-5A21-4D6F-8E3A-C92F1D07B548}", IUpdateClient)
    virtual bool UpdateClient(TDataSet *dataSet, bool rebuild) = 0;
};

// Makes the database connection of a login from the filled connection text: the data layer's
// connection cache (GetConnection) unless another is installed (to see the texts a login
// connects with); an empty one restores it.
using TLoginConnector = std::function<TZAbstractConnection *(const QString &connectionText)>;
void setLoginConnector(TLoginConnector connector);

// The connection text the login fills in: the built-in default until the start-up or an
// argument gives one; cleared at shut-down.
QString LoginConnectionText();
void SetLoginConnectionText(const QString &text);

// The browser frames, newest last; frames add themselves when created and leave when freed.
const std::vector<TControl *> &BrowserFrames();
void RegisterBrowserFrame(TControl *frame);
void UnregisterBrowserFrame(TControl *frame);

// The main window's login side: reads the command line, logs the user in, opens work windows,
// and serves frames and scripts as IrMainF.
class TMainForm : public TPassForm, public IrMainF
{
    KIV_CLASS(TMainForm, TPassForm)

public:
    static void describe(ClassBuilder<TMainForm> &c);

    // Arguments over the connection text and the two boxes; later arguments win.
    void ReadCommandLine(const QStringList &arguments);
    // The user check of the connection's server kind on ActiveQuery.
    TUserCheckResult CheckUser(const QString &userName, const QString &password);
    // Made through the data-set factory on first use; raises when the factory makes none.
    TDataSet *GetActiveQuery();
    int FailureCount() const { return m_refusals.Count(); }
    // An application-server mode is set but no server object: no login is shown.
    bool NoLoginShow() const { return m_noLoginShow; }
    // Performs AMGotoObject with the value on the newest browser frame.
    void SendToLastFrame(std::intptr_t objectId);
    void AppException(TObject *sender, Exception *e);

    void CancelBtnClick(TObject *sender) override;
    void OKBtnClick(TObject *sender) override;
    void FormClose(TObject *sender, TCloseAction &action) override;
    void FormShow(TObject *sender) override;
    void NewWinActionExecute(TObject *sender);
    void SelectActionExecute(TObject *sender);

    // IrMainF
    void AttachSetupPanel(IrSetupFr *panel) override;
    void DetachSetupPanel(IrSetupFr *panel) override;
    bool HasSetupPanel() override;
    IrSetupFr *GetSetupPanel() override;
    IrSetupFr *RequireSetupPanel() override;
    TComponent *ActiveChild() override;
    TComponent *GetCurrentComponent() override;
    void SetCurrentComponent(TComponent *component) override;

    bool CloseQuery() override;
    // Unsaved work of the session: "Сохранить изменения?" saves it (Yes) or drops it (No);
    // false on Cancel or a failed save, the work kept.
    bool SettleUnsavedWork();

protected:
    using TPassForm::TPassForm;
    ~TMainForm() override;

    void Init() override;
    void BeforeDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;

    // The frames rebuild their trees; from the timer (WParam kRefreshByTimer) nothing happens
    // while a connection is lost, as for the lookups.
    void AMRefreshTreeMessage(TMessage &message);
    // The lookup lists read their rows again (RefreshLookups). From the timer (WParam
    // kRefreshByTimer) nothing happens while a connection is lost: a tick never connects.
    void AMRefreshLookupsMessage(TMessage &message);
    // The autosave timer's tick: the commit action with the timer as sender, when there is
    // something to save and no save or cancel of the main data module is under way.
    void AMAutosaveMessage(TMessage &message);
    void AMOpenWorkWindowMessage(TMessage &message);
    void AMUpdateClientsMessage(TMessage &message);

private:
    void acceptUser(const QString &userName, const TUserCheckResult &result);
    // Every later connect of the login's connection runs the user check again, so that the
    // session is the user's as after the login.
    void keepSession(TZAbstractConnection *connection, const QString &userName,
        const QString &password, int userId);

    TLoginRefusals m_refusals;
    IrSetupFr *m_setupPanel = nullptr;
    TComponent *m_currentComponent = nullptr;
    TDataSet *m_activeQuery = nullptr;
    WeakRef<TOpForm> m_opForm;
    bool m_destroying = false;
    bool m_noLoginShow = false;
    WeakRef<TZAbstractConnection> m_sessionConnection;
};

// The main window of the run; nil outside its life.
TMainForm *MainForm();
// Frees every root of the application object, the last first, until none is left.
void FreeAppRoots();
// Posts the rows being typed in the main window and in every root's windows, so that a save takes
// them too; a refused post is raised, the rest stay as typed.
void PostTypedWork();
// Whether a row is being typed, with a value changed, there.
bool HasTypedWork();

} // namespace kiv
