/*
 * Shows and changes access rights: a tree of nodes on the left, and on the right the users, the
 * operations for the selected node and the sources of the current operation's setting. Selecting a
 * node turns its path into query parameters and runs the operations again, then the sources, which
 * depend on them. Scrolling the users or clicking an operation's cell leads to the same re-run.
 * Controls are built before the data sets open, and the tree is positioned when the form is shown.
 * Dragging with the right button remembers two nodes that a menu command uses afterwards.
 */
#include "shell/windows/kivaccessf.h"

#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/grids/kivgrid.h"
#include "controls/kivdbnodeobject.h"
#include "controls/kivdbtreeview.h"
#include "data/datasets/kivdbparams.h"
#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "env/databasekind.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/tstrings.h"
#include "platform/core/variant.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tsplitter.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/controls/ttreenodes.h"
#include "platform/ui/trect.h"
#include "shell/frames/kivgridfr.h"
#include "shell/windows/escapeclose.h"
#include "shell/windows/kivaccessrules.h"

#include <utility>
#include <vector>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// Money green.
constexpr TColor kTreeColor = 0xC0DCC0;

// 0 stands for "no type": a null node, a node of another class and one without a node object all
// give it.
int nodeTypeOf(TTreeNode *node)
{
    auto *dbNode = dynamic_cast<TDBTreeNode *>(node);
    return dbNode && dbNode->NodeObject() ? dbNode->NodeObject()->TypeID : 0;
}

// Runs the query again so that parameters just set take effect. A data set that is closed stays
// closed and takes them at its next opening.
void reopen(TDataSet *dataSet)
{
    if (dataSet && dataSet->Active()) {
        dataSet->Close();
        dataSet->Open();
    }
}

// The form owns the frame, while the parent only places it. Alignment and size are left to the
// caller, since they depend on the neighbours.
TGridFrame *makeGridFrame(TComponent *owner, TWinControl *parent, const QString &name,
    const QString &caption, TDataSource *source, bool readOnly)
{
    TGridFrame *frame = TGridFrame::Create(owner);
    frame->SetName(name);
    frame->SetParent(parent);
    frame->SetCaption(caption);
    // The frame's own source too: made, it took the work window's list for both, and its
    // caption counted that list's rows.
    frame->SetDataSource(source);
    frame->SetReadOnly(readOnly);
    return frame;
}

} // namespace

// Publishes members under string names. The string and the member are tied only here, so renaming
// one side alone breaks whatever looks it up by the old name.
void TAccessForm::describe(ClassBuilder<TAccessForm> &c)
{
    c.field(u"TreeDragDropMenu"_s, &TAccessForm::TreeDragDropMenu);
    c.field(u"TreeCancelMI"_s, &TAccessForm::TreeCancelMI);
    c.field(u"TreeMoveMI"_s, &TAccessForm::TreeMoveMI);
    c.field(u"TreeLinkMI"_s, &TAccessForm::TreeLinkMI);
    c.field(u"TreeDivMI"_s, &TAccessForm::TreeDivMI);
    c.field(u"TreeReCreateMI"_s, &TAccessForm::TreeReCreateMI);
    c.field(u"RootDS"_s, &TAccessForm::RootDS);
    c.field(u"PathDS"_s, &TAccessForm::PathDS);
    c.field(u"NodesDS"_s, &TAccessForm::NodesDS);
    c.field(u"UserDS"_s, &TAccessForm::UserDS);
    c.field(u"OperDS"_s, &TAccessForm::OperDS);
    c.field(u"OneOperDS"_s, &TAccessForm::OneOperDS);
    c.prop(u"RootQ"_s, &TAccessForm::RootQ);
    c.prop(u"PathQ"_s, &TAccessForm::PathQ);
    c.prop(u"NodesQ"_s, &TAccessForm::NodesQ);
    c.prop(u"UserTable"_s, &TAccessForm::UserTable);
    c.prop(u"OperTable"_s, &TAccessForm::OperTable);
    c.prop(u"OneOperTable"_s, &TAccessForm::OneOperTable);
    // Some of these handlers are also attached in code below; others, such as TreeReCreateMIClick
    // and OperTableClientAfterScroll, are offered for binding by name.
    c.method<&TAccessForm::DBTreeViewAfterChange>(u"DBTreeViewAfterChange"_s);
    c.method<&TAccessForm::UserTableADOAfterScroll>(u"UserTableADOAfterScroll"_s);
    c.method<&TAccessForm::OperTableADOAfterScroll>(u"OperTableADOAfterScroll"_s);
    c.method<&TAccessForm::OperTableClientAfterScroll>(u"OperTableClientAfterScroll"_s);
    c.method<&TAccessForm::GridFrameTypeAccessDBGridCellClick>(
        u"GridFrameTypeAccessDBGridCellClick"_s);
    c.method<&TAccessForm::DBTreeViewMouseMove>(u"DBTreeViewMouseMove"_s);
    c.method<&TAccessForm::DBTreeViewDragOver>(u"DBTreeViewDragOver"_s);
    c.method<&TAccessForm::DBTreeViewDragDrop>(u"DBTreeViewDragDrop"_s);
    c.method<&TAccessForm::DBTreeViewEndDrag>(u"DBTreeViewEndDrag"_s);
    c.method<&TAccessForm::TreeLinkMIClick>(u"TreeLinkMIClick"_s);
    c.method<&TAccessForm::TreeReCreateMIClick>(u"TreeReCreateMIClick"_s);
    c.method<&TAccessForm::NoActionClick>(u"NoActionClick"_s);
}

