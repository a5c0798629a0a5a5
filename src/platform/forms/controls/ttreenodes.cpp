/*
 * Keeps the nodes of a tree view as a structure of its own and mirrors it into QTreeWidget items.
 * Public additions pass through insertNode to link, removals through release to unlink, and a move
 * is an unlink followed by a link. These two alone keep sibling indexes, the total count, the
 * version number and the Qt items in step. During an update, items of children appended to one
 * parent are held back, and flushPending must place them before code relies on item positions.
 * Nodes can also be copied from another list or streamed in display order with their levels.
 */
#include "platform/forms/controls/ttreenodes.h"

#include "platform/classes/classesmessages.h"
#include "platform/classes/tfiler.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/forms/controls/ttreeview.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/kernel/formsmessages.h"

#include <QIcon>
#include <QPixmap>
#include <QTreeWidget>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace kiv {

namespace ttreenodes {

[[noreturn]] void raiseIndexError(int index)
{
    throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
}

// Integers are stored as four little-endian bytes whatever the host's byte order, so 1 becomes 01
// 00 00 00; readInt32 is the inverse.
void writeInt32(TStream *stream, qint32 value)
{
    char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    stream->WriteBuffer(bytes, 4);
}

qint32 readInt32(TStream *stream)
{
    char bytes[4];
    stream->ReadBuffer(bytes, 4);
    return qFromLittleEndian<qint32>(bytes);
}

// Counts the node itself too: a node with two childless children gives 3. link and unlink change
// the total count by this much, since a moved node brings its descendants along.
int subtreeSize(const TTreeNode *node)
{
    int size = 1;
    for (int i = 0; i < node->Count(); ++i)
        size += subtreeSize(node->Items(i));
    return size;
}

[[noreturn]] void raiseBadData()
{
    throw EReadError(QString::fromUtf16(formsmsg::kInvalidTreeViewData));
}

// The stored form of one node: its level, flags (1 has children, 2 expanded), images, text.
constexpr qint32 kHasChildrenFlag = 1;
constexpr qint32 kExpandedFlag = 2;

} // namespace ttreenodes

// The node

TTreeNode::TTreeNode(TTreeNodes *owner)
    : m_owner(owner)
    , m_item(new TTreeNodeItem(this))
{ }

void TTreeNode::runDestruction()
{
    // Freed directly rather than through Delete: it leaves the tree as Delete would take it.
    if (!m_deleting && m_owner && m_item)
        m_owner->release(this);
    TPersistent::runDestruction();
}

TTreeNode::~TTreeNode()
{
    // The item goes with its parent item or was deleted by the nodes list; a lone one goes here.
    if (m_item)
        m_item->node = nullptr;
}

QTreeWidgetItem *TTreeNode::item() const
{
    // Whichever node is asked, the whole held-back batch is placed, as this node's item or one
    // above it may be in it.
    if (m_owner && m_owner->m_pendingParent)
        m_owner->flushPending();
    return m_item;
}

TCustomTreeView *TTreeNode::TreeView() const
{
    return m_owner ? m_owner->Owner() : nullptr;
}

void TTreeNode::SetText(const QString &text)
{
    m_item->setText(0, text);
}

void TTreeNode::SetImageIndex(int index)
{
    m_imageIndex = index;
    applyIcon();
}

void TTreeNode::SetSelectedIndex(int index)
{
    m_selectedIndex = index;
    applyIcon();
}

