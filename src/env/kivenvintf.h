#pragma once

#include "platform/core/interface.h"
#include "platform/core/variant.h"

#include <QString>
#include <QStringList>

namespace kiv {

class TComponent;
class TDataSet;
class TStrings;
class TField;
class TObject;

// The services the subsystems offer each other through the root environment's slots
// (trootenv.h). Implementers are owned components unless said otherwise.

// Runs the script of an object. A runner that does not serve the call leaves the result
// unassigned, so that a caller asking several runners stops at the first assigned result.
class IrRunner : public virtual IInterface
{
public:
    KIV_INTERFACE("{A02B3D4B-9491-4406-B2B5-748B2D511A8E}", IrRunner)
    virtual void RunObjScript(Variant &result, TObject *sender, const QString &scriptId,
        const QString &listIds, TField *field)
        = 0;
};

class IrAppRoot;

// The application object; RunObjScript opens a root. The operations the data layer does not
// call answer nothing by default, so that stand-ins implement only what they are asked.
class IrApp : public virtual IrRunner
{
public:
    KIV_INTERFACE("{BE39E7EE-87AC-457D-89EC-7F0454552521}", IrApp)
    KIV_INTERFACE_BASES(IrApp, IrRunner)
    // The text of a stored script; its name is pushed on the name stack.
    virtual QString GetScriptText(const QString &name);
    // The names of the scripts being built; after a failed build, the chain to the failing one.
    virtual QStringList GetNameStack();
    // Takes the newest name off the name stack (after a GetScriptText that only looked).
    virtual void PopScriptName();
    // The script line where the last build ended.
    virtual int GetLine();
    // The current root; nil when no root is open.
    virtual IrAppRoot *GetCurrentRoot() = 0;
    // The root the component belongs to (its work window); nil outside every root.
    virtual IrAppRoot *GetComponentRoot(TComponent *component) = 0;
    // Builds the stored script into the component, its root made current; answers what the
    // build made of the component.
    virtual TComponent *RunScript(TComponent *component, const QString &name);
    // The messages the builds since the last clearing left, oldest first, and the number the
    // application gives its messages; the shell clears the list before it builds a window.
    virtual QStringList GetLoadMessages();
    virtual void ClearLoadMessages();
    virtual int GetMessageNumber();
};

// Indexes of a root's master texts (IrAppRoot::GetMasterText).
inline constexpr int kMasterListID = 2;
inline constexpr int kMasterListName = 3;
inline constexpr int kMasterScriptID = 4;
inline constexpr int kMasterListChain = 5;
inline constexpr int kMasterScriptChain = 6;

// A root (a work window or a scenario). Its operations join in their order as roots are built;
// so far the ones the data layer calls.
class IrAppRoot : public virtual IrRunner
{
public:
    KIV_INTERFACE("{3EB10346-2AE5-4D71-8A55-BF86E23398C3}", IrAppRoot)
    KIV_INTERFACE_BASES(IrAppRoot, IrRunner)
    // The field (or other object) the root was opened around, and the object that opened it.
    virtual TObject *GetMasterField();
    virtual TObject *GetMasterSender();
    // The settings data set of the root; nil when it has none.
    virtual TDataSet *GetValuesDataSet() = 0;
    // The data set the root's scripts read the current object's values from; nothing by default.
    virtual void SetValuesDataSet(TDataSet *dataSet) { (void)dataSet; }
    // The master argument at that index (kMasterListID …); "" when there is none.
    virtual QString GetMasterText(int index) = 0;
    // Name=value lines: the list each data set of the window shows.
    virtual TStrings *GetMasterLists() = 0;
    // False: the window's data sets stay closed instead of choosing their lists.
    virtual bool GetMasterListActive() = 0;
    // Sets a text master argument (kMasterListID …); nothing beyond the arguments.
    virtual void SetMasterText(int index, const QString &text);
    // The component held while the window is rebuilt around a node: a held one stays until it
    // is released, or until a node change drops it (GetNowChangeNode).
    virtual void HoldNodeComponent(TComponent *component);
    virtual void ReleaseNodeComponent(TComponent *component);
    virtual bool GetNowChangeNode();
};

// An action the user switches on and off.
class IrActionCtrl : public virtual IInterface
{
public:
    KIV_INTERFACE("{7EE652CE-72F9-44D9-8197-DC266D66A927}", IrActionCtrl)
    virtual bool GetState() = 0;
    // Whether the state changed (false when it already was the asked one).
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    // Changes the displayed state only.
    virtual void SetState(bool state) = 0;
};

// Commit and rollback. The state tells whether changes wait for the user's commit (the data
// layer commits by itself when it is false); SetState commits pending changes first and shows
// the commit action exactly when the flag is set.
class IrTrnCtrl : public virtual IrActionCtrl
{
public:
    KIV_INTERFACE("{665D75A0-9DCB-4B8D-B5DE-29572C5D1272}", IrTrnCtrl)
    KIV_INTERFACE_BASES(IrTrnCtrl, IrActionCtrl)
    // True when no changes are pending afterwards; false when none were pending.
    virtual bool Commit() = 0;
    virtual bool Rollback() = 0;
    // Enables commit and rollback and disables version control when true; the reverse when false.
    virtual void SetPending(bool pending) = 0;
};

// Version control: the state is whether it is on.
class IrVerCtrl : public virtual IrActionCtrl
{
public:
    KIV_INTERFACE("{B0902CD1-5DDE-43BE-AF57-6EE85CE6B891}", IrVerCtrl)
    KIV_INTERFACE_BASES(IrVerCtrl, IrActionCtrl)
};

// The settings panel the main window keeps; its operations are the shell's.
class IrSetupFr : public virtual IInterface
{
public:
    KIV_INTERFACE("{B292E6D1-10F5-4FDC-BBAC-A8C462C8A7E2}", IrSetupFr)
    // Shows the set-up of the list of that name; nothing by default.
    virtual void ShowListSetup(const QString &listName) { (void)listName; }
    // Shows what the last window build reported: its last line, the message number and the
    // whole list as one text.
    virtual void ShowLoadMessages(const QString &lastLine, int number, const QString &messages) = 0;
};

// What RequireSetupPanel raises when no settings panel can be found.
inline constexpr char16_t kSetupPanelNotFound[] = u"Панель настроек не найдена";

// Services of the login and main window.
class IrMainF : public virtual IInterface
{
public:
    KIV_INTERFACE("{9F5C2520-0BF5-4B2E-ADEB-A48BEF28E5A2}", IrMainF)
    // Kept when no panel is attached.
    virtual void AttachSetupPanel(IrSetupFr *panel) = 0;
    // Forgotten when it is the attached one.
    virtual void DetachSetupPanel(IrSetupFr *panel) = 0;
    virtual bool HasSetupPanel() = 0;
    // Opens a browser window first when no panel is attached.
    virtual IrSetupFr *GetSetupPanel() = 0;
    // As GetSetupPanel; raises kSetupPanelNotFound when there is still none.
    virtual IrSetupFr *RequireSetupPanel() = 0;
    // Nil when the main window has no child windows.
    virtual TComponent *ActiveChild() = 0;
    virtual TComponent *GetCurrentComponent() = 0;
    // Free-notified: the current component reads nil once it is freed.
    virtual void SetCurrentComponent(TComponent *component) = 0;
};

// The status bar of a browser window.
class IrStatusPanel : public virtual IInterface
{
public:
    KIV_INTERFACE("{93AE2A81-9E40-4EFE-ACDB-235C6461DB96}", IrStatusPanel)
    // -1 without a status bar.
    virtual int GetPanelCount() = 0;
    // A negative index counts from the end; " " without a status bar.
    virtual QString GetPanelText(int index) = 0;
    virtual void SetPanelText(int index, const QString &text) = 0;
    virtual QString GetLastPanelText() = 0;
    // Also adds the text as a line to the status log window.
    virtual void SetLastPanelText(const QString &text) = 0;
};

// Rows chosen in a grid.
class IrMultiSelect : public virtual IInterface
{
public:
    KIV_INTERFACE("{B61434A7-64F6-452F-BACE-DFE87DF7FB79}", IrMultiSelect)
    // The identifiers of the selected rows.
    virtual QString GetSelectionText() = 0;
    virtual void MultiSelectHook() = 0;
};

} // namespace kiv