void TAccessForm::Init()
{
    inherited::Init();
    // The controls come first: opening the data sets fires scroll handlers that work on the check
    // box. In the designer no data set is made, so no query runs there.
    buildControls();
    if (!ComponentState().contains(csDesigning))
        makeDataSets();
}

void TAccessForm::buildControls()
{
    DBTreeView = TDBTreeView::Create(this);
    DBTreeView->SetName(u"DBTreeView"_s);
    DBTreeView->SetParent(this);
    DBTreeView->SetAlign(alLeft);
    DBTreeView->SetWidth(280);
    DBTreeView->SetColor(kTreeColor);
    DBTreeView->SetReadOnly(true);
    DBTreeView->SetRightClickSelect(true);
    DBTreeView->SetFieldNames(u"NAME;;IMAGEINDEX;SELECTEDINDEX;STATEINDEX;COUNT;ID;PARENTID"_s);
    DBTreeView->SetFieldTextStyle(u"TEXTSTYLE"_s);
    DBTreeView->SetFieldTypeID(u"TYPEID"_s);
    DBTreeView->SetDataSetIds(u"ID"_s);
    // The tree gets root, node and path sources but no DataSource of its own; TreeLinkMIClick
    // depends on that difference.
    DBTreeView->SetRootSource(RootDS);
    DBTreeView->SetNodeDataSource(NodesDS);
    DBTreeView->SetDataSetSource(PathDS);
    DBTreeView->OnAfterChange
        = TDBTreeAfterChange(MakeMethod<&TAccessForm::DBTreeViewAfterChange>(this));
    DBTreeView->OnMouseMove = TMouseMoveEvent(MakeMethod<&TAccessForm::DBTreeViewMouseMove>(this));
    DBTreeView->OnDragOver = TDragOverEvent(MakeMethod<&TAccessForm::DBTreeViewDragOver>(this));
    DBTreeView->OnDragDrop = TDragDropEvent(MakeMethod<&TAccessForm::DBTreeViewDragDrop>(this));
    DBTreeView->OnEndDrag = TEndDragEvent(MakeMethod<&TAccessForm::DBTreeViewEndDrag>(this));

    Splitter1 = TSplitter::Create(this);
    Splitter1->SetName(u"Splitter1"_s);
    Splitter1->SetParent(this);
    // Among controls aligned to the left, the smaller Left comes first: with the tree 280 wide the
    // splitter starts at 281 and so lands to the right of it.
    Splitter1->SetLeft(DBTreeView->Width() + 1);
    Splitter1->SetAlign(alLeft);

    RightPanel = TPanel::Create(this);
    RightPanel->SetName(u"RightPanel"_s);
    RightPanel->SetParent(this);
    RightPanel->SetAlign(alClient);
    RightPanel->SetBevelOuter(bvNone);
    RightPanel->SetCaption(QString());

    GridFrameUsers
        = makeGridFrame(this, RightPanel, u"GridFrameUsers"_s, u"Пользователи"_s, UserDS, true);
    GridFrameUsers->SetAlign(alTop);
    GridFrameUsers->SetHeight(150);
    GridFrameAccessUsers = makeGridFrame(
        this, RightPanel, u"GridFrameAccessUsers"_s, u"Права установлены для"_s, OneOperDS, true);
    // Of two controls aligned to the bottom, the one with the larger Top lies lower: 400 here
    // against 360 for ChildPanel keeps this list at the very bottom, with the check box panel
    // between it and the operations.
    GridFrameAccessUsers->SetTop(400);
    GridFrameAccessUsers->SetAlign(alBottom);
    GridFrameAccessUsers->SetHeight(130);

    ChildPanel = TPanel::Create(this);
    ChildPanel->SetName(u"ChildPanel"_s);
    ChildPanel->SetParent(RightPanel);
    ChildPanel->SetTop(360);
    ChildPanel->SetAlign(alBottom);
    ChildPanel->SetHeight(26);
    ChildPanel->SetBevelOuter(bvNone);
    ChildPanel->SetCaption(QString());
    ChildCheckBox = TCheckBox::Create(this);
    ChildCheckBox->SetName(u"ChildCheckBox"_s);
    ChildCheckBox->SetParent(ChildPanel);
    ChildCheckBox->SetBounds(8, 4, 260, 18);
    ChildCheckBox->SetCaption(u"- распространить на потомков"_s);

    GridFrameTypeAccess
        = makeGridFrame(this, RightPanel, u"GridFrameTypeAccess"_s, u"Операции"_s, OperDS, true);
    GridFrameTypeAccess->SetAlign(alClient);
    if (TKIVDBGrid *grid = GridFrameTypeAccess->DBGrid) {
        grid->OnCellClick = TKIVGridClickEvent(
            MakeMethod<&TAccessForm::GridFrameTypeAccessDBGridCellClick>(this));
        // A click toggles the flag: an editor opened by that click would take the release and
        // the click would never reach the handler.
        TKIVDBGridOptions options = grid->Options();
        options.exclude(dgEditing);
        grid->SetOptions(options);
    }
    // Made after the lists aligned to the bottom, the operations would come last for Tab: the
    // tab order follows the places, top to bottom.
    GridFrameTypeAccess->SetTabOrder(GridFrameUsers->TabOrder() + 1);
    // With the users at 0 the operations get 1 and this panel 2, which leaves the sources list
    // behind them.
    ChildPanel->SetTabOrder(GridFrameTypeAccess->TabOrder() + 1);
}

