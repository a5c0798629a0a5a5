/*
 * Runs a work window: a tree of nodes on one side and the current node's object on the other. Init
 * puts the frame on a page of the browser window, and TreeData takes the tree module and binds the
 * tree to it. The first show sends AMGotoObject; the selection it makes passes through
 * DBTreeViewChanging and DBTreeViewChange, which has the module open the node. The field m_state
 * lets one change run at a time and m_pendingNode holds a choice made meanwhile. Drag and drop
 * records two nodes, and the popup menu's items then act on them.
 */
#include "shell/frames/kivcbfr.h"

#include "controls/accesscontrols.h"
#include "controls/kivaccessctrls.h"
#include "controls/kivdbtreelistview.h"
#include "controls/kivdbtreeview.h"
#include "data/datasets/kivdshelpers.h"
#include "data/datasets/tkivzeosqlocation.h"
#include "data/descriptors/tdblistdesc.h"
#include "data/forms/tkivdatasource.h"
#include "data/registry/tkivdesclist.h"
#include "env/iapproots.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivco.h"
#include "foundation/kivlog.h"
#include "foundation/kivmsg.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/supports.h"
#include "platform/classes/tobjectlist.h"
#include "platform/core/deferredwork.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustomgroupbox.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/containers/tsplitter.h"
#include "platform/forms/containers/ttoolbar.h"
#include "platform/forms/containers/ttoolbutton.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/forms/kernel/ttimer.h"
#include "platform/ui/exceptionboundary.h"
#include "shell/login/kivusers.h"
#include "shell/modules/kivmdm.h"
#include "shell/modules/kivtreedm.h"
#include "shell/windows/kivbasef.h"
#include "shell/windows/kivbrowf.h"

#include <QCoreApplication>
#include <QCursor>

#include <exception>

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivcbfr {

constexpr int kSubmenuImage = 62;
// Used by moveNode for a node whose row cannot be saved through the tree's own data set; both
// parameters are integer keys.
constexpr char16_t kMoveItemSQL[] = u"EXEC SP_MOVETREEITEM :DRAG, :DROP";
constexpr char16_t kActiveListId[] = u"KIV";

// The tree's change handlers detached while the frame moves the tree itself, so that nothing is
// opened on the way; back at restore or at the end of the scope.
class TreeHandlersOff
{
public:
    // The tree must not be null: its handlers are copied and cleared without a test.
    explicit TreeHandlersOff(TDBTreeView *tree)
        : m_tree(tree)
        , m_onChange(tree->OnChange)
        , m_onChanging(tree->OnChanging)
    {
        tree->OnChange = {};
        tree->OnChanging = {};
    }
    // A copy would put the handlers back a second time, perhaps over newer ones.
    TreeHandlersOff(const TreeHandlersOff &) = delete;
    TreeHandlersOff &operator=(const TreeHandlersOff &) = delete;
    ~TreeHandlersOff() { restore(); }
    void restore()
    {
        if (!m_tree)
            return;
        m_tree->OnChange = m_onChange;
        m_tree->OnChanging = m_onChanging;
        // Clearing m_tree makes restore work once: after an explicit call the destructor does
        // nothing.
        m_tree = nullptr;
    }

private:
    TDBTreeView *m_tree;
    TTVChangedEvent m_onChange;
    TTVChangingEvent m_onChanging;
};

// The browser window a frame with this owner lives in: the window itself, or the one that
// opened the owning root; nil otherwise.
// A work window shown on its page gets the keyboard unless the window's focus is there already:
// the login panel that had it is hidden by the first one.
void takeTheFocus(TTabSheet *sheet)
{
    TCustomForm *form = sheet ? sheet->GetParentForm() : nullptr;
    if (!form || !sheet->Visible() || sheet->ContainsControl(form->ActiveControl()))
        return;
    // Starting from null, the search begins at the first control in tab order and looks for one
    // that is a tab stop.
    if (TWinControl *first = sheet->FindNextControl(nullptr, true, true, false))
        first->SetFocus();
}

// Tries the owner itself first, then, for an owner that is an application root, the object that
// root names as its master sender. Null means that the frame gets no page and no window menu item.
TCustomBrowForm *browserWindowOf(TComponent *owner)
{
    if (auto *form = dynamic_cast<TCustomBrowForm *>(owner))
        return form;
    auto *root = owner ? Supports<IrAppRoot>(owner) : nullptr;
    return root ? dynamic_cast<TCustomBrowForm *>(root->GetMasterSender()) : nullptr;
}

int nodeKeyInt(const TTreeNode *node)
{
    const Variant key = node ? DBTreeNodeKey(node) : Variant();
    // A null node, a blank key and an array key all give 0, so callers can compare keys or put
    // them into SQL without a test of their own.
    return VarIsBlank(key) || VarIsArray(key) ? 0 : key.toInt();
}

// The data set of the tree's node rows: the element query behind its data source.
TDataSet *treeDataSet(TDBTreeView *tree)
{
    return tree ? DataSetOf(tree->DataSource()) : nullptr;
}

// The rows a shortcut to a node goes into: the drop node's tree's own, when they name a base.
TDataSet *linkDataSet(TTreeNode *drop)
{
    // The data set comes from the tree the node sits in, which need not be this frame's tree.
    // FindField answers null for an absent column, where FieldByName would raise an exception.
    TDataSet *dataSet = drop ? treeDataSet(dynamic_cast<TDBTreeView *>(drop->TreeView())) : nullptr;
    if (!dataSet || !dataSet->FindField(u"BASEID"_s) || !dataSet->FindField(u"PARENTID"_s))
        return nullptr;
    return dataSet;
}

// A stored list without a modify statement cannot save a row; the server moves the node instead.
bool rowSaves(TDataSet *dataSet)
{
    // A data set of another class counts as able to save, and null does not. For a stored list, a
    // modify statement made of blanks alone counts as none.
    auto *location = dynamic_cast<TKIVZeosQLocation *>(dataSet);
    if (!location)
        return dataSet != nullptr;
    auto *list = dynamic_cast<TDBListDesc *>(location->GetListDesc());
    return list && !list->ModifySQL().trimmed().isEmpty();
}

// The captions and images a node change sets: the frame's page, the main window, the frame's
// item of the window menu.
struct TShownCaptions
{
    QString page;
    int pageImage = -1;
    QString main;
    QString item;
    int itemImage = -1;
};

// A node's text as a window's caption: one line (a stored name may hold line breaks).
QString nodeCaption(const QString &text)
{
    QString line = text;
    // The two-character break goes first, so that it becomes one space: "A\r\nB" gives "A B",
    // while replacing the single characters first would leave two spaces.
    line.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
    return line;
}

// A tab's and a menu item's caption take "&" as an accelerator mark: the node's own is doubled.
QString markedCaption(const QString &text)
{
    // "R&D" becomes "R&&D" for the tab and the menu item. The main window's title takes the plain
    // nodeCaption, and tabSheetShow turns the doubled mark back when it copies the item's caption
    // there.
    return nodeCaption(text).replace(u"&"_s, u"&&"_s);
}

TCustomForm *mainForm()
{
    return Application() ? Application()->MainForm() : nullptr;
}

// Takes a snapshot before a node change; restoreCaptions writes it back if the node cannot be
// opened. Parts the frame does not have keep the defaults, and the same null tests skip them on
// the way back.
TShownCaptions shownCaptions(const TCustomBrowFrame *frame)
{
    TShownCaptions shown;
    if (TTabSheet *page = frame->TabSheet()) {
        shown.page = page->Caption();
        shown.pageImage = page->ImageIndex();
    }
    if (TCustomForm *main = mainForm())
        shown.main = main->Caption();
    if (TMenuItem *item = frame->WinMenuItem()) {
        shown.item = item->Caption();
        shown.itemImage = item->ImageIndex();
    }
    return shown;
}

void restoreCaptions(const TCustomBrowFrame *frame, const TShownCaptions &shown)
{
    if (TTabSheet *page = frame->TabSheet()) {
        page->SetImageIndex(shown.pageImage);
        page->SetCaption(shown.page);
    }
    if (TCustomForm *main = mainForm())
        main->SetCaption(shown.main);
    if (TMenuItem *item = frame->WinMenuItem()) {
        item->SetImageIndex(shown.itemImage);
        item->SetCaption(shown.item);
    }
}

} // namespace kivcbfr

