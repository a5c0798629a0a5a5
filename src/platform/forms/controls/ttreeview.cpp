/*
 * Puts a control with its own nodes, selection and expansion state on top of a QTreeWidget that
 * may come later or go earlier than the nodes. What the user does arrives through the selection
 * model and the itemExpanded and itemCollapsed signals; what code does starts in selectNode and
 * setNodeExpanded, and both ways ask the same virtual questions before a change is accepted. While
 * m_internal is above zero, a change in the widget counts as the control's own and nobody is
 * asked. WidgetCreated fills a new widget from the nodes, and SaveWidgetState takes the items out
 * again before the widget goes.
 */
#include "platform/forms/controls/ttreeview.h"

#include "platform/forms/controls/sharedproxystyle.h"
#include "platform/forms/graphics/imagelistref.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/ui/exceptionboundary.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QTreeWidget>

namespace kiv {

namespace ttreeview {

class TreeSelection;

// The highlight of a selected node lies behind its text only: the indent, the expander and the
// image keep the tree's background (a dark image vanished on the style's highlight).
class TextSelectionStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ItemView_ShowDecorationSelected)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The tree widget, with the model-index lookups Qt keeps protected, and the control it serves
// (nil once the control let it go).
class TreeWidget : public QTreeWidget
{
public:
    TreeWidget(TCustomTreeView *owner, QWidget *parent)
        : QTreeWidget(parent)
        , control(owner)
    { }
    using QTreeWidget::indexFromItem;
    using QTreeWidget::itemFromIndex;

    ~TreeWidget() override;

    TCustomTreeView *control;
    // The same object as selectionModel(), kept with its own type so that its control pointer can
    // be cleared. Null until WidgetCreated sets it.
    TreeSelection *selection = nullptr;
    // Qt makes the first item current when the view takes the focus; the tree selects nothing
    // by itself.
    bool takingFocus = false;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        // TreeSelection::setCurrentIndex reads this during the base call and drops the request Qt
        // makes there.
        takingFocus = true;
        QTreeWidget::focusInEvent(event);
        takingFocus = false;
    }
    // A right press selects nothing by itself: the control selects when it is set to
    // (RightClickSelect); its pop-up menu and a right-button drag name their node otherwise.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::RightButton) {
            // The base handler would make the node under the pointer current, so it is left out;
            // accepting the event keeps Qt from handing it on to the parent widget.
            event->accept();
            return;
        }
        QTreeWidget::mousePressEvent(event);
    }
};

// The user's change of the current node asks the control first; a refused node never becomes
// current, and the selection is always the current node alone.
class TreeSelection : public QItemSelectionModel
{
public:
    // Copies the control pointer of the tree, which therefore has to be set already. From then on
    // there are two copies, and both have to be cleared when the control lets go.
    explicit TreeSelection(TreeWidget *tree)
        : QItemSelectionModel(tree->model(), tree)
        , control(tree->control)
        , m_tree(tree)
    {
        // The widget follows the selection of the model it made itself; its items' flags
        // follow this one through here.
        QObject::connect(this, &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                if (!control)
                    return;
                // With m_syncing set, a selection call made while the items' flags change goes
                // straight to the base class, so updating a flag starts no new question.
                m_syncing = true;
                for (const QModelIndex &index : deselected.indexes()) {
                    if (QTreeWidgetItem *item = m_tree->itemFromIndex(index))
                        item->setSelected(false);
                }
                for (const QModelIndex &index : selected.indexes()) {
                    if (QTreeWidgetItem *item = m_tree->itemFromIndex(index))
                        item->setSelected(true);
                }
                m_syncing = false;
            });
    }

    // The one place where a user's choice moves the selection. With A selected and B clicked, B is
    // asked about while Selected() still gives A; then the index moves, and selectionApplied
    // stores B and reports the change. A refusal returns before anything has moved.
    void setCurrentIndex(
        const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        if (!control || control->internalChange() || m_syncing) {
            QItemSelectionModel::setCurrentIndex(index, command);
            return;
        }
        if (m_tree->takingFocus)
            return;
        // An index without a node leaves the selection as it is, and choosing the selected node
        // again asks nothing and reports nothing.
        TTreeNode *node = control->nodeOfIndex(index);
        if (!node || node == control->Selected())
            return;
        // Starts false, so a question that ends in an exception does not count as consent.
        bool allowed = false;
        guardEntryPoint([&] { allowed = control->userChanging(node); });
        if (!allowed)
            return;
        // The current index moves without touching the selection, which the next call sets through
        // the base class by name: this class's own select would drop it, since no internal change
        // is under way.
        QItemSelectionModel::setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        QItemSelectionModel::select(QItemSelection(index, index),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        guardEntryPoint([&] { control->selectionApplied(node); });
    }
    using QItemSelectionModel::select;
    // Drops what the view requests by itself, for instance while handling a mouse press. Otherwise
    // a node refused in setCurrentIndex could still be shown as selected.
    void select(
        const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        if (!control || control->internalChange() || m_syncing)
            QItemSelectionModel::select(selection, command);
    }

    // Nil once the control let the widget go.
    TCustomTreeView *control;

private:
    TreeWidget *m_tree;
    bool m_syncing = false;
};