void TAccessForm::makeDataSets()
{
    // Answers null when the source is missing or no data set could be made; the opening code below
    // skips such a data set.
    const auto make = [](TDataSource *source, const QString &name, const QString &list,
                          const QString &params, const QString &keys, TDataSource *master) {
        TDataSet *dataSet
            = source ? CreateProcListFor(source, name, list, params, keys, master) : nullptr;
        if (dataSet)
            dataSet->SetTag(-1);
        return dataSet;
    };
    m_nodesQ = make(NodesDS, u"NodesQ"_s, u"дерево_потомки_дост"_s, u":Ident"_s, {}, nullptr);
    m_pathQ = make(PathDS, u"PathQ"_s, u"дерево_путь"_s, u":Root, :Ident"_s, {}, nullptr);
    m_rootQ = make(RootDS, u"RootQ"_s, u"дерево_корни_доступ"_s, u":Root"_s, {}, nullptr);
    m_userTable = make(UserDS, u"UserTable"_s, u"доступ_пользователи"_s, u":ID, :FILTER, :ORDER"_s,
        u"UID"_s, nullptr);
    // The users' source is the master here, and the operations' source is the master of the next
    // data set: users, operations and sources form a chain.
    m_operTable = make(OperDS, u"OperTable"_s, u"доступ_операции_н"_s,
        u":TRID, :UID, :FORMID, :FILTER"_s, u"TYPEID"_s, UserDS);
    m_oneOperTable = make(OneOperDS, u"OneOperTable"_s, u"доступ_операция_н"_s,
        u":PARENTID, :TYPEID, :FORMID, :FILTER, :ORDER"_s, u"PARENTID;TYPEID;SENDER"_s, OperDS);
    // Attached before the opening, so the first row already reaches the handlers. When the users
    // open, the operations are still closed: the handler can then only set a parameter, and reopen
    // and rerunSources leave everything shut.
    if (m_userTable)
        m_userTable->AfterScroll
            = TDataSetNotifyEvent(MakeMethod<&TAccessForm::UserTableADOAfterScroll>(this));
    if (m_operTable)
        m_operTable->AfterScroll
            = TDataSetNotifyEvent(MakeMethod<&TAccessForm::OperTableADOAfterScroll>(this));
    // The order matters for the last two: the users open before the operations that depend on
    // their current row.
    for (TDataSet *dataSet : {m_rootQ, m_pathQ, m_nodesQ, m_userTable, m_operTable})
        if (dataSet)
            dataSet->Open();
    // The sources open last, once their master, the operations, has been opened.
    if (m_oneOperTable) {
        SetMasterSource(m_oneOperTable, OperDS, MasterFields::Keep);
        m_oneOperTable->Open();
    }
}