// The category's first character picks the place and the tag picks the caption: "1" is a tool
// button, "0" a menu item, "*" both. With a menu, category "0\View\Tree" and tag 0 give a menu
// item under the path View, Tree. Other first characters leave Placed unset, and AddAction then
// does nothing.
TActionPlacement PlanActionPlacement(const QString &category, std::intptr_t tag, bool hasMenu)
{
    TActionPlacement plan;
    // AddAction replaces the tag of a placed action with its address, which is neither 0 nor 1, so
    // an action offered again is turned away here.
    if ((tag != 0 && tag != 1) || category.isEmpty())
        return plan;
    const QChar kind = category.front();
    if (kind != u'*' && kind != u'0' && kind != u'1')
        return plan;
    plan.Placed = true;
    if (kind == u'1') {
        plan.OnToolBar = true;
        plan.ShowCaption = tag == 1;
        return plan;
    }
    if (!hasMenu) {
        // Nowhere to put the item: one tool button that shows what the item would say.
        plan.OnToolBar = true;
        plan.ShowCaption = true;
        return plan;
    }
    plan.InMenu = true;
    // Drops the kind and the separator after it. A category of one character leaves nothing, so
    // the path stays empty and the item goes to the top level of the menu.
    const QString rest = category.mid(2);
    if (!rest.isEmpty())
        plan.MenuPath = rest.split(u'\\', Qt::SkipEmptyParts);
    if (kind == u'*') {
        plan.OnToolBar = true;
        plan.ShowCaption = tag == 1;
    }
    return plan;
}

// Climbs from the drop node to its root, the drop node included, so a node dropped on itself
// counts too. In a chain A, B, C from the top, dragging A onto C visits C, B, A and gives true;
// dragging C onto A visits A alone and gives false. A null on either side gives false, so callers
// test for null themselves.
bool DropMakesCycle(const TTreeNode *drag, const TTreeNode *drop)
{
    for (const TTreeNode *node = drop; node; node = node->Parent())
        if (node == drag)
            return true;
    return false;
}

// Follows an item's base to that base's type, and returns the type's folder and the type itself.
// If item 50 has base 7, node 7 has type 12 and item 12 lies in folder 3, the row is 3, 12.
// gotoByQuery goes to the first value and passes on the second.
QString GotoClassSQL(int key)
{
    return u"Select I1.ParentID, N.TypeID From Items I1, Nodes N, Items I2 where I1.ID = "
           u"N.TypeID and N.ID = I2.BaseID and I2.ID = "_s
        + QString::number(key);
}

// The same two columns for the base itself: if item 50 has base 7 and item 7 lies in folder 4, the
// row is 4, 7.
QString GotoDocSQL(int key)
{
    return u"Select I1.ParentID, I1.BASEID From Items I1, Items I2 where I1.ID = I2.BASEID and "
           u"I2.ID = "_s
        + QString::number(key);
}

void TCustomBrowFrame::describe(ClassBuilder<TCustomBrowFrame> &c)
{
    c.implements<IXKIVActionBar>();
    c.implements<IXKIVClientForm>();
    c.method<&TCustomBrowFrame::DBTreeViewChange>(u"DBTreeViewChange"_s);
    c.method<&TCustomBrowFrame::DBTreeViewChanging>(u"DBTreeViewChanging"_s);
    c.method<&TCustomBrowFrame::DBTreeViewCustomDrawItem>(u"DBTreeViewCustomDrawItem"_s);
    c.method<&TCustomBrowFrame::DBTreeViewMouseMove>(u"DBTreeViewMouseMove"_s);
    c.method<&TCustomBrowFrame::DBTreeViewDragOver>(u"DBTreeViewDragOver"_s);
    c.method<&TCustomBrowFrame::DBTreeViewDragDrop>(u"DBTreeViewDragDrop"_s);
    c.method<&TCustomBrowFrame::TreeHomeActionExecute>(u"TreeHomeActionExecute"_s);
    c.method<&TCustomBrowFrame::TreeUpActionExecute>(u"TreeUpActionExecute"_s);
    c.method<&TCustomBrowFrame::TreeViewActionExecute>(u"TreeViewActionExecute"_s);
    c.method<&TCustomBrowFrame::TreeReCreateTimerTimer>(u"TreeReCreateTimerTimer"_s);
    c.method<&TCustomBrowFrame::TreeDragDropMenuPopup>(u"TreeDragDropMenuPopup"_s);
    c.method<&TCustomBrowFrame::OpenNewWinMIClick>(u"OpenNewWinMIClick"_s);
    c.method<&TCustomBrowFrame::TreeMoveMIClick>(u"TreeMoveMIClick"_s);
    c.method<&TCustomBrowFrame::TreeLinkMIClick>(u"TreeLinkMIClick"_s);
    c.method<&TCustomBrowFrame::TreeTypeMIClick>(u"TreeTypeMIClick"_s);
    c.method<&TCustomBrowFrame::TreeBaseMIClick>(u"TreeBaseMIClick"_s);
    c.method<&TCustomBrowFrame::TreeCreateMIClick>(u"TreeCreateMIClick"_s);
    c.method<&TCustomBrowFrame::TreeReCreateMIClick>(u"TreeReCreateMIClick"_s);
    c.method<&TCustomBrowFrame::NoActionClick>(u"NoActionClick"_s);
    c.method<&TCustomBrowFrame::GotoClassMIClick>(u"GotoClassMIClick"_s);
    c.method<&TCustomBrowFrame::GotoDocMIClick>(u"GotoDocMIClick"_s);
    // The frame sends AMSelectPending and AMGotoObject to itself with Perform, so these entries
    // are part of its own node change and first navigation as well as its outside interface.
    c.message<&TCustomBrowFrame::AMRefreshTreeMessage>(AMRefreshTree);
    c.message<&TCustomBrowFrame::AMSelectPendingMessage>(AMSelectPending);
    c.message<&TCustomBrowFrame::AMGotoObjectMessage>(AMGotoObject);
    c.message<&TCustomBrowFrame::AMUpdateClientsMessage>(AMUpdateClients);
    c.field(u"StartMenuTB"_s, &TCustomBrowFrame::StartMenuTB);
    c.field(u"TreeViewTB"_s, &TCustomBrowFrame::TreeViewTB);
    c.field(u"MainMenuTB"_s, &TCustomBrowFrame::MainMenuTB);
    c.field(u"WinMenuTB"_s, &TCustomBrowFrame::WinMenuTB);
    c.field(u"TreePanel"_s, &TCustomBrowFrame::TreePanel);
    c.field(u"TreeViewPanel"_s, &TCustomBrowFrame::TreeViewPanel);
    c.field(u"TreeGroupBox"_s, &TCustomBrowFrame::TreeGroupBox);
    c.field(u"TreeMessagePanel"_s, &TCustomBrowFrame::TreeMessagePanel);
    c.field(u"DBTreeView"_s, &TCustomBrowFrame::DBTreeView);
    c.field(u"TreeListViewSplitter"_s, &TCustomBrowFrame::TreeListViewSplitter);
    c.field(u"TreeListViewPanel"_s, &TCustomBrowFrame::TreeListViewPanel);
    c.field(u"TreeHomeAction"_s, &TCustomBrowFrame::TreeHomeAction);
    c.field(u"TreeUpAction"_s, &TCustomBrowFrame::TreeUpAction);
    c.field(u"TreeViewAction"_s, &TCustomBrowFrame::TreeViewAction);
    c.field(u"MainToolMenu"_s, &TCustomBrowFrame::MainToolMenu);
    c.field(u"TreeDragDropMenu"_s, &TCustomBrowFrame::TreeDragDropMenu);
    c.field(u"TreeMoveMI"_s, &TCustomBrowFrame::TreeMoveMI);
    c.field(u"TreeLinkMI"_s, &TCustomBrowFrame::TreeLinkMI);
    c.field(u"DelStartMenuMI"_s, &TCustomBrowFrame::DelStartMenuMI);
    c.field(u"TreeToProjectMI"_s, &TCustomBrowFrame::TreeToProjectMI);
    c.field(u"NodeToProjectMI"_s, &TCustomBrowFrame::NodeToProjectMI);
    c.field(u"DelFromProjectMI"_s, &TCustomBrowFrame::DelFromProjectMI);
    c.field(u"GotoClass"_s, &TCustomBrowFrame::GotoClass);
    c.field(u"GotoDoc"_s, &TCustomBrowFrame::GotoDoc);
    c.field(u"TreeReCreateTimer"_s, &TCustomBrowFrame::TreeReCreateTimer);
    c.prop(u"TreeChildTypeList"_s, &TCustomBrowFrame::TreeChildTypeList);
    c.prop(u"TreeMoveItem"_s, &TCustomBrowFrame::TreeMoveItem);
}