// The selection model is a QObject child of the tree and is destroyed after this body has run, so
// it must lose its way to the control here.
TreeWidget::~TreeWidget()
{
    control = nullptr;
    if (selection)
        selection->control = nullptr;
}

} // namespace ttreeview

// The defaults given here equal the initial values of the fields in the class, such as 19 for
// m_indent and true for m_hideSelection. Keep the two in step.
void TCustomTreeView::describe(ClassBuilder<TCustomTreeView> &c)
{
    c.prop(QStringLiteral("AutoExpand"), &TCustomTreeView::AutoExpand,
         &TCustomTreeView::SetAutoExpand)
        .defaultValue(false);
    c.prop(QStringLiteral("HideSelection"), &TCustomTreeView::HideSelection,
         &TCustomTreeView::SetHideSelection)
        .defaultValue(true);
    c.prop(QStringLiteral("Images"), &TCustomTreeView::Images, &TCustomTreeView::SetImages);
    c.prop(QStringLiteral("Indent"), &TCustomTreeView::Indent, &TCustomTreeView::SetIndent)
        .defaultValue(19);
    c.prop(QStringLiteral("Items"), &TCustomTreeView::Items, &TCustomTreeView::SetItems);
    c.prop(QStringLiteral("ReadOnly"), &TCustomTreeView::ReadOnly, &TCustomTreeView::SetReadOnly)
        .defaultValue(false);
    c.prop(QStringLiteral("RightClickSelect"), &TCustomTreeView::RightClickSelect,
         &TCustomTreeView::SetRightClickSelect)
        .defaultValue(false);
    c.prop(QStringLiteral("ShowButtons"), &TCustomTreeView::ShowButtons,
         &TCustomTreeView::SetShowButtons)
        .defaultValue(true);
    c.prop(QStringLiteral("ShowLines"), &TCustomTreeView::ShowLines, &TCustomTreeView::SetShowLines)
        .defaultValue(true);
    c.prop(QStringLiteral("ShowRoot"), &TCustomTreeView::ShowRoot, &TCustomTreeView::SetShowRoot)
        .defaultValue(true);
    c.prop(QStringLiteral("StateImages"), &TCustomTreeView::StateImages,
        &TCustomTreeView::SetStateImages);
    c.prop(QStringLiteral("OnChange"), &TCustomTreeView::OnChange);
    c.prop(QStringLiteral("OnChanging"), &TCustomTreeView::OnChanging);
    c.prop(QStringLiteral("OnCollapsed"), &TCustomTreeView::OnCollapsed);
    c.prop(QStringLiteral("OnCollapsing"), &TCustomTreeView::OnCollapsing);
    c.prop(QStringLiteral("OnCustomDrawItem"), &TCustomTreeView::OnCustomDrawItem);
    c.prop(QStringLiteral("OnDeletion"), &TCustomTreeView::OnDeletion);
    c.prop(QStringLiteral("OnExpanded"), &TCustomTreeView::OnExpanded);
    c.prop(QStringLiteral("OnExpanding"), &TCustomTreeView::OnExpanding);
}

TCustomTreeView::TCustomTreeView(TComponent *owner)
    : TWinControl(owner)
    , m_items(TTreeNodes::Create(this))
    , m_canvas(std::make_unique<TCanvas>())
{
    initColor(clWindow, false);
    m_defaultTabStop = true;
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
}

TCustomTreeView::~TCustomTreeView() = default;