// One icon for both states: the view draws its Selected pixmap while the node is selected, so
// the selected image follows the selection without a redraw here, and the style does not tint
// an image of its own making into the highlight.
void TTreeNode::applyIcon()
{
    const TCustomImageList *images = TreeView() ? TreeView()->Images() : nullptr;
    // An index counts only when the tree has an image list and the index lies inside it; the
    // default of -1 therefore means no image.
    const auto has
        = [images](int index) { return images && index >= 0 && index < images->Count(); };
    if (!has(m_imageIndex) && !has(m_selectedIndex)) {
        // Clearing only an existing icon spares the widget a change signal for nodes that never
        // had one.
        if (!m_item->icon(0).isNull())
            m_item->setIcon(0, QIcon());
        return;
    }
    const auto picture = [&](int index) {
        if (has(index))
            return QPixmap::fromImage(images->image(index));
        // A transparent picture of the list's size stands in for the missing one. Without it QIcon
        // would fall back to the picture of the other state. The list is not null here, since at
        // least one index passed the check above.
        QPixmap none(images->Width(), images->Height());
        none.fill(Qt::transparent);
        return none;
    };
    QIcon icon;
    icon.addPixmap(picture(m_imageIndex), QIcon::Normal);
    icon.addPixmap(picture(m_selectedIndex), QIcon::Selected);
    m_item->setIcon(0, icon);
}

void TTreeNode::SetHasChildren(bool hasChildren)
{
    m_hasChildren = hasChildren;
    applyIndicator();
}

void TTreeNode::applyIndicator()
{
    // The flag without children still shows the button, so that the user can expand the node and
    // have its children loaded. With children present Qt decides by their number, and without the
    // flag no button is drawn.
    const auto policy = !m_hasChildren ? QTreeWidgetItem::DontShowIndicator
        : m_children.empty()           ? QTreeWidgetItem::ShowIndicator
                                       : QTreeWidgetItem::DontShowIndicatorWhenChildless;
    if (m_item->childIndicatorPolicy() != policy)
        m_item->setChildIndicatorPolicy(policy);
}

void TTreeNode::SetExpanded(bool expanded)
{
    if (expanded)
        Expand(false);
    else
        Collapse(false);
}

void TTreeNode::Expand(bool recursive)
{
    // A childless node is expanded only if its has-children flag is set. m_expanded is not written
    // here; that is left to the tree view.
    if (!m_expanded && (m_hasChildren || !m_children.empty()))
        TreeView()->setNodeExpanded(this, true);
    if (recursive) {
        // Walked by index with the size read again each round, because expanding a child can run
        // handlers that add or remove nodes and so invalidate iterators.
        for (size_t i = 0; i < m_children.size(); ++i)
            m_children[i]->Expand(true);
    }
}

void TTreeNode::Collapse(bool recursive)
{
    if (m_expanded)
        TreeView()->setNodeExpanded(this, false);
    if (recursive) {
        for (size_t i = 0; i < m_children.size(); ++i)
            m_children[i]->Collapse(true);
    }
}

bool TTreeNode::Selected() const
{
    return TreeView() && TreeView()->Selected() == this;
}

void TTreeNode::SetSelected(bool selected)
{
    // Deselecting a node that is not the selected one does nothing, so another node's selection is
    // kept.
    if (selected)
        TreeView()->SetSelected(this);
    else if (Selected())
        TreeView()->SetSelected(nullptr);
}

bool TTreeNode::Focused() const
{
    return Selected() && TreeView()->Focused();
}

void TTreeNode::SetFocused(bool focused)
{
    SetSelected(focused);
}

bool TTreeNode::IsVisible() const
{
    // Only the ancestors matter: a collapsed node can itself be visible, and a root always is.
    for (const TTreeNode *node = m_parent; node; node = node->m_parent) {
        if (!node->m_expanded)
            return false;
    }
    return true;
}

TTreeNode *TTreeNode::Items(int index) const
{
    if (index < 0 || index >= Count())
        ttreenodes::raiseIndexError(index);
    return m_children[size_t(index)];
}

int TTreeNode::Level() const
{
    int level = 0;
    for (const TTreeNode *node = m_parent; node; node = node->m_parent)
        ++level;
    return level;
}

int TTreeNode::AbsoluteIndex() const
{
    // Counts by walking from the first node, so the cost grows with the node's place in the tree.
    int index = 0;
    for (const TTreeNode *node = m_owner->GetFirstNode(); node && node != this;
         node = node->GetNext())
        ++index;
    return index;
}