TCustomBrowFrame::TCustomBrowFrame(TComponent *owner)
    : TToolFrame(owner)
{ }

TCustomBrowFrame::~TCustomBrowFrame() = default;

void TCustomBrowFrame::Init()
{
    inherited::Init();
    // At design time the frame gets no page, no tree module and no registration.
    if (ComponentState().contains(csDesigning))
        return;
    placeOnBrowserPage();
    // A frame that got a page is aligned already. This covers one outside a browser window, and
    // leaves an alignment it was given alone.
    if (Align() == alNone)
        SetAlign(alClient);
    // The state must be Ready before TreeData binds the tree below, since DBTreeViewChange returns
    // at once in any other state.
    m_state = TNodeChangeState::Ready;
    m_pendingNode = nullptr;
    m_dragNode = m_dropNode = nullptr;
    m_dropped = false;
    if (MainDM() && MainDM()->DesignAction)
        MainDM()->DesignAction->SetEnabled(PrivilegedUser());
    TreeChildTypeList = CreateProcList(
        this, u"TreeChildTypeList"_s, u"типы_потомков"_s, u":PARENTID"_s, QString(), nullptr);
    if (GotoClass)
        GotoClass->SetVisible(PrivilegedUser());
    if (GotoDoc)
        GotoDoc->SetVisible(PrivilegedUser());
    // gotoByQuery finds a newly opened work window through this register; BeforeDestruction takes
    // the frame out again.
    RegisterBrowserFrame(this);
    // Binding can add the tree module's actions to the tool bar, so the bar is fitted afterwards,
    // and the focus moves last.
    TreeData();
    fitToolBar();
    kivcbfr::takeTheFocus(m_tabSheet.get());
}

void TCustomBrowFrame::fitToolBar()
{
    if (!ToolBar)
        return;
    // At the left of the panel that wraps it, the bar is as wide as its shown buttons, and stays
    // so when one shows later (an action made visible after it was placed): the panel follows.
    ToolBar->SetAlign(alLeft);
    ToolBar->SetAutoSize(true);
    ToolBar->arrangeButtons();
}

void TCustomBrowFrame::placeOnBrowserPage()
{
    // Without a browser window or its page control the frame keeps the parent it has, and
    // m_tabSheet and m_winMenuItem are not set here.
    TCustomBrowForm *form = kivcbfr::browserWindowOf(Owner());
    if (!form || !form->PageControl)
        return;
    TKIVTabSheet *sheet = TKIVTabSheet::Create(form);
    sheet->SetPageControl(form->PageControl);
    // The page and the frame hold each other's address in Tag. BeforeDestruction sets the page's
    // side to zero before it lets the page go.
    sheet->SetTag(reinterpret_cast<std::intptr_t>(this));
    SetTag(reinterpret_cast<std::intptr_t>(sheet));
    sheet->OnShow = TNotifyEvent(MakeMethod<&TCustomBrowFrame::tabSheetShow>(this));
    sheet->OnHide = TNotifyEvent(MakeMethod<&TCustomBrowFrame::tabSheetHide>(this));
    // The page belongs to the form and can be freed without the frame's doing; Notification then
    // clears m_tabSheet and frees the frame. The menu item below is watched in the same way.
    sheet->FreeNotification(this);
    m_tabSheet = sheet;
    if (form->WinToolMenu) {
        TMenuItem *item = TMenuItem::Create(form);
        item->SetRadioItem(true);
        item->OnClick = TNotifyEvent(MakeMethod<&TCustomBrowFrame::winMenuItemClick>(this));
        form->WinToolMenu->Items()->Add(item);
        item->FreeNotification(this);
        m_winMenuItem = item;
    }
    SetParent(sheet);
    SetAlign(alClient);
    form->LeaveLoginPanel();
    form->PageControl->SetActivePage(sheet);
    // Called directly so that the menu item is checked whether or not SetActivePage raised OnShow.
    // The new item has no caption yet, so the main window's title stays as it is until a node is
    // opened.
    tabSheetShow(sheet);
}

void TCustomBrowFrame::tabSheetShow(TObject *)
{
    PageShown();
    if (!m_winMenuItem)
        return;
    m_winMenuItem->SetChecked(true);
    // The item's caption holds the node's text with doubled marks, so "R&&D" goes to the title as
    // "R&D". An empty caption means no node has been opened yet.
    if (TCustomForm *main = kivcbfr::mainForm())
        if (!m_winMenuItem->Caption().isEmpty())
            main->SetCaption(QString(m_winMenuItem->Caption()).replace(u"&&"_s, u"&"_s));
}

void TCustomBrowFrame::tabSheetHide(TObject *)
{
    if (m_winMenuItem)
        m_winMenuItem->SetChecked(false);
}

void TCustomBrowFrame::winMenuItemClick(TObject *)
{
    if (m_tabSheet && m_tabSheet->PageControl())
        m_tabSheet->PageControl()->SetActivePage(m_tabSheet.get());
}

void TCustomBrowFrame::FirstShow()
{
    inherited::FirstShow();
    initialNavigation();
}

// Picks the node to start on from what the root was opened with: a field, a tree node, a pair of
// keys or a data source. For anything else, and for a data source without a current ID, the key
// stays kGotoRootKey.
void TCustomBrowFrame::initialNavigation()
{
    if (m_initialDone)
        return;
    // Set before the message is sent, because opening a node processes messages and could lead
    // back here.
    m_initialDone = true;
    std::intptr_t key = kGotoRootKey;
    IrAppRoot *root = AppRoot();
    TObject *master = root ? root->GetMasterField() : nullptr;
    if (auto *field = dynamic_cast<TField *>(master)) {
        // A null field gives 0, which AMGotoObjectMessage takes as no move, unlike kGotoRootKey,
        // which opens the tree at its root.
        key = field->IsNull() ? 0 : field->AsInteger();
    } else if (auto *node = dynamic_cast<TTreeNode *>(master)) {
        key = kivcbfr::nodeKeyInt(node);
    } else if (auto *keys = dynamic_cast<TTwoKeys *>(master)) {
        key = VarIsBlank(keys->Key1) ? 0 : keys->Key1.toInt();
    } else if (auto *source = dynamic_cast<TDataSource *>(master)) {
        // A data source stands for the field of its current row's key.
        TDataSet *dataSet = source->DataSet();
        TField *id = dataSet && dataSet->Active() ? dataSet->FindField(u"ID"_s) : nullptr;
        if (id && !id->IsNull())
            key = id->AsInteger();
    }
    Perform(AMGotoObject, key, 0);
}