void TAccessForm::FormShow(TObject *sender)
{
    inherited::FormShow(sender);
    if (DBTreeView)
        DBTreeView->GotoNodeId(Variant(-1));
}

bool TAccessForm::DialogKey(TWinControl *control, Word key, TShiftState shift)
{
    // The base form's dialog keys go first; Escape closes the window only if they did not use the
    // key.
    return TBaseForm::DialogKey(control, key, shift) || CloseOnEscape(this, key, shift);
}

void TAccessForm::DBTreeViewAfterChange(TDBTreeView *, const Variant &key)
{
    // An edit still pending in the sources is written before their parameters change, because
    // closing the data set would drop it. This happens even when the new key is blank.
    if (m_oneOperTable && m_oneOperTable->State() == dsEdit)
        m_oneOperTable->Post();
    if (!DBTreeView || VarIsBlank(key))
        return;
    TTreeNode *selected = DBTreeView->Selected();
    // Key and type of each node from the selected one up to its root. Node 12 under 7 under 3
    // gives the keys 12, 7, 3, so front() is the selected node.
    std::vector<std::pair<int, int>> path;
    for (TTreeNode *node = selected; node; node = node->Parent())
        path.emplace_back(TreeNodeKey(node).toInt(), nodeTypeOf(node));
    // Without a selected node the key passed in stands alone, with type 0.
    if (path.empty())
        path.emplace_back(key.toInt(), 0);
    const AccessNodeTarget target = AccessTargetOf(path);
    // The tick belonged to the previous node's operation. If the operations run again and have a
    // row, OperTableADOAfterScroll sets it anew from that row.
    if (ChildCheckBox)
        ChildCheckBox->SetChecked(false);
    if (ChildPanel)
        ChildPanel->SetVisible(!target.panelHidden);
    if (m_operTable) {
        SetParamValue(m_operTable, u"TRID"_s, target.trid, ftInteger);
        SetParamValue(m_operTable, u"FORMID"_s, target.formId, ftInteger);
    }
    if (m_oneOperTable) {
        SetParamValue(m_oneOperTable, u"FORMID"_s, target.formId, ftInteger);
        // PARENTID is the selected node's own key, while TRID above is the one AccessTargetOf
        // worked out from the whole path.
        SetParamValue(m_oneOperTable, u"PARENTID"_s, path.front().first, ftInteger);
    }
    // The operations run first, as rerunSources does nothing while they are closed and reads the
    // sources for their current row.
    reopen(m_operTable);
    rerunSources();
}

void TAccessForm::rerunSources()
{
    // The sources close with their master's re-run; they follow the operations while those are
    // open.
    if (!m_oneOperTable || !m_operTable || !m_operTable->Active())
        return;
    // Opened without asking whether it was active, unlike in reopen: the master's re-run may have
    // closed it just before.
    m_oneOperTable->Close();
    m_oneOperTable->Open();
}