bool TTreeNode::HasAsParent(const TTreeNode *node) const
{
    for (const TTreeNode *parent = m_parent; parent; parent = parent->m_parent) {
        if (parent == node)
            return true;
    }
    return false;
}

TTreeNode *TTreeNode::GetFirstChild() const
{
    return m_children.empty() ? nullptr : m_children.front();
}

TTreeNode *TTreeNode::GetLastChild() const
{
    return m_children.empty() ? nullptr : m_children.back();
}

TTreeNode *TTreeNode::GetNextSibling() const
{
    // Relies on m_index being the node's place in its sibling list, which link and unlink renumber
    // after every change.
    const auto &siblings = m_owner->siblingsOf(m_parent);
    return size_t(m_index + 1) < siblings.size() ? siblings[size_t(m_index + 1)] : nullptr;
}

TTreeNode *TTreeNode::GetPrevSibling() const
{
    return m_index > 0 ? m_owner->siblingsOf(m_parent)[size_t(m_index - 1)] : nullptr;
}

TTreeNode *TTreeNode::GetNextChild(const TTreeNode *node) const
{
    return node && node->m_parent == this ? node->GetNextSibling() : nullptr;
}

TTreeNode *TTreeNode::GetPrevChild(const TTreeNode *node) const
{
    return node && node->m_parent == this ? node->GetPrevSibling() : nullptr;
}

// The next sibling of the node or of its nearest ancestor that has one.
TTreeNode *TTreeNode::nextUp() const
{
    // With roots A (children A1, A2) and B, A2 has no next sibling, so the search climbs to A and
    // returns B. From B it runs out of parents and returns null.
    for (const TTreeNode *node = this; node; node = node->m_parent) {
        if (TTreeNode *next = node->GetNextSibling())
            return next;
    }
    return nullptr;
}

TTreeNode *TTreeNode::lastDescendant(bool visibleOnly) const
{
    const TTreeNode *node = this;
    // With visibleOnly the descent stops at a collapsed node, whose children are not displayed.
    while (!node->m_children.empty() && (!visibleOnly || node->m_expanded))
        node = node->m_children.back();
    return const_cast<TTreeNode *>(node);
}

TTreeNode *TTreeNode::GetNext() const
{
    // For roots A (children A1, A2) and B the walk is A, A1, A2, B, null.
    return m_children.empty() ? nextUp() : m_children.front();
}

TTreeNode *TTreeNode::GetPrev() const
{
    // The node before B in that walk is not its sibling A but A's deepest last descendant, A2. A
    // first child is preceded by its parent, and the first root by null.
    if (TTreeNode *previous = GetPrevSibling())
        return previous->lastDescendant(false);
    return m_parent;
}

TTreeNode *TTreeNode::GetNextVisible() const
{
    // A collapsed node is passed over with all that is below it: from a collapsed A the next one
    // is B.
    return m_expanded && !m_children.empty() ? m_children.front() : nextUp();
}

TTreeNode *TTreeNode::GetPrevVisible() const
{
    if (TTreeNode *previous = GetPrevSibling())
        return previous->lastDescendant(true);
    return m_parent;
}

void TTreeNode::DeleteChildren()
{
    // Taken from the back, so unlink has no later siblings to renumber.
    while (!m_children.empty())
        m_owner->Delete(m_children.back());
}

void TTreeNode::Delete()
{
    m_owner->Delete(this);
}

void TTreeNode::MakeVisible()
{
    std::vector<TTreeNode *> ancestors;
    for (TTreeNode *node = m_parent; node; node = node->m_parent)
        ancestors.push_back(node);
    // The ancestors were collected from the inside out; going through them in reverse opens the
    // outermost first.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        (*it)->Expand(false);
    // Calling item() first places held-back items; until then the item may belong to no widget and
    // could not be scrolled to. After it m_item can be used directly.
    if (QTreeWidget *tree = TreeView()->treeWidget(); tree && item()->treeWidget() == tree)
        tree->scrollToItem(m_item);
}