void TCustomBrowFrame::BeforeDestruction()
{
    // Set before anything is torn down: TreeData then stops taking or binding a module, and
    // Notification does not free the frame a second time when its page goes.
    m_destroying = true;
    UnregisterBrowserFrame(this);
    if (TreeReCreateTimer)
        TreeReCreateTimer->SetEnabled(false);
    // The module may have been given another client since; in that case its client is left alone.
    if (m_treeDM && m_treeDM->Client() == TreeListViewPanel)
        m_treeDM->SetClient(nullptr);
    // What the scripts built into the two panels goes with the frame, before the panels.
    for (TWinControl *panel : {static_cast<TWinControl *>(TreeViewPanel),
             static_cast<TWinControl *>(TreeListViewPanel)}) {
        if (!panel)
            continue;
        // Freeing a component takes it off its owner's list, so the last one is looked up anew
        // each time until the count is zero.
        while (panel->ComponentCount() > 0)
            panel->Components(panel->ComponentCount() - 1)->Free();
    }
    // Both members are cleared before the objects are freed, so that the notifications this sends
    // find nothing to match.
    TMenuItem *item = m_winMenuItem.get();
    m_winMenuItem = nullptr;
    TTabSheet *sheet = m_tabSheet.get();
    m_tabSheet = nullptr;
    if (item)
        item->Free();
    // A page already being destroyed is not freed again. Otherwise its handlers, which are methods
    // of this frame, come off first, and the frame leaves the page before the page is freed, since
    // the page would take the frame with it.
    if (sheet && !sheet->ComponentState().contains(csDestroying)) {
        sheet->OnShow = {};
        sheet->OnHide = {};
        sheet->SetTag(0);
        SetParent(nullptr);
        sheet->Free();
    }
    inherited::BeforeDestruction();
}

void TCustomBrowFrame::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation != opRemove)
        return;
    // Once the module is forgotten, the next TreeData call asks for one again and binds the tree
    // anew.
    if (component == m_treeDM)
        m_treeDM = nullptr;
    if (component == TreeChildTypeList)
        TreeChildTypeList = nullptr;
    if (component == TreeMoveItem)
        TreeMoveItem = nullptr;
    if (component == m_winMenuItem.get())
        m_winMenuItem = nullptr;
    if (component == m_tabSheet.get()) {
        // Freeing the page frees the work window on it.
        m_tabSheet = nullptr;
        if (!m_destroying && !ComponentState().contains(csDestroying))
            Free();
    }
}

// Returns the tree module, taking it on the first call and again after it has been freed. Taking
// and binding are separate steps: called before the tree and its panel are there, it keeps the
// module unbound, and a later call does the binding. It may return null, so callers test the
// result.
TTreeDM *TCustomBrowFrame::TreeData()
{
    if (m_destroying)
        return m_treeDM;
    if (!m_treeDM) {
        m_treeDM = TreeDM();
        if (!m_treeDM)
            return nullptr;
        m_treeDM->FreeNotification(this);
        m_treeBound = false;
    }
    // Bound once the frame's own controls are read.
    if (!m_treeBound && DBTreeView && TreeListViewPanel) {
        // Set before the sources are attached, so that a TreeData call made during the binding
        // does not bind a second time.
        m_treeBound = true;
        m_treeDM->SetClient(TreeListViewPanel);
        DBTreeView->SetDataSetSource(m_treeDM->PathDS);
        DBTreeView->SetNodeDataSource(m_treeDM->NodesDS);
        DBTreeView->SetRootSource(m_treeDM->RootDS);
        DBTreeView->SetDataSource(m_treeDM->ObjDS);
        // The module is built before the frame, so it found no action bar of its own: the
        // frame places its actions ("Содержимое") once it takes it.
        if (TActionList *list = m_treeDM->ActionList)
            for (int i = 0; i < list->ActionCount(); ++i)
                AddAction(list->Actions(i), nullptr);
    }
    return m_treeDM;
}

// The module's owner is the root when there is a module; the frame's own owner stands in for it
// otherwise.
IrAppRoot *TCustomBrowFrame::AppRoot()
{
    TTreeDM *dm = TreeData();
    TComponent *owner = dm ? dm->Owner() : Owner();
    return owner ? Supports<IrAppRoot>(owner) : nullptr;
}

// Answers with the ID of the row the tree's data set stands on. A closed data set, an absent
// column and a null value all give 0.
int TCustomBrowFrame::GetCurrentObjectID()
{
    TDataSet *dataSet = kivcbfr::treeDataSet(DBTreeView);
    TField *id = dataSet && dataSet->Active() ? dataSet->FindField(u"ID"_s) : nullptr;
    return id && !id->IsNull() ? id->AsInteger() : 0;
}

void TCustomBrowFrame::GetCurrentListName(QString &listName)
{
    TTreeDM *dm = TreeData();
    listName = dm ? dm->Remembered().ListID : QString();
}

void TCustomBrowFrame::ForceRedraw(TControl *control)
{
    if (!control)
        return;
    control->SetVisible(true);
    control->Repaint();
    if (Application()) {
        Application()->ProcessMessages();
        Application()->ProcessMessages();
    }
}

void TCustomBrowFrame::setStatus(const QString &text, bool append)
{
    TRootEnv *env = RootEnv();
    if (!env)
        return;
    env->SetStatusText(append ? env->GetStatusText() + text : text);
}

// ---- Node change ------------------------------------------------------------------------------

void TCustomBrowFrame::DBTreeViewChanging(TObject *, TTreeNode *node, bool &allowChange)
{
    // Ready lets the change through. While GotoNode runs (Changing) a new choice is refused and
    // forgotten; in Busy or Pending it is refused but remembered, the latest replacing the one
    // before, and DBTreeViewChange comes back to it at its end.
    allowChange = m_state == TNodeChangeState::Ready;
    if (m_state == TNodeChangeState::Busy || m_state == TNodeChangeState::Pending)
        m_pendingNode = node;
}

