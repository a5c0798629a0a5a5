#pragma once

#include "controls/xkivformrefs.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/weakref.h"
#include "platform/core/variant.h"
#include "platform/forms/controls/customdrawitem.h"
#include "platform/forms/kernel/formstypes.h"
#include "platform/ui/keyboard.h"
#include "shell/frames/kivtoolfr.h"

#include <QStringList>

#include <cstdint>

namespace kiv {

class IrAppRoot;
class TAction;
class TActionList;
class TCustomTreeView;
class TDataSet;
class TDBTreeView;
class TGroupBox;
class TMenuItem;
class TObjDM;
class TPanel;
class TPopupMenu;
class TSplitter;
class TTabSheet;
class TTimer;
class TToolBar;
class TToolButton;
class TTreeDM;
class TTreeNode;
struct TMessage;

// Performed on a browser frame to select the node that became pending during a node change.
inline constexpr std::uint32_t AMSelectPending = 0x2B37;
// Performed on a go-to target after it moved to the found node; nothing handles it.
inline constexpr std::uint32_t AMGotoObjectDone = 0x5772;
// The key AMGotoObject takes for "the root's own node": the selected node is expanded.
inline constexpr std::intptr_t kGotoRootKey = 0x2001B;

inline constexpr char16_t kOpenNodeStatus[] = u"Открытие узла \"%1\"";
// A node another user deleted (or that was closed to this user) since the tree read it; %1: its
// caption.
inline constexpr char16_t kNodeGone[]
    = u"Элемент «%1» больше не существует: его удалил другой пользователь (или доступ к нему "
      u"закрыт). Дерево обновлено.";
inline constexpr char16_t kTreeRebuildStatus[] = u"Обновление дерева ...";
inline constexpr char16_t kTreeRebuildDone[] = u" Окончено.";
inline constexpr char16_t kTreeRebuildTick[] = u" .";

// Where an action of a data module or frame goes in the frame's bar. Only actions whose Tag is
// 0 or 1 are placed; the first character of the category decides: "*" a menu item and a tool
// button, "0" the menu item only, "1" the tool button only (its caption shown for Tag 1). The
// rest after the first two characters, split at "\", is the submenu path of the menu item.
struct TActionPlacement
{
    bool Placed = false;
    bool InMenu = false;
    bool OnToolBar = false;
    bool ShowCaption = false;
    QStringList MenuPath;
    bool operator==(const TActionPlacement &) const = default;
};
// Without the menu ("*" and "0" have nowhere to go), the menu item becomes a tool button with
// its caption.
TActionPlacement PlanActionPlacement(const QString &category, std::intptr_t tag, bool hasMenu);

// The states of a node change: a change runs only from Ready; a request while Busy becomes
// pending and is selected once the running change ends.
enum class TNodeChangeState { Ready, Changing, Busy, Pending };

// True when `drop` is `drag` itself or lies below it: moving or linking there would make a
// cycle.
bool DropMakesCycle(const TTreeNode *drag, const TTreeNode *drop);

// The go-to queries' texts for a node key, formatted by the program.
QString GotoClassSQL(int key);
QString GotoDocSQL(int key);

// The content of a work window: a tool bar, the navigation tree on the left and the object area
// on the right, which the tree data module rebuilds whenever the selected node changes. The
// actions of the root's data modules and frames are placed in the frame's menu and tool bar.
class TCustomBrowFrame : public TToolFrame, public IXKIVActionBar, public IXKIVClientForm
{
    KIV_CLASS(TCustomBrowFrame, TToolFrame)

public:
    static void describe(ClassBuilder<TCustomBrowFrame> &c);

    // Tree events.
    void DBTreeViewChange(TObject *sender, TTreeNode *node);
    void DBTreeViewChanging(TObject *sender, TTreeNode *node, bool &allowChange);
    void DBTreeViewCustomDrawItem(
        TCustomTreeView *sender, TTreeNode *node, TCustomDrawState state, bool &defaultDraw);
    void DBTreeViewMouseMove(TObject *sender, TShiftState shift, int x, int y);
    void DBTreeViewDragOver(
        TObject *sender, TObject *source, int x, int y, TDragState state, bool &accept);
    void DBTreeViewDragDrop(TObject *sender, TObject *source, int x, int y);

    // Actions.
    void TreeHomeActionExecute(TObject *sender);
    void TreeUpActionExecute(TObject *sender);
    void TreeViewActionExecute(TObject *sender);
    void TreeReCreateTimerTimer(TObject *sender);

    // The drag-and-drop menu.
    void TreeDragDropMenuPopup(TObject *sender);
    void OpenNewWinMIClick(TObject *sender);
    void TreeMoveMIClick(TObject *sender);
    void TreeLinkMIClick(TObject *sender);
    void TreeTypeMIClick(TObject *sender);
    void TreeBaseMIClick(TObject *sender);
    void TreeCreateMIClick(TObject *sender);
    void TreeReCreateMIClick(TObject *sender);
    void NoActionClick(TObject *sender);
    void GotoClassMIClick(TObject *sender);
    void GotoDocMIClick(TObject *sender);