// Null while there is no widget, which callers have to test. Several methods cast the result on to
// TreeWidget, so a descendant that overrides CreateWidget must still return one.
QTreeWidget *TCustomTreeView::treeWidget() const
{
    return static_cast<QTreeWidget *>(widget());
}

TTreeNode *TCustomTreeView::nodeOf(const QTreeWidgetItem *item)
{
    // The type number is what makes the cast below valid: an item of another kind gives nil
    // instead of being read as a node's item.
    if (!item || item->type() != TTreeNodeItem::kType)
        return nullptr;
    return static_cast<const TTreeNodeItem *>(item)->node;
}

TTreeNode *TCustomTreeView::nodeOfIndex(const QModelIndex &index) const
{
    auto *tree = static_cast<ttreeview::TreeWidget *>(treeWidget());
    return tree && index.isValid() ? nodeOf(tree->itemFromIndex(index)) : nullptr;
}

// Gives an invalid index for nil, without a widget, and for a node whose item is not in this
// widget. selectNode takes an invalid index as a request to clear the selection.
QModelIndex TCustomTreeView::indexOf(const TTreeNode *node) const
{
    auto *tree = static_cast<ttreeview::TreeWidget *>(treeWidget());
    if (!tree || !node || node->item()->treeWidget() != tree)
        return {};
    return tree->indexFromItem(node->item());
}

TTreeNode *TCustomTreeView::CreateNode()
{
    return TTreeNode::Create(m_items.get());
}

void TCustomTreeView::SetItems(TTreeNodes *items)
{
    m_items->Assign(items);
}

// Selection

bool TCustomTreeView::CanChange(TTreeNode *node)
{
    // Permission stands unless a handler takes it away. The node can be nil here, because
    // SetSelected(nullptr) asks too.
    bool allow = true;
    OnChanging(this, node, allow);
    return allow;
}

void TCustomTreeView::Change(TTreeNode *node)
{
    OnChange(this, node);
}

bool TCustomTreeView::userChanging(TTreeNode *node)
{
    return CanChange(node);
}

// Last step of a change that was asked for, by the user or by code. m_selected changes first, so
// the icons, the automatic expansion and the OnChange handler all find the new node selected.
void TCustomTreeView::selectionApplied(TTreeNode *node)
{
    TTreeNode *old = m_selected;
    m_selected = node;
    if (m_images) {
        if (old)
            old->applyIcon();
        if (node)
            node->applyIcon();
    }
    // Comes before Change, so an OnChange handler runs after the node has had its chance to load
    // children and expand.
    if (m_autoExpand && node)
        node->Expand(false);
    Change(node);
}

void TCustomTreeView::SetSelected(TTreeNode *node)
{
    selectNode(node, true);
}

// With ask false the change is silent: no question, no icons, no automatic expansion, no OnChange.
// It works without a widget too; then only m_selected changes, and WidgetCreated shows it later.
void TCustomTreeView::selectNode(TTreeNode *node, bool ask)
{
    if (node == m_selected)
        return;
    if (ask && !CanChange(node))
        return;
    if (QTreeWidget *tree = treeWidget()) {
        // Lets the calls below through TreeSelection, which would otherwise treat them as the
        // user's and ask a second time.
        ++m_internal;
        try {
            const QModelIndex index = indexOf(node);
            if (index.isValid())
                tree->selectionModel()->setCurrentIndex(
                    index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            else
                tree->selectionModel()->clear();
        } catch (...) {
            // The count has to come down on this way out as well. Left above zero, it would let
            // later user changes through unasked and keep m_selected from following them.
            --m_internal;
            throw;
        }
        --m_internal;
    }
    if (ask)
        selectionApplied(node);
    else
        m_selected = node;
}

// Drops the selection wherever it lies, since the node passed in is not looked at. Neither
// OnChanging nor OnChange is called.
void TCustomTreeView::forgetSubtree(TTreeNode *)
{
    m_selected = nullptr;
    if (QTreeWidget *tree = treeWidget()) {
        ++m_internal;
        tree->selectionModel()->clear();
        --m_internal;
    }
}

TTreeNode *TCustomTreeView::TopItem() const
{
    if (QTreeWidget *tree = treeWidget()) {
        // Pending work of the nodes list is done before the widget is asked for a position, here
        // and in GetNodeAt.
        m_items->flushPending();
        return nodeOf(tree->itemAt(1, 1));
    }
    return m_items->GetFirstNode();
}

// Acts on the present widget only: without one, or for a node that is not in it, nothing happens
// and nothing is kept for later.
void TCustomTreeView::SetTopItem(TTreeNode *node)
{
    QTreeWidget *tree = treeWidget();
    if (tree && node && node->item()->treeWidget() == tree)
        tree->scrollToItem(node->item(), QAbstractItemView::PositionAtTop);
}

TTreeNode *TCustomTreeView::GetNodeAt(int x, int y) const
{
    QTreeWidget *tree = treeWidget();
    if (!tree)
        return nullptr;
    // The point is relative to the whole widget, while itemAt expects viewport coordinates. With a
    // viewport that starts at (2, 2), the point (10, 10) becomes (8, 8), and (1, 1) lies on the
    // frame and gives nil.
    const QPoint point = tree->viewport()->mapFrom(tree, QPoint(x, y));
    if (!tree->viewport()->rect().contains(point))
        return nullptr;
    m_items->flushPending();
    return nodeOf(tree->itemAt(point));
}

void TCustomTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbRight && m_rightClickSelect) {
        // The position comes in viewport coordinates and GetNodeAt takes widget coordinates. With
        // a viewport at (2, 2), (8, 8) is passed on as (10, 10), which GetNodeAt turns back into
        // (8, 8).
        const QPoint point = treeWidget()
            ? treeWidget()->viewport()->mapTo(treeWidget(), QPoint(x, y))
            : QPoint(x, y);
        // Selecting comes before the inherited handling, which thus finds the new node selected. A
        // press on empty space keeps the old selection, and OnChanging can still refuse.
        if (TTreeNode *node = GetNodeAt(point.x(), point.y()))
            SetSelected(node);
    }
    TWinControl::MouseDown(button, shift, x, y);
}