// Opens the chosen node. It moves from Ready to Changing, sets the captions, has the module go to
// the node, then enters Busy while messages are processed. On a failure the captions return and
// the highlight is sent back to the node shown before. At the end a choice made meanwhile is
// opened, or the state returns to Ready.
void TCustomBrowFrame::DBTreeViewChange(TObject *sender, TTreeNode *node)
{
    TTreeDM *dm = TreeData();
    if (!dm || m_state != TNodeChangeState::Ready)
        return;
    // A null sender marks a call that forces the node to be opened, and the flag is passed on to
    // GotoNode.
    const bool forced = sender == nullptr;
    m_state = TNodeChangeState::Changing;
    m_pendingNode = nullptr;
    // Processing messages below can close the window or free the root and the table. The three are
    // held weakly and tested before they are used again.
    const WeakRef<TCustomBrowFrame> self(this);
    auto *rootComponent = dynamic_cast<TComponent *>(dm->Owner());
    const WeakRef<TComponent> rootRef(rootComponent);
    IrAppRoot *root = AppRoot();
    TScreen *screen = Screen();
    const TCursor cursor = screen ? screen->Cursor() : crDefault;
    if (root)
        root->SetNowChangeNode(true);
    // A node the server refuses to open leaves the window on the node it was on: its captions go
    // back with it.
    const kivcbfr::TShownCaptions shownBefore = kivcbfr::shownCaptions(this);
    // Read now: a node the server no longer has is deleted from the tree while it opens.
    const Variant nodeKey = node ? DBTreeNodeKey(node) : Variant();
    const QString nodeText = node ? node->Text() : QString();
    bool gone = false;
    if (node) {
        if (m_tabSheet) {
            m_tabSheet->SetImageIndex(node->ImageIndex());
            m_tabSheet->SetCaption(kivcbfr::markedCaption(node->Text()));
        }
        if (TCustomForm *main = kivcbfr::mainForm())
            main->SetCaption(kivcbfr::nodeCaption(node->Text()));
        if (m_winMenuItem) {
            m_winMenuItem->SetImageIndex(node->ImageIndex());
            m_winMenuItem->SetCaption(kivcbfr::markedCaption(node->Text()));
        }
    }
    try {
        if (screen)
            screen->SetCursor(crAppStart);
        TDataSet *table = dm->ObjTable();
        const WeakRef<TDataSet> tableRef(table);
        // True only if the controls were enabled until now, so that an outer caller's disabling is
        // not undone here. Both ways out below, normal and by exception, enable them again.
        const bool disabled = table && !table->ControlsDisabled();
        if (disabled)
            table->DisableControls();
        try {
            dm->GotoNode(nodeKey, forced);
            // An open but empty table after a successful go-to means that the node's row no longer
            // exists. m_shownKey then keeps its former value, and nodeGone tells the user at the
            // end.
            gone = node && tableRef && tableRef->Active() && tableRef->IsEmpty();
            if (node && !gone)
                m_shownKey = nodeKey;
            // From here the node is open, so a choice made while messages are processed is kept as
            // the pending node instead of being dropped.
            m_state = TNodeChangeState::Busy;
            setStatus(QString::fromUtf16(kOpenNodeStatus).arg(nodeText), false);
            if (Application())
                Application()->ProcessMessages();
        } catch (...) {
            if (disabled && tableRef)
                tableRef->EnableControls();
            throw;
        }
        if (disabled && tableRef)
            tableRef->EnableControls();
    } catch (const EAbort &) {
        // EAbort is a silent refusal: everything goes back as in the branch below, but no message
        // is shown.
        if (self) {
            kivcbfr::restoreCaptions(this, shownBefore);
            reselectShownNode();
        }
    } catch (const Exception &e) {
        if (self)
            kivcbfr::restoreCaptions(this, shownBefore);
        // The captions are back before the message appears. The frame is tested again after it, as
        // it may be gone by the time the user closes the message.
        ShowExceptionAttention(QString(), &e);
        if (self)
            reselectShownNode();
    }
    if (screen)
        screen->SetCursor(cursor);
    if (!self)
        return;
    if (rootRef && root)
        root->SetNowChangeNode(false);
    // AMSelectPending sets Ready and selects the remembered node, so a whole nested change may run
    // inside Perform. That is why the frame is tested again afterwards.
    if (m_pendingNode) {
        m_state = TNodeChangeState::Pending;
        Perform(AMSelectPending, 0, 0);
    } else {
        m_state = TNodeChangeState::Ready;
    }
    if (self)
        ApplyAccessRights(this);
    if (self && gone)
        nodeGone(nodeText);
}

// The tree has already dropped the node and gone to the nearest node the server still has: that
// node's children are read again, so that the tree shows what is there, and the user is told.
void TCustomBrowFrame::nodeGone(const QString &caption)
{
    // In any state but Ready another change is under way and the refresh is skipped; the user is
    // still told.
    if (TTreeNode *current = DBTreeView ? DBTreeView->Selected() : nullptr;
        current && m_state == TNodeChangeState::Ready) {
        const kivcbfr::TreeHandlersOff handlersOff(DBTreeView);
        DBTreeView->RefreshNode(DBTreeNodeKey(current), true);
    }
    // The scope above has ended, so the tree's handlers are back before the message is shown.
    ShowAttention(QString::fromUtf16(kNodeGone).arg(caption));
}

// The highlight goes back to the node shown once the tree's own change is over: inside it the
// tree would go on to take the refused node as its current one. The change handlers stay
// detached, so nothing is opened again; a node chosen in between keeps the highlight.
void TCustomBrowFrame::reselectShownNode()
{
    const WeakRef<TCustomBrowFrame> self(this);
    postDeferredCall(QCoreApplication::instance(), [self] {
        guardEntryPoint([&] {
            // A blank m_shownKey means there is no node to go back to. A state other than Ready
            // means that a new change has begun and will settle the highlight itself.
            if (!self || !self->DBTreeView || self->m_state != TNodeChangeState::Ready
                || VarIsBlank(self->m_shownKey))
                return;
            TDBTreeView *tree = self->DBTreeView;
            TTreeNode *shown = tree->FindNodeByKey(self->m_shownKey);
            if (!shown || tree->Selected() == shown)
                return;
            const kivcbfr::TreeHandlersOff handlersOff(tree);
            tree->SetSelected(shown);
        });
    });
}

void TCustomBrowFrame::AMSelectPendingMessage(TMessage &)
{
    if (!m_pendingNode || m_state != TNodeChangeState::Pending)
        return;
    // Ready comes before SetSelected, because DBTreeViewChanging refuses a selection in any other
    // state. The pending node is cleared as well, so the nested change does not find it again.
    m_state = TNodeChangeState::Ready;
    TTreeNode *node = m_pendingNode;
    m_pendingNode = nullptr;
    if (DBTreeView && DBTreeView->Selected() != node)
        DBTreeView->SetSelected(node);
}

void TCustomBrowFrame::DBTreeViewCustomDrawItem(
    TCustomTreeView *sender, TTreeNode *node, TCustomDrawState state, bool &defaultDraw)
{
    ApplyTreeNodeStyle(sender, node, state, defaultDraw);
}

// ---- Messages ---------------------------------------------------------------------------------

void TCustomBrowFrame::AMRefreshTreeMessage(TMessage &)
{
    TreeReCreateMIClick(this);
}

// WParam is the key to go to, where 0 means no move, and bit 0 of LParam asks for the tree panel
// to be closed.
void TCustomBrowFrame::AMGotoObjectMessage(TMessage &message)
{
    const std::intptr_t key = message.WParam;
    if (key != 0 && DBTreeView) {
        TreeData();
        DBTreeView->GotoNodeId(Variant(int(key)));
        // On a tree not loaded yet the first root's own change moves the tree on its first
        // loading, before it reaches the node: the second walk starts from the loaded tree.
        if (TTreeNode *selected = DBTreeView->Selected();
            key != kGotoRootKey && (!selected || kivcbfr::nodeKeyInt(selected) != key))
            DBTreeView->GotoNodeId(Variant(int(key)));
        if (key == kGotoRootKey) {
            TTreeNode *selected = DBTreeView->Selected();
            // A tree without that node opens on its first root.
            if (!selected || kivcbfr::nodeKeyInt(selected) != key) {
                TTreeNode *first = DBTreeView->Items()->GetFirstNode();
                if (first && !selected)
                    DBTreeView->SetSelected(first);
                // If the tree stands on some node other than its first root, that node keeps the
                // selection and nothing is expanded.
                selected = DBTreeView->Selected() == first ? first : nullptr;
            }
            if (selected)
                selected->Expand(false);
        }
    }
    // TreeViewActionExecute toggles the panel, so it is called only while the panel is visible;
    // otherwise it would open it.
    if ((message.LParam & 1) != 0 && TreeViewPanel && TreeViewPanel->Visible())
        TreeViewActionExecute(this);
}