void TAccessForm::UserTableADOAfterScroll(TDataSet *dataSet)
{
    // Only on Oracle is the user passed by hand, from the field UIDT. Elsewhere the handler leaves
    // the operations to their master source, UserDS.
    if (!IsOracle() || !dataSet || !m_operTable)
        return;
    TField *field = dataSet->FindField(u"UIDT"_s);
    // A row set without a UIDT field sends Null, so the previous user's value does not stay in the
    // parameter.
    SetParamValue(m_operTable, u"UID"_s, field ? field->AsVariant() : Null(), ftInteger);
    reopen(m_operTable);
    rerunSources();
}

void TAccessForm::OperTableADOAfterScroll(TDataSet *dataSet)
{
    if (!ChildCheckBox || !dataSet)
        return;
    TField *child = dataSet->FindField(u"CHILD"_s);
    TField *type = dataSet->FindField(u"TYPEID"_s);
    // The check box mirrors the current row: a missing or null CHILD unticks it, and a missing or
    // null TYPEID hides it, as does an operation that does not pass to descendants.
    ChildCheckBox->SetChecked(child && !child->IsNull() && child->AsBoolean());
    ChildCheckBox->SetVisible(type && !type->IsNull() && IsDescendantOperation(type->AsInteger()));
}

// Does the work of OperTableADOAfterScroll and then runs the sources again for the new row.
void TAccessForm::OperTableClientAfterScroll(TDataSet *dataSet)
{
    OperTableADOAfterScroll(dataSet);
    rerunSources();
}

void TAccessForm::GridFrameTypeAccessDBGridCellClick(TGridVector *column)
{
    // Only a data-bound column has the field name that tells which flag was clicked; others are
    // ignored.
    auto *vector = dynamic_cast<TKIVDBVector *>(column);
    if (!vector)
        return;
    // Read before the toggle: a scroll during it would reset the box from the row and lose the
    // user's choice.
    const bool child = ChildCheckBox && ChildCheckBox->Checked();
    // The sources of the setting change with it.
    if (ToggleAccessRow(m_operTable, vector->FieldName(), true, child))
        rerunSources();
}

void TAccessForm::DBTreeViewMouseMove(TObject *, TShiftState shift, int x, int y)
{
    // The drag starts with the right button held, which leaves the left one for selecting. While a
    // drag is running, further moves must not start another.
    if (!shift.contains(ssRight) || !DBTreeView || DBTreeView->Dragging())
        return;
    m_dragNode = DBTreeView->GetNodeAt(x, y);
    if (!m_dragNode)
        return;
    m_dragging = true;
    // True starts the drag at once, without waiting for the mouse to travel a minimum distance.
    DBTreeView->BeginDrag(true);
}

void TAccessForm::DBTreeViewDragOver(
    TObject *, TObject *source, int x, int y, TDragState, bool &accept)
{
    accept = false;
    if (!DBTreeView || source != DBTreeView)
        return;
    TTreeNode *target = DBTreeView->GetNodeAt(x, y);
    // Accepted only over a node, and not over the dragged one itself. The highlight follows the
    // same answer, so it disappears where a drop would be refused.
    accept = target && m_dragNode && target != m_dragNode;
    DBTreeView->SetDropTarget(accept ? target : nullptr);
}

void TAccessForm::DBTreeViewDragDrop(TObject *sender, TObject *source, int x, int y)
{
    bool accept = false;
    // The rules of DBTreeViewDragOver are applied once more at the final point, so dropping and
    // hovering cannot disagree.
    DBTreeViewDragOver(sender, source, x, y, dsDragMove, accept);
    m_dragging = false;
    if (!accept)
        return;
    m_dropNode = DBTreeView->GetNodeAt(x, y);
    // Nothing is changed by the drop itself. The two nodes and this mark wait for the command
    // chosen from the menu.
    m_dropped = true;
    if (TreeDragDropMenu) {
        const TPoint at = DBTreeView->ClientToScreen(TPoint {x, y});
        TreeDragDropMenu->Popup(at.X, at.Y);
    }
}