// Expansion

bool TCustomTreeView::CanExpand(TTreeNode *node)
{
    bool allow = true;
    OnExpanding(this, node, allow);
    return allow;
}

void TCustomTreeView::Expand(TTreeNode *node)
{
    OnExpanded(this, node);
}

bool TCustomTreeView::CanCollapse(TTreeNode *node)
{
    bool allow = true;
    OnCollapsing(this, node, allow);
    return allow;
}

void TCustomTreeView::Collapse(TTreeNode *node)
{
    OnCollapsed(this, node);
}

void TCustomTreeView::Delete(TTreeNode *node)
{
    // The drop target is a plain pointer, so it is cleared before the node goes and before the
    // handler runs.
    if (node == m_dropTarget)
        m_dropTarget = nullptr;
    OnDeletion(this, node);
}

// Changes the widget's item only; m_expanded is the caller's business. An item outside a widget is
// skipped, and restoreExpanded catches up once there is one.
void TCustomTreeView::applyItemExpanded(TTreeNode *node, bool expanded)
{
    QTreeWidgetItem *item = node->item();
    if (!item || !item->treeWidget() || item->isExpanded() == expanded)
        return;
    // setExpanded emits its signal before it returns, and the count keeps the two slots below from
    // taking that for a user's action.
    ++m_internal;
    item->setExpanded(expanded);
    --m_internal;
}

// Expansion by code. The question comes before the look at m_children because its handler may fill
// them: a node that gets two children there expands and reports OnExpanded, while one still empty
// loses its button and reports nothing.
void TCustomTreeView::setNodeExpanded(TTreeNode *node, bool expanded)
{
    if (expanded) {
        if (!CanExpand(node))
            return;
        if (node->m_children.empty()) {
            // Nothing was loaded: no expand button any more.
            node->SetHasChildren(false);
            applyItemExpanded(node, false);
            return;
        }
        // Set before the item changes and the event runs, so a handler already sees the node as
        // expanded.
        node->m_expanded = true;
        applyItemExpanded(node, true);
        Expand(node);
    } else {
        if (!CanCollapse(node))
            return;
        node->m_expanded = false;
        applyItemExpanded(node, false);
        Collapse(node);
    }
}