void TCustomBrowFrame::AMUpdateClientsMessage(TMessage &message)
{
    // The message carries bare addresses, and either object may have been freed before it arrives.
    // IsAlive is asked about both before they are used, and a dead one is written to the log.
    auto *module = reinterpret_cast<TObject *>(message.WParam);
    auto *dataSet = reinterpret_cast<TObject *>(message.LParam);
    const QString caption = u"AMUpdateClients"_s;
    if (!IsAlive(module)) {
        WriteLogText(u"ObjDM is not exists"_s, caption);
        return;
    }
    if (!IsAlive(dataSet)) {
        WriteLogText(u"DataSet is not exists"_s, caption);
        return;
    }
    TTreeDM *dm = TreeData();
    TComponent *root = dm ? dm->Owner() : nullptr;
    auto *objDM = dynamic_cast<TObjDM *>(module);
    // Passes on the update just for an object module under the same root as this frame's tree
    // module; messages meant for other windows are ignored.
    if (!root || !objDM || !Supports<IrAppRoot>(root) || objDM->Owner() != root)
        return;
    objDM->UpdateClient(static_cast<TDataSet *>(dataSet), true);
}

// ---- Actions ----------------------------------------------------------------------------------

void TCustomBrowFrame::gotoKey(const Variant &key)
{
    if (DBTreeView && TreeData())
        DBTreeView->GotoNodeId(key);
}

void TCustomBrowFrame::TreeHomeActionExecute(TObject *)
{
    gotoKey(Variant(-1));
}

void TCustomBrowFrame::TreeUpActionExecute(TObject *)
{
    TTreeNode *selected = DBTreeView ? DBTreeView->Selected() : nullptr;
    if (selected && selected->Parent())
        DBTreeView->SetSelected(selected->Parent());
}

void TCustomBrowFrame::TreeViewActionExecute(TObject *)
{
    if (!TreeViewPanel)
        return;
    const bool show = !TreeViewPanel->Visible();
    if (TreeListViewSplitter)
        TreeListViewSplitter->SetVisible(show);
    TreeViewPanel->SetVisible(show);
    // A shown splitter goes to the panel's right edge: a panel at 0 with width 200 puts it at 200,
    // whatever position it had while hidden.
    if (show && TreeListViewSplitter)
        TreeListViewSplitter->SetLeft(TreeViewPanel->Left() + TreeViewPanel->Width());
    if (TreeViewAction)
        TreeViewAction->SetChecked(TreeViewPanel->Visible());
}

void TCustomBrowFrame::TreeReCreateTimerTimer(TObject *)
{
    // Adds to the text instead of replacing it, so the status line grows while a rebuild runs and
    // ends with the text for its completion.
    setStatus(QString::fromUtf16(kTreeRebuildTick), true);
}

// ---- Tree rebuild -----------------------------------------------------------------------------

void TCustomBrowFrame::TreeReCreateMIClick(TObject *)
{
    rebuildTree();
}

// Reads the tree again from its first root and brings back the expanded folders and the selection.
// Nodes are deleted on the way, so both are remembered as keys. The tree is hidden and its list
// detached meanwhile, and they come back on the normal path and when the inner block throws.
void TCustomBrowFrame::rebuildTree()
{
    if (!DBTreeView || !TreeData())
        return;
    TDBTreeView *tree = DBTreeView;
    TDBTreeListView *listView = tree->ListView();
    tree->SetVisible(false);
    tree->SetListView(nullptr);
    setStatus(QString::fromUtf16(kTreeRebuildStatus), false);
    if (TreeReCreateTimer)
        TreeReCreateTimer->SetEnabled(true);
    std::vector<OwnedPtr<TVarObject>> keys;
    if (TTreeNode *first = tree->Items()->GetFirstNode())
        tree->CollectExpandedKeys(first, keys);
    TTreeNode *selected = tree->Selected();
    const Variant selectedKey = selected ? DBTreeNodeKey(selected) : Variant();
    kivcbfr::TreeHandlersOff handlersOff(tree);
    try {
        if (TTreeNode *first = tree->Items()->GetFirstNode()) {
            // Children go first, then the Loaded mark and the open child query. With HasChildren
            // set on the now empty root, Expand has to read the children again instead of showing
            // what it had.
            first->Collapse(true);
            first->DeleteChildren();
            if (auto *dbNode = dynamic_cast<TDBTreeNode *>(first); dbNode && dbNode->NodeObject())
                dbNode->NodeObject()->Loaded = false;
            if (TDataSet *children = DataSetOf(tree->NodeDataSource()))
                children->Close();
            first->SetHasChildren(true);
            first->Expand(false);
        }
        tree->GotoNodeId(Variant(-1));
        // A folder deleted since is passed over: the key must still exist, and its node must be
        // found in the new tree.
        for (const OwnedPtr<TVarObject> &key : keys)
            if (tree->NodeIdExists(key->Value))
                if (TTreeNode *node = tree->FindNodeByKey(key->Value))
                    node->Expand(false);
    } catch (...) {
        // Handlers, list, visibility and timer are put back before the exception goes on, so the
        // tree stays usable after a failed read.
        handlersOff.restore();
        tree->SetListView(listView);
        tree->SetVisible(true);
        if (TreeReCreateTimer)
            TreeReCreateTimer->SetEnabled(false);
        throw;
    }
    // The handlers return before the last go-to, so this move opens the selected node's object,
    // which the moves above did not.
    handlersOff.restore();
    if (!VarIsBlank(selectedKey))
        tree->GotoNodeId(selectedKey);
    if (TreeReCreateTimer)
        TreeReCreateTimer->SetEnabled(false);
    tree->SetListView(listView);
    tree->SetVisible(true);
    setStatus(QString::fromUtf16(kTreeRebuildDone), true);
}

// ---- Drag and drop ----------------------------------------------------------------------------

TTreeNode *TCustomBrowFrame::nodeAt(int x, int y) const
{
    return DBTreeView ? DBTreeView->GetNodeAt(x, y) : nullptr;
}

void TCustomBrowFrame::DBTreeViewMouseMove(TObject *, TShiftState shift, int x, int y)
{
    // Dragging starts with the right button and for privileged users. The Dragging test stops each
    // further mouse move from starting it again.
    if (!PrivilegedUser() || !shift.contains(ssRight) || !DBTreeView || DBTreeView->Dragging())
        return;
    m_dragNode = nodeAt(x, y);
    if (!m_dragNode)
        return;
    m_dragging = true;
    // True starts the drag at once, without waiting for the mouse to travel a distance.
    DBTreeView->BeginDrag(true);
}

void TCustomBrowFrame::DBTreeViewDragOver(
    TObject *, TObject *source, int x, int y, TDragState, bool &accept)
{
    accept = false;
    if (!PrivilegedUser() || !dynamic_cast<TCustomTreeView *>(source) || !DBTreeView)
        return;
    TTreeNode *target = nodeAt(x, y);
    // A node dropped on itself or below itself would become its own ancestor.
    accept = target && m_dragNode && !DropMakesCycle(m_dragNode, target);
    DBTreeView->SetDropTarget(accept ? target : nullptr);
}

void TCustomBrowFrame::DBTreeViewDragDrop(TObject *sender, TObject *source, int x, int y)
{
    bool accept = false;
    // The target is judged again at the drop point with the same rules as while hovering, so a
    // refused drop ends here.
    DBTreeViewDragOver(sender, source, x, y, dsDragMove, accept);
    m_dragging = false;
    if (!accept)
        return;
    m_dropNode = nodeAt(x, y);
    // The drop itself changes no data: it records the pair and opens the menu, whose items do the
    // work. m_dropped tells the menu's handler that it was opened by a drop.
    m_dropped = true;
    if (TreeDragDropMenu) {
        const QPoint at = QCursor::pos();
        TreeDragDropMenu->Popup(at.x(), at.y());
    }
}