TRect TTreeNode::DisplayRect(bool textOnly) const
{
    QTreeWidget *tree = TreeView()->treeWidget();
    if (!tree || item()->treeWidget() != tree || !IsVisible())
        return {};
    QRect rect = tree->visualItemRect(m_item);
    if (rect.isEmpty())
        return {};
    // The full rectangle starts at the left edge of the viewport and so takes in the indentation;
    // the right edge stays where it was.
    if (!textOnly)
        rect.setLeft(0);
    // visualItemRect answers in viewport coordinates. With the viewport at (1, 21) inside the
    // tree, a corner at (0, 40) becomes (1, 61).
    rect.moveTopLeft(tree->viewport()->mapTo(tree, rect.topLeft()));
    return TRect::fromQRect(rect);
}

void TTreeNode::MoveTo(TTreeNode *destination, TNodeAttachMode mode)
{
    if (destination == this)
        return;
    // Moving a node below itself would cut the branch off from the roots and close a loop of
    // parents. A destination in another nodes list is refused with the same exception.
    if (destination && (destination->HasAsParent(this) || destination->m_owner != m_owner))
        throw EInvalidOperation(QString::fromUtf16(formsmsg::kTreeNodeIntoItself));
    TTreeNode *parent = nullptr;
    int index = 0;
    const bool asChild = mode == naAddChild || mode == naAddChildFirst;
    // Without a destination the node becomes a root, first or last by the mode. An index of -1
    // stands for the end of the list and is resolved after the unlinking.
    if (!destination) {
        parent = nullptr;
        index = mode == naAddFirst || mode == naAddChildFirst ? 0 : -1;
    } else if (asChild) {
        parent = destination;
        index = mode == naAddChildFirst ? 0 : -1;
    } else {
        parent = destination->m_parent;
        index = mode == naAddFirst ? 0 : mode == naInsert ? destination->m_index : -1;
    }
    TCustomTreeView *tree = TreeView();
    ++tree->m_internal;
    try {
        m_owner->unlink(this);
        // The size is taken once the node is out of its old list. Moving the first of three
        // siblings to the end therefore gives index 2, not 3.
        if (index < 0 || size_t(index) > m_owner->siblingsOf(parent).size())
            index = int(m_owner->siblingsOf(parent).size());
        m_owner->link(this, parent, index);
    } catch (...) {
        // The counter has to come down on the failing path as well, or the tree view would stay
        // marked as changing internally.
        --tree->m_internal;
        throw;
    }
    --tree->m_internal;
    // Qt keeps the expanded state in the view and drops it when an item is taken out, whereas the
    // nodes still have their m_expanded flags.
    tree->restoreExpanded(this);
    // Taking the items out also disturbs the widget's selection when the selected node is in the
    // moved branch. It is selected again, starting from no selection.
    if (tree->m_selected && (tree->m_selected == this || tree->m_selected->HasAsParent(this))) {
        TTreeNode *selected = tree->m_selected;
        tree->m_selected = nullptr;
        tree->selectNode(selected, false);
    }
}

void TTreeNode::Assign(TPersistent *source)
{
    if (source && source->InheritsFrom(TTreeNode::classInfo())) {
        auto *node = static_cast<TTreeNode *>(source);
        SetText(node->Text());
        // Both nodes now point to the same data object. Place, children and the expanded state are
        // not taken over.
        m_data = node->m_data;
        m_imageIndex = node->m_imageIndex;
        m_selectedIndex = node->m_selectedIndex;
        m_stateIndex = node->m_stateIndex;
        applyIcon();
        SetHasChildren(node->m_hasChildren);
        return;
    }
    TPersistent::Assign(source);
}

// The nodes list

TTreeNodes::TTreeNodes(TCustomTreeView *owner)
    : m_tree(owner)
{ }