// Qt has expanded the item by now, so this either confirms it by setting m_expanded or collapses
// the item again. It skips the control's own changes and nodes that already count as expanded.
void TCustomTreeView::nodeExpandedByUser(QTreeWidgetItem *item)
{
    TTreeNode *node = nodeOf(item);
    if (m_internal || !node || node->m_expanded)
        return;
    bool allow = false;
    try {
        allow = CanExpand(node);
    } catch (...) {
        // A load that failed leaves the node collapsed with its button, to be tried again.
        applyItemExpanded(node, false);
        // Passed on to the guarded wrapper around the slot, once the item is collapsed again.
        throw;
    }
    // Children are counted after the question, which may have loaded them. A refused node keeps
    // its button and can be tried again; one that was allowed but stayed empty loses it.
    if (!allow || node->m_children.empty()) {
        // Fixed up in the same event: no paint sees the node expanded.
        if (allow)
            node->SetHasChildren(false);
        applyItemExpanded(node, false);
        return;
    }
    node->m_expanded = true;
    Expand(node);
}

void TCustomTreeView::nodeCollapsedByUser(QTreeWidgetItem *item)
{
    TTreeNode *node = nodeOf(item);
    if (m_internal || !node || !node->m_expanded)
        return;
    if (!CanCollapse(node)) {
        // m_expanded is still true here, so expanding the item again brings the widget back in
        // line with the node.
        applyItemExpanded(node, true);
        return;
    }
    node->m_expanded = false;
    Collapse(node);
}

// Goes below collapsed nodes too, so a child left expanded under a collapsed parent shows that way
// when the parent opens. No handler is asked or told.
void TCustomTreeView::restoreExpanded(TTreeNode *node)
{
    if (node->m_expanded)
        applyItemExpanded(node, true);
    for (TTreeNode *child : node->m_children)
        restoreExpanded(child);
}

void TCustomTreeView::FullExpand()
{
    // Counts by index and reads the size on each pass, because expanding runs handlers that may
    // add or remove roots; iterators might not survive that.
    for (size_t i = 0; i < m_items->m_roots.size(); ++i)
        m_items->m_roots[i]->Expand(true);
}

void TCustomTreeView::FullCollapse()
{
    for (size_t i = 0; i < m_items->m_roots.size(); ++i)
        m_items->m_roots[i]->Collapse(true);
}

// Look

void TCustomTreeView::SetImages(TCustomImageList *images)
{
    if (SetImageListRef(this, m_images, images))
        applyIcons();
}

void TCustomTreeView::SetStateImages(TCustomImageList *images)
{
    SetImageListRef(this, m_stateImages, images);
}

void TCustomTreeView::applyIcons()
{
    for (TTreeNode *node = m_items->GetFirstNode(); node; node = node->GetNext())
        node->applyIcon();
}

void TCustomTreeView::Notification(TComponent *component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    // Both references are tested on their own, since one list may serve as Images and StateImages
    // at once. The pointer is cleared before the icons are applied, so they no longer draw on the
    // list that is going.
    if (component == m_images) {
        m_images = nullptr;
        applyIcons();
    }
    if (component == m_stateImages)
        m_stateImages = nullptr;
}

void TCustomTreeView::SetHideSelection(bool hide)
{
    m_hideSelection = hide;
    applyDecoration();
}

void TCustomTreeView::SetShowRoot(bool show)
{
    m_showRoot = show;
    applyDecoration();
}

void TCustomTreeView::SetShowButtons(bool show)
{
    m_showButtons = show;
    applyDecoration();
}

void TCustomTreeView::SetIndent(int indent)
{
    // A negative indent becomes 0: -5 is stored as 0.
    m_indent = std::max(indent, 0);
    applyDecoration();
}

// Brings the look settings to the widget. Without one the setters only store their values, and
// WidgetCreated calls this for the new widget.
void TCustomTreeView::applyDecoration()
{
    QTreeWidget *tree = treeWidget();
    if (!tree)
        return;
    // Top-level nodes get their expander only when both settings are on.
    tree->setRootIsDecorated(m_showRoot && m_showButtons);
    tree->setItemsExpandable(true);
    tree->setIndentation(m_indent);
    QPalette palette = tree->palette();
    const QPalette active = palette;
    // A hidden selection is painted in the background colour while the tree lacks the focus; the
    // node stays selected. Colours are read from the active group and written to the inactive one,
    // so switching back and forth loses nothing.
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
        m_hideSelection ? active.color(QPalette::Active, QPalette::Base)
                        : active.color(QPalette::Active, QPalette::Highlight));
    // The text colour has to change along with the highlight, or text meant for the highlight
    // would stand on the plain background.
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
        m_hideSelection ? active.color(QPalette::Active, QPalette::Text)
                        : active.color(QPalette::Active, QPalette::HighlightedText));
    tree->setPalette(palette);
}