// Sets the pair without a mouse. For a null or a cycle the drop node is cleared, so the menu items
// that need both nodes return without doing anything.
void TCustomBrowFrame::SetDragDrop(TTreeNode *drag, TTreeNode *drop)
{
    m_dragNode = drag;
    m_dropNode = drop;
    m_dropped = drag && drop && !DropMakesCycle(drag, drop);
    if (!m_dropped)
        m_dropNode = nullptr;
}

void TCustomBrowFrame::TreeDragDropMenuPopup(TObject *)
{
    const bool privileged = PrivilegedUser();
    for (TMenuItem *item : {TreeMoveMI, TreeLinkMI}) {
        if (!item)
            continue;
        item->SetEnabled(m_dropped);
        item->SetVisible(privileged);
    }
    // A link needs rows with BASEID and PARENTID in the drop node's tree; without them the item
    // stays disabled even after a drop.
    if (TreeLinkMI && m_dropped && !kivcbfr::linkDataSet(m_dropNode))
        TreeLinkMI->SetEnabled(false);
    m_contextNode = DBTreeView ? DBTreeView->ContextNode() : nullptr;
    if (!m_contextNode && DBTreeView)
        m_contextNode = DBTreeView->Selected();
    if (DelStartMenuMI)
        DelStartMenuMI->SetEnabled(false);
    // Cleared once the items are set, so the same menu opened later without a drop shows moving
    // and linking disabled. The two nodes are kept, because the clicked item still needs them.
    m_dropped = false;
    if (DBTreeView)
        DBTreeView->SetDropTarget(nullptr);
    IrMainF *mainF = RootService<IrMainF>();
    const bool setup = mainF && mainF->HasSetupPanel();
    for (TMenuItem *item : {TreeToProjectMI, NodeToProjectMI, DelFromProjectMI})
        if (item)
            item->SetVisible(setup);
}

void TCustomBrowFrame::OpenNewWinMIClick(TObject *)
{
    TTreeNode *node
        = m_contextNode ? m_contextNode : (DBTreeView ? DBTreeView->Selected() : nullptr);
    auto *roots = Supports<IrAppRoots>(RootService<IrApp>());
    if (!roots || !node)
        return;
    TCustomForm *window = kivcbfr::mainForm();
    roots->OpenRoot(
        window, QString::fromUtf16(kWorkWindowScript), QString::fromUtf16(kWorkWindowList), node);
}

void TCustomBrowFrame::TreeMoveMIClick(TObject *)
{
    if (m_dragNode && m_dropNode)
        moveNode(m_dragNode, m_dropNode);
}

// Moves a node on the server first and in the tree afterwards, so a refusal leaves the tree as it
// was. The current node is moved by editing its own row, if that row can be saved; any other goes
// through the stored procedure.
void TCustomBrowFrame::moveNode(TTreeNode *drag, TTreeNode *drop)
{
    // A cycle would leave the path query without a root.
    if (!drag || !drop || DropMakesCycle(drag, drop))
        return;
    TDataSet *dataSet = kivcbfr::treeDataSet(DBTreeView);
    const int dragKey = kivcbfr::nodeKeyInt(drag);
    const int dropKey = kivcbfr::nodeKeyInt(drop);
    {
        const IInterfacePtr controls = DisableControlsGuard(dataSet, true);
        if (DBTreeView && drag == DBTreeView->Selected() && kivcbfr::rowSaves(dataSet)) {
            TField *parent = dataSet->FieldByName(u"PARENTID"_s);
            // Already in that folder: nothing is written and the tree is not touched.
            if (!parent->IsNull() && parent->AsInteger() == dropKey)
                return;
            dataSet->Edit();
            dataSet->FieldByName(u"PARENTID"_s)->SetAsInteger(dropKey);
            dataSet->Post();
        } else {
            // The query is made on first use and kept for later moves; Notification clears the
            // member if it is freed.
            if (!TreeMoveItem) {
                TreeMoveItem = NewQueryDataSet(this);
                if (!TreeMoveItem)
                    return;
                TreeMoveItem->SetName(u"TreeMoveItem"_s);
                TreeMoveItem->FreeNotification(this);
                SetDataSetListID(TreeMoveItem, QString::fromUtf16(kivcbfr::kActiveListId));
            }
            SetQuerySQL(TreeMoveItem, QString::fromUtf16(kivcbfr::kMoveItemSQL));
            // The parameters come from the statement, so they are set after it: dragging node 15
            // onto node 3 gives DRAG 15 and DROP 3.
            SetParamValue(TreeMoveItem, u"DRAG"_s, dragKey, ftInteger);
            SetParamValue(TreeMoveItem, u"DROP"_s, dropKey, ftInteger);
            try {
                const IInterfacePtr guard = AutoSaveTransaction(TreeMoveItem);
                ExecQuerySQL(TreeMoveItem);
            } catch (...) {
                // Held before movedNodeGone asks the server, since that call may catch exceptions
                // of its own. If both nodes still exist, the first refusal is thrown again.
                const std::exception_ptr refused = std::current_exception();
                if (!movedNodeGone(drag, drop))
                    std::rethrow_exception(refused);
                return;
            }
        }
    }
    // Within one tree the node is moved in place. Between two trees each side refreshes its own
    // node instead.
    if (drag->TreeView() == drop->TreeView()) {
        drag->MoveTo(drop, naAddChild);
    } else {
        for (TTreeNode *node : {drag, drop})
            if (auto *tree = dynamic_cast<TDBTreeView *>(node->TreeView()))
                tree->RefreshNode(DBTreeNodeKey(node), false);
    }
}

// A move the server refused because another user deleted one of the two folders: the tree
// drops what is gone and the user is told so, instead of the server's text about keys.
bool TCustomBrowFrame::movedNodeGone(TTreeNode *drag, TTreeNode *drop)
{
    auto *tree = dynamic_cast<TDBTreeView *>(drag->TreeView());
    TTreeNode *gone = nullptr;
    try {
        // The dragged node is asked about first, and the search stops at the first one the server
        // no longer has.
        for (TTreeNode *node : {drag, drop})
            if (!gone && tree && !tree->NodeIdExists(DBTreeNodeKey(node)))
                gone = node;
    } catch (...) {
        // The question failed as well: the refusal is the one to tell.
        return false;
    }
    if (!gone)
        return false;
    // The caption and the parent are read before the refresh, which can free the node they come
    // from.
    const QString caption = gone->Text();
    TTreeNode *parent = gone->Parent();
    // The refresh frees nodes the drag remembered.
    m_dragNode = m_dropNode = nullptr;
    {
        const kivcbfr::TreeHandlersOff handlersOff(tree);
        if (parent)
            tree->RefreshNode(DBTreeNodeKey(parent), true);
    }
    ShowAttention(QString::fromUtf16(kNodeGone).arg(caption));
    return true;
}

// Adds a shortcut: dragging node 15 onto node 3 appends a row with BASEID 15 and PARENTID 3, and
// node 15 stays where it is.
void TCustomBrowFrame::TreeLinkMIClick(TObject *)
{
    if (!m_dragNode || !m_dropNode)
        return;
    auto *tree = dynamic_cast<TDBTreeView *>(m_dropNode->TreeView());
    TDataSet *dataSet = kivcbfr::linkDataSet(m_dropNode);
    if (!tree || !dataSet)
        return;
    const int dragKey = kivcbfr::nodeKeyInt(m_dragNode);
    const Variant dropKey = DBTreeNodeKey(m_dropNode);
    {
        const IInterfacePtr controls = DisableControlsGuard(dataSet, true);
        dataSet->Append();
        dataSet->FieldByName(u"BASEID"_s)->SetAsInteger(dragKey);
        dataSet->FieldByName(u"PARENTID"_s)->SetAsInteger(dropKey.toInt());
        dataSet->Post();
    }
    // Runs after the block above has ended and released the controls, so that the drop folder
    // shows the new row.
    tree->RefreshNode(dropKey, true);
}

