#pragma once

#include "platform/classes/tpersistent.h"
#include "platform/ui/trect.h"

#include <QList>
#include <QString>
#include <QTreeWidgetItem>

#include <cstdint>
#include <vector>

namespace kiv {

class TCustomTreeView;
class TStream;
class TTreeNode;
class TTreeNodes;

KIV_ENUM(TNodeAttachMode, naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert)

// The Qt item of a node: the widget's model is the stock one, the node rides along.
class TTreeNodeItem : public QTreeWidgetItem
{
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 17;
    explicit TTreeNodeItem(TTreeNode *owner)
        : QTreeWidgetItem(kType)
        , node(owner)
    { }
    TTreeNode *node;
};

// A node of a tree view. Its text and images live in its Qt item, which exists from the node's
// creation (outside the widget while the tree view has none); its place, Expanded and the
// has-children flag are kept here too, so that they survive the widget.
//
// Order: GetNext and GetPrev walk every node in display order (depth first, a node before its
// children); GetNextVisible and GetPrevVisible only through expanded nodes. AbsoluteIndex is
// the place in that order.
class TTreeNode : public TPersistent
{
    KIV_CLASS(TTreeNode, TPersistent)

public:
    TTreeNodes *Owner() const { return m_owner; }
    TCustomTreeView *TreeView() const;

    QString Text() const { return m_item->text(0); }
    void SetText(const QString &text);
    TObject *Data() const { return m_data; }
    void SetData(TObject *data) { m_data = data; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int index);
    int StateIndex() const { return m_stateIndex; }
    void SetStateIndex(int index) { m_stateIndex = index; }
    // Whether the node shows an expand button: set when a child is added, cleared when the last
    // one goes; may be set on a childless node whose children load when it expands.
    bool HasChildren() const { return m_hasChildren; }
    void SetHasChildren(bool hasChildren);
    bool Expanded() const { return m_expanded; }
    void SetExpanded(bool expanded);
    bool Selected() const;
    void SetSelected(bool selected);
    bool Focused() const;
    void SetFocused(bool focused);
    // Every ancestor is expanded.
    bool IsVisible() const;
    bool Deleting() const { return m_deleting; }

    TTreeNode *Parent() const { return m_parent; }
    int Count() const { return int(m_children.size()); }
    // Raises EListError naming the index when it is outside the children.
    TTreeNode *Items(int index) const;
    int Index() const { return m_index; }
    int Level() const;
    int AbsoluteIndex() const;
    bool HasAsParent(const TTreeNode *node) const;

    TTreeNode *GetFirstChild() const;
    TTreeNode *GetLastChild() const;
    TTreeNode *GetNextSibling() const;
    TTreeNode *GetPrevSibling() const;
    TTreeNode *GetNextChild(const TTreeNode *node) const;
    TTreeNode *GetPrevChild(const TTreeNode *node) const;
    TTreeNode *GetNext() const;
    TTreeNode *GetPrev() const;
    TTreeNode *GetNextVisible() const;
    TTreeNode *GetPrevVisible() const;

    // Expanding asks OnExpanding first (which may load the children); a node that has no
    // children after it collapses back and loses its expand button.
    void Expand(bool recursive);
    void Collapse(bool recursive);
    void DeleteChildren();
    void Delete();
    // Expands the ancestors and scrolls the node into view.
    void MakeVisible();
    // Where the node is drawn, in the tree view's client coordinates (empty when not shown).
    TRect DisplayRect(bool textOnly) const;
    // Moves the node (with its children) relative to the destination; into a node of its own
    // subtree it raises EInvalidOperation.
    void MoveTo(TTreeNode *destination, TNodeAttachMode mode);

    // Text, data, images and the has-children flag of another node.
    void Assign(TPersistent *source) override;

    // The node's Qt item, placed in its parent's item (children appended while the nodes are
    // updating join their parent's item in one go: asking for an item places them first).
    QTreeWidgetItem *item() const;

protected:
    explicit TTreeNode(TTreeNodes *owner);
    ~TTreeNode() override;

    void runDestruction() override;

private:
    friend class TTreeNodes;
    friend class TCustomTreeView;

    void applyIndicator();
    void applyIcon();
    TTreeNode *lastDescendant(bool visibleOnly) const;
    TTreeNode *nextUp() const;

