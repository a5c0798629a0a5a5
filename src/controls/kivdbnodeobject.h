#pragma once

#include "foundation/cobase.h"
#include "foundation/tcopersistent.h"
#include "platform/core/variant.h"
#include "platform/forms/controls/ttreeview.h"

#include <QChar>
#include <QString>
#include <QVarLengthArray>

#include <cstddef>
#include <memory>
#include <vector>

namespace kiv {

class TDataSet;
class TDBTreeNode;

// What a node of a data-aware tree stands for: its key in the database and the flags read from
// its row. Kept apart from the node so that the companion list view holds copies and several
// nodes may share one object; the object lives while a node links it.
class TDBNodeObject : public TCoPersistent
{
    KIV_CLASS(TDBNodeObject, TCoPersistent)

public:
    // Null for a new object without key.
    Variant Key;
    bool Enabled = false;
    int Tag = -1;
    // The node's children were read (in the list view's copies: the node has children).
    bool Loaded = false;
    bool Root = false;
    // Selects the styles "Tree" + n and "TreeS" + n.
    int TextStyle = 0;
    int TypeID = 0;

    int LinkCount() const { return int(m_links.size()); }
    TDBTreeNode *Links(int index) const { return m_links.at(std::size_t(index)); }
    bool IsLinked(const TDBTreeNode *node) const;
    void AddLink(TDBTreeNode *node);
    void RemoveLink(TDBTreeNode *node);

    // Everything but the type number.
    void Assign(TPersistent *source) override;

    // Raises "TDBNodeObject.Links.Count > 0" while a node still links the object, which then
    // stays alive: a linked node would be left pointing at freed memory.
    void Free();

    // From blocks of many slots (a load makes one object per row); a larger descendant's
    // objects come from the heap.
    static void *operator new(std::size_t size);
    static void operator delete(void *memory, std::size_t size) noexcept;

protected:
    TDBNodeObject();
    explicit TDBNodeObject(const Variant &key);
    explicit TDBNodeObject(const TDBNodeObject *source);

    void runDestruction() override;

private:
    // Almost always one node: no allocation for it.
    QVarLengthArray<TDBTreeNode *, 1> m_links;
};

// A tree node that can carry a Co companion for free notification, made on first request and
// freed with the node; CoBase's Notification is its hook.
class TCoTreeNode : public CoBase<TTreeNode>
{
    KIV_CLASS(TCoTreeNode, CoBase<TTreeNode>)

public:
    static void describe(ClassBuilder<TCoTreeNode> &c)
    {
        c.implements<IInterface>();
        c.implements<IInterfaceComponentReference>();
    }

protected:
    explicit TCoTreeNode(TTreeNodes *owner)
        : CoBase<TTreeNode>(owner)
    { }
};

// The node of a data-aware tree: its node object and whether it lies on the path of the last
// navigation.
class TDBTreeNode : public TCoTreeNode
{
    KIV_CLASS(TDBTreeNode, TCoTreeNode)

public:
    TDBNodeObject *NodeObject() const { return m_object; }
    // Shares the object. The previous object must still list this node ("Неиспользуемый
    // элемент дерева" otherwise) and is freed with its last link.
    void SetNodeObject(TDBNodeObject *object);
    bool Marked() const { return m_marked; }
    void SetMarked(bool marked);

    // The other node's text and images, and its object's values into this node's object.
    void Assign(TPersistent *source) override;

    // From blocks of many slots, as the node objects; a larger descendant's from the heap.
    static void *operator new(std::size_t size);
    static void operator delete(void *memory, std::size_t size) noexcept;

    // Clears the marks of the whole tree, then sets the node and its ancestors to value.
    static void MarkPath(TTreeNode *node, bool value);
    // Expands the node's ancestors, the topmost first.
    static void ExpandParents(TTreeNode *node);

protected:
    // The nodes list's own creation: an empty node object.
    explicit TDBTreeNode(TTreeNodes *owner);
    TDBTreeNode(TTreeNodes *owner, TDBNodeObject *object, const QString &text);

    void runDestruction() override;

private:
    friend class TDBNodeObject;
    TDBNodeObject *m_object = nullptr;
    bool m_marked = false;
};

// The tree view whose nodes are TDBTreeNodes and which hears of every node removed.
class TCustomDBTreeView : public TCustomTreeView
{
    KIV_CLASS(TCustomDBTreeView, TCustomTreeView)

public:
    virtual void NodeRemoved(TTreeNode *node);

protected:
    using TCustomTreeView::TCustomTreeView;
    // A node is going (before NodeRemoved): it leaves the lists the tree keeps of its nodes.
    virtual void forgetNode(TDBTreeNode *node);
    // The node the nodes list creates next takes this object instead of an empty one.
    void SetNextNodeObject(TDBNodeObject *object) { m_nextObject = object; }
    TTreeNode *CreateNode() override;

private:
    friend class TDBTreeNode;
    TDBNodeObject *m_nextObject = nullptr;
    // The marked nodes (a path: a few), so that a new path clears them without a walk.
    std::vector<TDBTreeNode *> m_marked;
};

// Keys: Unassigned when there is nothing to answer.
Variant NodeObjectKey(const TDBNodeObject *object);
// A TDBTreeNode's object, or a node object held as the node's data.
Variant TreeNodeKey(const TTreeNode *node);
// Only a TDBTreeNode with an object.
Variant DBTreeNodeKey(const TTreeNode *node);

// An integer of any signed width or an unsigned one up to 32 bits (not a Boolean): what the tree
// reads as an integer column and compares as an integer key.
bool IsIntegerValue(const Variant &value);

// Typed columns of the tree queries; an empty name gives the default, a missing column raises the
// data layer's missing-field error. Integers count as they are (doubles too on an Oracle-type
// server); anything else, null included, gives the default.
int ReadIntColumn(TDataSet *dataSet, const QString &name, int defaultValue);
// Booleans as they are, small integers, integers and doubles as "not 0"; else the default.
bool ReadBoolColumn(TDataSet *dataSet, const QString &name, bool defaultValue);
// The same conversions of a value already read (a loop that found its columns once).
int IntColumnValue(const Variant &value, int defaultValue);
bool BoolColumnValue(const Variant &value, bool defaultValue);
// The key's elements into the last parameters of the query (a scalar into the last one), strings
// as plain text; a parameter is written, after closing the query, only when its value differs.
void ParamsByKey(TDataSet *query, const Variant &key);

// Value texts of query conditions. A check that fails shows the logged attention box with the
// text and answers false; none raises.
bool IsDateText(const QString &text);
bool IsDateTimeText(const QString &text);
// With one retry: the first "," made "." or, without ",", the first "." made ",".
bool IsNumberText(const QString &text);
// "yyyy-mm-dd", apostrophe-quoted when asked; a text that is no date comes back as it is.
QString DateLiteral(const QString &text, bool quoted);
// "yyyy-mm-dd hh:nn:ss" for a text with a blank inside, else DateLiteral quoted.
QString DateTimeLiteral(const QString &text, bool quoted);
// Backquotes become apostrophes when asked, then the quote character is doubled inside.
QString QuoteWith(const QString &text, QChar quote, bool backquotes);

} // namespace kiv