// Writes to the row the tree's data set stands on, not to the dragged node: its TYPEID becomes the
// key of the drop node.
void TCustomBrowFrame::TreeTypeMIClick(TObject *)
{
    TDataSet *dataSet = kivcbfr::treeDataSet(DBTreeView);
    if (!dataSet || !m_dropNode)
        return;
    dataSet->Edit();
    dataSet->FieldByName(u"TYPEID"_s)->SetAsInteger(kivcbfr::nodeKeyInt(m_dropNode));
    dataSet->Post();
}

// Works like TreeTypeMIClick on the same current row, but sets BASEID.
void TCustomBrowFrame::TreeBaseMIClick(TObject *)
{
    TDataSet *dataSet = kivcbfr::treeDataSet(DBTreeView);
    if (!dataSet || !m_dropNode)
        return;
    dataSet->Edit();
    dataSet->FieldByName(u"BASEID"_s)->SetAsInteger(kivcbfr::nodeKeyInt(m_dropNode));
    dataSet->Post();
}

// Creates a node whose type is the dragged node and whose folder is the drop node: 15 onto 3 gives
// TYPEID 15 and PARENTID 3. The folder is then read again so that the new node appears.
void TCustomBrowFrame::TreeCreateMIClick(TObject *)
{
    TDataSet *dataSet = kivcbfr::treeDataSet(DBTreeView);
    if (!dataSet || !m_dragNode || !m_dropNode)
        return;
    dataSet->Append();
    dataSet->FieldByName(u"TYPEID"_s)->SetAsInteger(kivcbfr::nodeKeyInt(m_dragNode));
    dataSet->FieldByName(u"PARENTID"_s)->SetAsInteger(kivcbfr::nodeKeyInt(m_dropNode));
    dataSet->Post();
    DBTreeView->RefreshNode(dataSet->FieldByName(u"PARENTID"_s)->AsVariant(), true);
}

void TCustomBrowFrame::NoActionClick(TObject *) { }

void TCustomBrowFrame::GotoClassMIClick(TObject *sender)
{
    // A sender with Tag 1 asks for a new work window; any other sender, null included, means this
    // one.
    const bool newWindow
        = dynamic_cast<TComponent *>(sender) && static_cast<TComponent *>(sender)->Tag() == 1;
    gotoByQuery(newWindow, GotoClassSQL(kivcbfr::nodeKeyInt(m_contextNode)));
}

void TCustomBrowFrame::GotoDocMIClick(TObject *sender)
{
    const bool newWindow
        = dynamic_cast<TComponent *>(sender) && static_cast<TComponent *>(sender)->Tag() == 1;
    gotoByQuery(newWindow, GotoDocSQL(kivcbfr::nodeKeyInt(m_contextNode)));
}

// Runs a query of two columns, goes to the node named by the first and hands the second on with
// AMGotoObjectDone. Without a context node, a row or a first value, nothing happens.
void TCustomBrowFrame::gotoByQuery(bool newWindow, const QString &sql)
{
    if (!m_contextNode)
        return;
    // The query has no owner, so the pointer frees it on every way out.
    OwnedPtr<TDataSet> query {NewQueryDataSet(nullptr)};
    if (!query)
        return;
    SetDataSetListID(query.get(), QString::fromUtf16(kivcbfr::kActiveListId));
    SetQuerySQL(query.get(), sql);
    query->Open();
    if (query->Eof() || query->FieldCount() < 2 || query->Fields(0)->IsNull())
        return;
    const int target = query->Fields(0)->AsInteger();
    const Variant second = query->Fields(1)->AsVariant();
    TControl *frame = this;
    if (newWindow) {
        // OpenRoot's result is not used here: the new frame is recognised by the register having
        // grown, and is then its last entry. If it has not grown, no window was opened and the
        // go-to is dropped.
        const std::size_t before = BrowserFrames().size();
        auto *roots = Supports<IrAppRoots>(RootService<IrApp>());
        TCustomForm *window = kivcbfr::mainForm();
        if (roots)
            roots->OpenRoot(window, QString::fromUtf16(kWorkWindowScript),
                QString::fromUtf16(kWorkWindowList), nullptr);
        if (BrowserFrames().size() <= before)
            return;
        frame = BrowserFrames().back();
    }
    // Processing messages between the two steps can close the target window, so the second message
    // is sent only if it is still there.
    const WeakRef<TControl> targetRef(frame);
    frame->Perform(AMGotoObject, target, 0);
    if (Application())
        Application()->ProcessMessages();
    if (targetRef)
        targetRef->Perform(AMGotoObjectDone, VarIsBlank(second) ? 0 : second.toInt(), 0);
}

// ---- Action placement -------------------------------------------------------------------------

TMenuItem *TCustomBrowFrame::menuPath(const QStringList &path)
{
    // An empty path returns the menu's top level. Captions are compared exactly, so for the path
    // View, Tree an existing View is reused and just Tree is added.
    TMenuItem *parent = MainToolMenu ? MainToolMenu->Items() : nullptr;
    for (const QString &caption : path) {
        if (!parent)
            return nullptr;
        TMenuItem *found = nullptr;
        for (int i = 0; i < parent->Count() && !found; ++i)
            if (parent->Items(i)->Caption() == caption)
                found = parent->Items(i);
        if (!found) {
            found = TMenuItem::Create(this);
            found->SetCaption(caption);
            found->SetImageIndex(kivcbfr::kSubmenuImage);
            parent->Add(found);
        }
        parent = found;
    }
    return parent;
}

// Places an action in the menu, on the tool bar or in both, as its category and tag ask. The items
// and buttons belong to the frame; the list passed in merely notes them, and may be null.
void TCustomBrowFrame::AddAction(TBasicAction *action, TObjectList *items)
{
    auto *contained = dynamic_cast<TContainedAction *>(action);
    if (!contained)
        return;
    const TActionPlacement plan
        = PlanActionPlacement(contained->Category(), action->Tag(), MainToolMenu != nullptr);
    if (!plan.Placed)
        return;
    // Marks the action as placed, after the plan has used the old tag.
    action->SetTag(reinterpret_cast<std::intptr_t>(action));
    const auto keep = [items](TComponent *made) {
        // A list that owns what it holds would free these a second time after the frame.
        if (items && !items->OwnsObjects())
            items->Add(made);
    };
    if (plan.InMenu) {
        if (TMenuItem *parent = menuPath(plan.MenuPath)) {
            TMenuItem *item = TMenuItem::Create(this);
            item->SetAction(action);
            parent->Add(item);
            keep(item);
        }
    }
    if (plan.OnToolBar && ToolBar) {
        TToolButton *button = TToolButton::Create(this);
        int right = 0;
        // Finds the right edge of the furthest button, so that the new one lands behind it: edges
        // at 23 and 46 give 46, and an empty bar gives 0.
        for (int i = 0; i < ToolBar->ButtonCount(); ++i)
            right = std::max(right, ToolBar->Buttons(i)->Left() + ToolBar->Buttons(i)->Width());
        button->SetLeft(right);
        button->SetParent(ToolBar);
        button->SetAction(action);
        // Assigning the action brings its caption along, so the caption is cleared after that step
        // and not before.
        if (!plan.ShowCaption)
            button->SetCaption(QString());
        keep(button);
        fitToolBar();
    }
}

} // namespace kiv