    TTreeNodes *m_owner;
    TTreeNodeItem *m_item;
    TTreeNode *m_parent = nullptr;
    std::vector<TTreeNode *> m_children;
    int m_index = 0;
    TObject *m_data = nullptr;
    int m_imageIndex = -1;
    int m_selectedIndex = -1;
    int m_stateIndex = -1;
    bool m_hasChildren = false;
    bool m_expanded = false;
    bool m_deleting = false;
};

// The nodes of a tree view. Item[i] and Count count every node in display order.
class TTreeNodes : public TPersistent
{
    KIV_CLASS(TTreeNodes, TPersistent)

public:
    explicit TTreeNodes(TCustomTreeView *owner);
    ~TTreeNodes() override;

    TCustomTreeView *Owner() const { return m_tree; }
    int Count() const { return m_count; }
    // Raises EListError naming the index when it is outside 0 .. Count - 1.
    TTreeNode *Item(int index) const;
    int TopLvlCount() const { return int(m_roots.size()); }
    TTreeNode *TopLvlItems(int index) const;
    TTreeNode *GetFirstNode() const { return m_roots.empty() ? nullptr : m_roots.front(); }

    // After the last sibling of the node (a root after the last root for nil).
    TTreeNode *Add(TTreeNode *sibling, const QString &text);
    TTreeNode *AddObject(TTreeNode *sibling, const QString &text, TObject *data);
    TTreeNode *AddFirst(TTreeNode *sibling, const QString &text);
    TTreeNode *AddObjectFirst(TTreeNode *sibling, const QString &text, TObject *data);
    // The last (or first) child of the node (a root for nil).
    TTreeNode *AddChild(TTreeNode *parent, const QString &text);
    TTreeNode *AddChildObject(TTreeNode *parent, const QString &text, TObject *data);
    TTreeNode *AddChildFirst(TTreeNode *parent, const QString &text);
    TTreeNode *AddChildObjectFirst(TTreeNode *parent, const QString &text, TObject *data);
    // Before the node (after the last root for nil).
    TTreeNode *Insert(TTreeNode *sibling, const QString &text);
    TTreeNode *InsertObject(TTreeNode *sibling, const QString &text, TObject *data);
    // OnDeletion fires once for the node and once for each node below it, the node first.
    void Delete(TTreeNode *node);
    void Clear();
    // Painting waits until the outermost EndUpdate. Children appended to one node meanwhile reach
    // the widget's model together, in one insertion, at the latest then.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    void Assign(TPersistent *source) override;
    void DefineProperties(TFiler *filer) override;

private:
    friend class TTreeNode;
    friend class TCustomTreeView;

    TTreeNode *insertNode(TTreeNode *parent, int index, const QString &text, TObject *data);
    std::vector<TTreeNode *> &siblingsOf(TTreeNode *parent);
    // Takes the node out of its parent's list and its item out of the parent item (or widget).
    void unlink(TTreeNode *node);
    void link(TTreeNode *node, TTreeNode *parent, int index);
    void notifyDeletion(TTreeNode *node);
    // Everything Delete does but freeing the node itself.
    void release(TTreeNode *node);
    void freeSubtree(TTreeNode *node);
    void changed() { ++m_version; }
    // Places the held-back items of appended children in their parent's item.
    void flushPending();
    void readData(TStream *stream);
    void writeData(TStream *stream) const;

    TCustomTreeView *m_tree;
    std::vector<TTreeNode *> m_roots;
    int m_count = 0;
    int m_updateCount = 0;
    // Set while Clear empties the tree: the selection's going is told once, at the end.
    bool m_clearing = false;
    bool m_selectionCleared = false;
    std::uint64_t m_version = 0;
    // Items of children appended to m_pendingParent during an update, not yet in its item.
    TTreeNode *m_pendingParent = nullptr;
    QList<QTreeWidgetItem *> m_pendingItems;
    // Item(i) walks on from the node it found last while nothing changed.
    mutable std::uint64_t m_cacheVersion = ~std::uint64_t(0);
    mutable int m_cacheIndex = -1;
    mutable TTreeNode *m_cacheNode = nullptr;
};

} // namespace kiv