TTreeNodes::~TTreeNodes()
{
    // Held-back items belong to no parent item yet, so no root's item takes them along.
    qDeleteAll(m_pendingItems);
    // Deleting a root's item also deletes the items below it, so freeSubtree then only frees the
    // nodes and clears their item pointers.
    for (TTreeNode *root : m_roots) {
        delete root->m_item;
        freeSubtree(root);
    }
}

std::vector<TTreeNode *> &TTreeNodes::siblingsOf(TTreeNode *parent)
{
    return parent ? parent->m_children : m_roots;
}

TTreeNode *TTreeNodes::Item(int index) const
{
    if (index < 0 || index >= m_count)
        ttreenodes::raiseIndexError(index);
    TTreeNode *node = GetFirstNode();
    int at = 0;
    // The walk resumes from the last node found if it is not past the index and no link or unlink
    // has raised the version since. After Item(4), Item(5) takes one step, while Item(3) starts
    // again from the first node. A loop over rising indexes thus stays linear, and a pointer to a
    // removed node is never followed.
    if (m_cacheVersion == m_version && m_cacheNode && m_cacheIndex <= index) {
        node = m_cacheNode;
        at = m_cacheIndex;
    }
    for (; at < index; ++at)
        node = node->GetNext();
    m_cacheVersion = m_version;
    m_cacheIndex = index;
    m_cacheNode = node;
    return node;
}

TTreeNode *TTreeNodes::TopLvlItems(int index) const
{
    if (index < 0 || index >= TopLvlCount())
        ttreenodes::raiseIndexError(index);
    return m_roots[size_t(index)];
}

TTreeNode *TTreeNodes::insertNode(TTreeNode *parent, int index, const QString &text, TObject *data)
{
    TTreeNode *node = m_tree->CreateNode();
    node->m_owner = this;
    // The text is set while the item is still outside the widget, so it arrives complete and
    // causes no separate change signal.
    node->SetText(text);
    node->m_data = data;
    link(node, parent, index);
    return node;
}

void TTreeNodes::link(TTreeNode *node, TTreeNode *parent, int index)
{
    std::vector<TTreeNode *> &siblings = siblingsOf(parent);
    // Each insertion into the widget's model costs a signal pair that every view and persistent
    // index hears: a load of many children during an update makes one.
    const bool holdBack = parent && m_updateCount > 0 && size_t(index) == siblings.size()
        && (!m_pendingParent || m_pendingParent == parent);
    // Only children appended to one non-root parent during an update wait. After three AddChild
    // calls on P, one on Q first places P's three items and then its own at once; the next one on
    // Q is held back again.
    if (!holdBack)
        flushPending();
    siblings.insert(siblings.begin() + index, node);
    // Only the nodes from the insertion point on have moved; an append numbers just the new node.
    for (size_t i = size_t(index); i < siblings.size(); ++i)
        siblings[i]->m_index = int(i);
    node->m_parent = parent;
    m_count += ttreenodes::subtreeSize(node);
    changed();
    if (holdBack) {
        m_pendingParent = parent;
        m_pendingItems.append(node->m_item);
    } else if (parent) {
        // The index fits the Qt item too, because the flush above left the parent item with the
        // same children as the node list.
        parent->m_item->insertChild(index, node->m_item);
    }
    if (parent) {
        if (!parent->m_hasChildren)
            parent->m_hasChildren = true;
        // Runs after the insertion into the sibling list, since the policy depends on whether
        // there are children.
        parent->applyIndicator();
    } else if (QTreeWidget *tree = m_tree->treeWidget()) {
        tree->insertTopLevelItem(index, node->m_item);
    }
}

void TTreeNodes::flushPending()
{
    if (!m_pendingParent)
        return;
    QTreeWidgetItem *parentItem = m_pendingParent->m_item;
    // The pending state is emptied before the insertion. Its model signals can lead back to item()
    // and so to this method, which must then find nothing left to place.
    const QList<QTreeWidgetItem *> items = std::exchange(m_pendingItems, {});
    m_pendingParent = nullptr;
    // Held-back children were all appended, so they belong behind the ones the item already has.
    parentItem->insertChildren(parentItem->childCount(), items);
}