void TCustomTreeView::drawNode(
    QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    TTreeNode *node = nodeOfIndex(index);
    std::function<void(TCustomDrawState, bool &)> handler;
    // Without a node or an assigned event the handler stays empty, and DrawCustomItem receives an
    // empty function.
    if (node && OnCustomDrawItem.isAssigned()) {
        handler = [this, node](TCustomDrawState state, bool &defaultDraw) {
            OnCustomDrawItem(this, node, state, defaultDraw);
        };
    }
    // Where a drag would drop shows as a selected node does.
    QStyleOptionViewItem shown = option;
    // Set on a copy of the option, so the node only looks selected; the selection model is
    // untouched.
    if (node && node == m_dropTarget)
        shown.state |= QStyle::State_Selected;
    DrawCustomItem(this, m_canvas.get(), painter, shown, handler);
}

void TCustomTreeView::SetDropTarget(TTreeNode *node)
{
    if (node == m_dropTarget)
        return;
    m_dropTarget = node;
    // Repaints the whole viewport, because the old target has to lose its highlight and the new
    // one to gain it.
    if (QTreeWidget *tree = treeWidget())
        tree->viewport()->update();
}

// The widget

QWidget *TCustomTreeView::CreateWidget(QWidget *parentWidget)
{
    return new ttreeview::TreeWidget(this, parentWidget);
}

// Order matters: the selection model and delegate come first, then the items, then expansion and
// selection, which need the items in place, and the signals last.
void TCustomTreeView::WidgetCreated()
{
    TWinControl::WidgetCreated();
    auto *tree = static_cast<ttreeview::TreeWidget *>(treeWidget());
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The highlight lies behind the node's text only: the image keeps the tree's background.
    tree->setSelectionBehavior(QAbstractItemView::SelectItems);
    tree->setStyle(SharedProxyStyle<ttreeview::TextSelectionStyle>());
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Built after the tree has its control pointer, which it copies, and installed before any node
    // is selected, so that no choice gets past it.
    tree->selection = new ttreeview::TreeSelection(tree);
    tree->setSelectionModel(tree->selection);
    // The callback holds this control, so SaveWidgetState detaches the delegate before the widget
    // goes.
    m_delegate = new CustomDrawDelegate(
        [this](QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) {
            drawNode(painter, option, index);
        },
        tree);
    tree->setItemDelegate(m_delegate);
    // In a Qt scroll area, mouse and paint events go to the viewport rather than to the widget
    // itself.
    attachWidgetPart(tree->viewport());
    applyDecoration();
    ++m_internal;
    QList<QTreeWidgetItem *> roots;
    roots.reserve(qsizetype(m_items->m_roots.size()));
    for (TTreeNode *root : m_items->m_roots)
        roots.append(root->item());
    tree->addTopLevelItems(roots);
    --m_internal;
    // Only now do the items belong to the widget; applyItemExpanded ignores those that do not.
    for (TTreeNode *root : m_items->m_roots)
        restoreExpanded(root);
    if (m_selected) {
        TTreeNode *selected = m_selected;
        // selectNode returns at once for the node already selected, so the field is emptied first
        // to make it set up the new widget.
        m_selected = nullptr;
        selectNode(selected, false);
    }
    // A widget made while an update of the nodes is open starts with painting off, in line with
    // that update.
    if (m_items->m_updateCount > 0)
        tree->setUpdatesEnabled(false);
    QObject::connect(tree, &QTreeWidget::itemExpanded,
        guarded([this](QTreeWidgetItem *item) { nodeExpandedByUser(item); }));
    QObject::connect(tree, &QTreeWidget::itemCollapsed,
        guarded([this](QTreeWidgetItem *item) { nodeCollapsedByUser(item); }));
}

void TCustomTreeView::SaveWidgetState()
{
    auto *tree = static_cast<ttreeview::TreeWidget *>(treeWidget());
    if (!tree)
        return;
    // Both pointers go first: taking the items out makes Qt move the current index, and that must
    // not reach the control as a user's choice. m_selected and the nodes' m_expanded stay, and
    // WidgetCreated restores the next widget from them.
    tree->control = nullptr;
    tree->selection->control = nullptr;
    m_delegate->detach();
    ++m_internal;
    // The nodes keep their items; the widget goes without them.
    tree->invisibleRootItem()->takeChildren();
    --m_internal;
}

} // namespace kiv