void TAccessForm::DBTreeViewEndDrag(TObject *, TObject *, int, int)
{
    // The remembered nodes are kept, because the menu command that needs them can come after the
    // drag has ended.
    m_dragging = false;
    if (DBTreeView)
        DBTreeView->SetDropTarget(nullptr);
}

void TAccessForm::TreeLinkMIClick(TObject *)
{
    if (!m_dropped || !m_dragNode || !m_dropNode || !DBTreeView)
        return;
    // Cleared before anything else can return, so one drop serves at most one command.
    m_dropped = false;
    // This window's tree has root, node and path sources only: without a data source of its own
    // there is no list to add the link to.
    TDataSet *dataSet = DataSetOf(DBTreeView->DataSource());
    if (!dataSet)
        return;
    const Variant dragKey = DBTreeNodeKey(m_dragNode);
    const Variant dropKey = DBTreeNodeKey(m_dropNode);
    {
        // The guard lasts to the end of this block, so it is released before the tree is refreshed
        // below.
        const IInterfacePtr controls = DisableControlsGuard(dataSet, true);
        dataSet->Append();
        // Dropping node 12 on node 7 appends a row with BASEID 12 and PARENTID 7; node 7 is then
        // refreshed to show it.
        dataSet->FieldByName(u"BASEID"_s)->SetAsVariant(dragKey);
        dataSet->FieldByName(u"PARENTID"_s)->SetAsVariant(dropKey);
        dataSet->Post();
    }
    DBTreeView->RefreshNode(dropKey, true);
}

void TAccessForm::TreeReCreateMIClick(TObject *)
{
    if (!DBTreeView)
        return;
    // The tree's nodes are made anew: a remembered drag is gone with them.
    m_dragNode = m_dropNode = nullptr;
    m_dropped = false;
    // The selected node's own key: a form element is not on the path list.
    const Variant selected
        = DBTreeView->Selected() ? TreeNodeKey(DBTreeView->Selected()) : Variant();
    // Holds copies of the key values; the objects they are collected in are freed at the end of
    // the inner block, before the tree is cleared.
    std::vector<Variant> expanded;
    {
        std::vector<OwnedPtr<TVarObject>> keys;
        // Walks the top-level nodes only; CollectExpandedKeys gathers the keys for each of them.
        for (TTreeNode *node = DBTreeView->Items()->GetFirstNode(); node;
             node = node->GetNextSibling())
            DBTreeView->CollectExpandedKeys(node, keys);
        for (const OwnedPtr<TVarObject> &key : keys)
            expanded.push_back(key->Value);
    }
    // Hidden while it is emptied and refilled, and shown again at the end. An early return added
    // in between would leave the tree invisible.
    DBTreeView->SetVisible(false);
    DBTreeView->Items()->Clear();
    DBTreeView->GotoNodeId(Variant(-1));
    if (TTreeNode *root = DBTreeView->Items()->GetFirstNode())
        root->Expand(false);
    // Parents come before their children, so a remembered node is loaded once its parent is
    // expanded again; form elements are not on the path list and are found that way only.
    const auto find = [this](const Variant &key) {
        // A node already loaded is taken directly. Otherwise GotoNodeId loads it, but only if its
        // key still exists; a key that is gone gives null and the callers skip it.
        TTreeNode *node = DBTreeView->FindNodeByKey(key);
        if (!node && DBTreeView->NodeIdExists(key)) {
            DBTreeView->GotoNodeId(key);
            node = DBTreeView->FindNodeByKey(key);
        }
        return node;
    };
    for (const Variant &key : expanded)
        if (TTreeNode *node = find(key))
            node->Expand(false);
    // Comes after the expanding, since find may have moved to other nodes on the way. With nothing
    // selected before, the key is blank and no selection is set.
    if (TTreeNode *node = VarIsBlank(selected) ? nullptr : find(selected))
        DBTreeView->SetSelected(node);
    DBTreeView->SetVisible(true);
}

// A menu item bound to this name closes the menu and leaves the data as it is.
void TAccessForm::NoActionClick(TObject *) { }

} // namespace kiv