void TTreeNodes::unlink(TTreeNode *node)
{
    // Taking items by index is right only when none are held back; this node's own item could be
    // among them.
    flushPending();
    TTreeNode *parent = node->m_parent;
    std::vector<TTreeNode *> &siblings = siblingsOf(parent);
    const int index = node->m_index;
    if (parent) {
        parent->m_item->takeChild(index);
    } else if (QTreeWidget *tree = m_tree->treeWidget()) {
        tree->takeTopLevelItem(index);
    }
    siblings.erase(siblings.begin() + index);
    for (size_t i = size_t(index); i < siblings.size(); ++i)
        siblings[i]->m_index = int(i);
    m_count -= ttreenodes::subtreeSize(node);
    node->m_parent = nullptr;
    changed();
    // When the last child goes, the parent loses its expand button and counts as collapsed. A
    // parent without the expanded flag would otherwise keep a state its empty list no longer
    // supports.
    if (parent && siblings.empty()) {
        parent->m_hasChildren = false;
        parent->m_expanded = false;
        parent->applyIndicator();
    }
}

TTreeNode *TTreeNodes::Add(TTreeNode *sibling, const QString &text)
{
    return AddObject(sibling, text, nullptr);
}

TTreeNode *TTreeNodes::AddObject(TTreeNode *sibling, const QString &text, TObject *data)
{
    // The new node joins the sibling's own list, whereas AddChildObject takes the given node as
    // the parent.
    TTreeNode *parent = sibling ? sibling->m_parent : nullptr;
    return insertNode(parent, int(siblingsOf(parent).size()), text, data);
}

TTreeNode *TTreeNodes::AddFirst(TTreeNode *sibling, const QString &text)
{
    return AddObjectFirst(sibling, text, nullptr);
}

TTreeNode *TTreeNodes::AddObjectFirst(TTreeNode *sibling, const QString &text, TObject *data)
{
    return insertNode(sibling ? sibling->m_parent : nullptr, 0, text, data);
}

TTreeNode *TTreeNodes::AddChild(TTreeNode *parent, const QString &text)
{
    return AddChildObject(parent, text, nullptr);
}

TTreeNode *TTreeNodes::AddChildObject(TTreeNode *parent, const QString &text, TObject *data)
{
    return insertNode(parent, int(siblingsOf(parent).size()), text, data);
}

TTreeNode *TTreeNodes::AddChildFirst(TTreeNode *parent, const QString &text)
{
    return AddChildObjectFirst(parent, text, nullptr);
}

TTreeNode *TTreeNodes::AddChildObjectFirst(TTreeNode *parent, const QString &text, TObject *data)
{
    return insertNode(parent, 0, text, data);
}

TTreeNode *TTreeNodes::Insert(TTreeNode *sibling, const QString &text)
{
    return InsertObject(sibling, text, nullptr);
}

TTreeNode *TTreeNodes::InsertObject(TTreeNode *sibling, const QString &text, TObject *data)
{
    if (!sibling)
        return AddObject(nullptr, text, data);
    // The new node takes the sibling's index and pushes it along: inserted before index 2, it
    // becomes 2 and the sibling 3.
    return insertNode(sibling->m_parent, sibling->m_index, text, data);
}

void TTreeNodes::notifyDeletion(TTreeNode *node)
{
    // Marked before the tree view is told, so a Delete of the same node from a handler returns at
    // once. The whole branch is still linked while it is announced, the parent before its
    // children.
    node->m_deleting = true;
    m_tree->Delete(node);
    for (size_t i = 0; i < node->m_children.size(); ++i)
        notifyDeletion(node->m_children[i]);
}