    // IXKIVActionBar
    void AddAction(TBasicAction *action, TObjectList *items) override;
    // IXKIVClientForm
    int GetFormID() override { return 0; }
    int GetCurrentObjectID() override;
    void GetCurrentListName(QString &listName) override;

    // The window's root (the owner of the tree data module); nil without one.
    IrAppRoot *AppRoot();
    // The tree data module, taken from the global one on first need; nil when there is none.
    TTreeDM *TreeData();
    // Shown, repainted and the queue run twice, so the control is on screen now.
    void ForceRedraw(TControl *control);

    TNodeChangeState ChangeState() const { return m_state; }
    TTreeNode *PendingNode() const { return m_pendingNode; }
    TTreeNode *DragNode() const { return m_dragNode; }
    TTreeNode *DropNode() const { return m_dropNode; }
    TTabSheet *TabSheet() const { return m_tabSheet.get(); }
    TMenuItem *WinMenuItem() const { return m_winMenuItem.get(); }
    // Sets the drag and drop nodes as a drop does (for the menu opened without a mouse).
    void SetDragDrop(TTreeNode *drag, TTreeNode *drop);

    TToolButton *StartMenuTB = nullptr;
    TToolButton *TreeViewTB = nullptr;
    TToolButton *MainMenuTB = nullptr;
    TToolButton *WinMenuTB = nullptr;
    TPanel *TreePanel = nullptr;
    TPanel *TreeViewPanel = nullptr;
    TGroupBox *TreeGroupBox = nullptr;
    TPanel *TreeMessagePanel = nullptr;
    TDBTreeView *DBTreeView = nullptr;
    TSplitter *TreeListViewSplitter = nullptr;
    TPanel *TreeListViewPanel = nullptr;
    TAction *TreeHomeAction = nullptr;
    TAction *TreeUpAction = nullptr;
    TAction *TreeViewAction = nullptr;
    TPopupMenu *MainToolMenu = nullptr;
    TPopupMenu *TreeDragDropMenu = nullptr;
    TMenuItem *TreeMoveMI = nullptr;
    TMenuItem *TreeLinkMI = nullptr;
    TMenuItem *DelStartMenuMI = nullptr;
    TMenuItem *TreeToProjectMI = nullptr;
    TMenuItem *NodeToProjectMI = nullptr;
    TMenuItem *DelFromProjectMI = nullptr;
    TMenuItem *GotoClass = nullptr;
    TMenuItem *GotoDoc = nullptr;
    TTimer *TreeReCreateTimer = nullptr;
    TDataSet *TreeChildTypeList = nullptr;
    TDataSet *TreeMoveItem = nullptr;

protected:
    explicit TCustomBrowFrame(TComponent *owner);
    ~TCustomBrowFrame() override;

    void Init() override;
    void BeforeDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;
    void FirstShow() override;

    void AMRefreshTreeMessage(TMessage &message);
    void AMSelectPendingMessage(TMessage &message);
    void AMGotoObjectMessage(TMessage &message);
    void AMUpdateClientsMessage(TMessage &message);
    // The tool bar as wide as its visible buttons.
    void fitToolBar();
    // The frame's page became the browser window's shown page.
    virtual void PageShown() { }

private:
    void placeOnBrowserPage();
    void tabSheetShow(TObject *sender);
    void tabSheetHide(TObject *sender);
    void winMenuItemClick(TObject *sender);
    void initialNavigation();
    void setStatus(const QString &text, bool append);
    void rebuildTree();
    void reselectShownNode();
    void nodeGone(const QString &caption);
    void gotoKey(const Variant &key);
    void moveNode(TTreeNode *drag, TTreeNode *drop);
    bool movedNodeGone(TTreeNode *drag, TTreeNode *drop);
    void gotoByQuery(bool newWindow, const QString &sql);
    TMenuItem *menuPath(const QStringList &path);
    TTreeNode *nodeAt(int x, int y) const;

    TTreeDM *m_treeDM = nullptr;
    TNodeChangeState m_state = TNodeChangeState::Ready;
    TTreeNode *m_pendingNode = nullptr;
    // The key of the node whose object the window shows: a refused node hands the tree's
    // highlight back to it.
    Variant m_shownKey;
    TTreeNode *m_dragNode = nullptr;
    TTreeNode *m_dropNode = nullptr;
    TTreeNode *m_contextNode = nullptr;
    bool m_dropped = false;
    bool m_dragging = false;
    bool m_initialDone = false;
    bool m_treeBound = false;
    bool m_destroying = false;
    WeakRef<TTabSheet> m_tabSheet;
    WeakRef<TMenuItem> m_winMenuItem;
};

} // namespace kiv