void TTreeNodes::freeSubtree(TTreeNode *node)
{
    for (TTreeNode *child : node->m_children)
        freeSubtree(child);
    node->m_children.clear();
    // The Qt item was already deleted with an item above it or by the caller. A null pointer also
    // keeps runDestruction from releasing the node again.
    node->m_item = nullptr;
    node->Free();
}

void TTreeNodes::Delete(TTreeNode *node)
{
    // Null, a node of another list and a node already on its way out are ignored.
    if (!node || node->m_owner != this || node->m_deleting)
        return;
    release(node);
    node->Free();
}

void TTreeNodes::release(TTreeNode *node)
{
    if (!m_tree->isDestroying())
        notifyDeletion(node);
    else
        node->m_deleting = true;
    TTreeNode *selected = m_tree->m_selected;
    // Has to be found out before the unlinking, because HasAsParent follows the parent links.
    const bool selectionGoes = selected && (selected == node || selected->HasAsParent(node));
    if (selectionGoes)
        m_tree->forgetSubtree(node);
    TTreeNode *drop = m_tree->m_dropTarget;
    if (drop && (drop == node || drop->HasAsParent(node)))
        m_tree->m_dropTarget = nullptr;
    ++m_tree->m_internal;
    unlink(node);
    --m_tree->m_internal;
    // The item takes the items below it along.
    delete node->m_item;
    // Tells runDestruction that the node has already left the tree.
    node->m_item = nullptr;
    for (TTreeNode *child : node->m_children)
        freeSubtree(child);
    node->m_children.clear();
    // The change is reported last, when the branch is gone and the lists are consistent. During
    // Clear it is only noted, to be told once at the end.
    if (selectionGoes && m_clearing)
        m_selectionCleared = true;
    else if (selectionGoes && !m_tree->isDestroying())
        m_tree->Change(nullptr);
}

void TTreeNodes::Clear()
{
    // The second test makes a Clear called from a deletion handler return, leaving the running one
    // to finish.
    if (m_roots.empty() || m_clearing)
        return;
    // A change told while the nodes go could select, load or add nodes (a handler that pumps
    // messages does) and the emptying would never end; the tree hears of it once it is empty.
    BeginUpdate();
    m_clearing = true;
    m_selectionCleared = false;
    try {
        while (!m_roots.empty())
            Delete(m_roots.back());
    } catch (...) {
        // Both the clearing mark and the update count are restored before rethrowing; otherwise
        // later Clear calls would do nothing and painting would stay off.
        m_clearing = false;
        EndUpdate();
        throw;
    }
    m_clearing = false;
    EndUpdate();
    if (m_selectionCleared && !m_tree->isDestroying())
        m_tree->Change(nullptr);
}

void TTreeNodes::BeginUpdate()
{
    // Calls nest: with two BeginUpdate calls only the first stops painting, and only the second
    // EndUpdate resumes it.
    if (m_updateCount++ == 0) {
        if (QTreeWidget *tree = m_tree->treeWidget())
            tree->setUpdatesEnabled(false);
    }
}

void TTreeNodes::EndUpdate()
{
    // An EndUpdate without a BeginUpdate is ignored, so the count cannot go negative.
    if (m_updateCount == 0)
        return;
    if (--m_updateCount == 0) {
        flushPending();
        if (QTreeWidget *tree = m_tree->treeWidget())
            tree->setUpdatesEnabled(true);
    }
}

void TTreeNodes::Assign(TPersistent *source)
{
    if (source && source->InheritsFrom(TTreeNodes::classInfo())) {
        auto *other = static_cast<TTreeNodes *>(source);
        BeginUpdate();
        Clear();
        std::vector<TTreeNode *> parents;
        for (TTreeNode *node = other->GetFirstNode(); node; node = node->GetNext()) {
            // parents holds the copies on the path to the current node. For levels 0, 1, 2, 1 the
            // last node cuts it to one entry, so its copy goes under the root.
            parents.resize(size_t(node->Level()));
            TTreeNode *copy = AddChild(parents.empty() ? nullptr : parents.back(), node->Text());
            copy->Assign(node);
            parents.push_back(copy);
        }
        EndUpdate();
        return;
    }
    TPersistent::Assign(source);
}

void TTreeNodes::DefineProperties(TFiler *filer)
{
    TPersistent::DefineProperties(filer);
    filer->DefineBinaryProperty(
        QStringLiteral("Data"), [this](TStream *stream) { readData(stream); },
        [this](TStream *stream) { writeData(stream); }, m_count > 0);
}

void TTreeNodes::writeData(TStream *stream) const
{
    using namespace ttreenodes;
    writeInt32(stream, m_count);
    for (TTreeNode *node = GetFirstNode(); node; node = node->GetNext()) {
        // Display order and level are enough to rebuild the structure; no parent is stored.
        writeInt32(stream, node->Level());
        writeInt32(stream,
            (node->m_hasChildren ? kHasChildrenFlag : 0) | (node->m_expanded ? kExpandedFlag : 0));
        writeInt32(stream, node->m_imageIndex);
        writeInt32(stream, node->m_selectedIndex);
        writeInt32(stream, node->m_stateIndex);
        const QByteArray text = node->Text().toUtf8();
        // The length is in UTF-8 bytes, not characters. A node takes six integers, 24 bytes, plus
        // its text, so one named "ab" takes 26.
        writeInt32(stream, qint32(text.size()));
        stream->WriteBuffer(text);
    }
}

// Levels must go down one step at a time; anything else is refused before a node is made.
void TTreeNodes::readData(TStream *stream)
{
    using namespace ttreenodes;
    struct Stored
    {
        qint32 level, flags, image, selected, state;
        QString text;
    };
    std::vector<Stored> stored;
    const qint32 count = readInt32(stream);
    // Each node needs at least its 24 bytes of integers, so with 100 bytes left a count above 4
    // cannot be true and is refused before any node is read.
    if (count < 0 || count > (stream->Size() - stream->Position()) / 24)
        raiseBadData();
    // Starting at -1 forces the first node to level 0. Levels 0, 1, 2, 1 pass; 0, 2 is refused.
    qint32 previousLevel = -1;
    for (qint32 i = 0; i < count; ++i) {
        Stored node;
        node.level = readInt32(stream);
        node.flags = readInt32(stream);
        node.image = readInt32(stream);
        node.selected = readInt32(stream);
        node.state = readInt32(stream);
        const qint32 size = readInt32(stream);
        // The text size is checked against what is left in the stream before a buffer of that size
        // is allocated.
        if (node.level < 0 || node.level > previousLevel + 1 || size < 0
            || size > stream->Size() - stream->Position())
            raiseBadData();
        QByteArray bytes(size, Qt::Uninitialized);
        stream->ReadBuffer(bytes.data(), size);
        node.text = QString::fromUtf8(bytes);
        previousLevel = node.level;
        stored.push_back(std::move(node));
    }
    // The old nodes go only after the whole stream has been read and checked, so bad data leaves
    // the tree as it was.
    Clear();
    std::vector<TTreeNode *> parents;
    for (const Stored &node : stored) {
        // The level check guarantees that this never lengthens the path, which would put null
        // parents into it.
        parents.resize(size_t(node.level));
        TTreeNode *made = AddChild(parents.empty() ? nullptr : parents.back(), node.text);
        made->m_imageIndex = node.image;
        made->m_selectedIndex = node.selected;
        made->m_stateIndex = node.state;
        made->applyIcon();
        // Keeps the button of a childless node whose children load on expanding. If children
        // follow, link sets the flag anyway.
        made->SetHasChildren((node.flags & kHasChildrenFlag) != 0);
        // Written directly: Expand would go through the tree view before the stored children below
        // this node have been added.
        made->m_expanded = (node.flags & kExpandedFlag) != 0;
        parents.push_back(made);
    }
}

} // namespace kiv
