#pragma once

#include "controls/kivdbnodeobject.h"
#include "platform/db/tdatalink.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace kiv {

class TDataSet;
class TDataSource;
class TDBTreeListView;
class TDBTreeView;
class TStringList;
class TStrings;
struct TMessage;

KIV_EVENT(TDBTreeAfterChange, void(TDBTreeView *, const Variant &), "Sender", "ID")

// The message by which the current-element link tells the tree to follow its data set.
inline constexpr std::uint32_t AM_GOTOOBJECT = 22372; // $5764

// A data link that knows its tree.
class TCustomDBTreeLink : public TDataLink
{
    KIV_CLASS(TCustomDBTreeLink, TDataLink)

public:
    explicit TCustomDBTreeLink(TDBTreeView *tree)
        : m_tree(tree)
    { }
    TDBTreeView *Tree() const { return m_tree; }

protected:
    TDBTreeView *m_tree;
};

// The roots query's link: no behaviour of its own.
class TDBTreeRootLink : public TCustomDBTreeLink
{
    KIV_CLASS(TDBTreeRootLink, TCustomDBTreeLink)

public:
    using TCustomDBTreeLink::TCustomDBTreeLink;
};

// The current element's link: every activation, data-set or record change sends the tree
// AM_GOTOOBJECT.
class TDBTreeDataLink : public TCustomDBTreeLink
{
    KIV_CLASS(TDBTreeDataLink, TCustomDBTreeLink)

public:
    using TCustomDBTreeLink::TCustomDBTreeLink;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void RecordChanged(TField *field) override;

private:
    void notifyTree();
};

// A holder of one Variant, for lists of keys.
class TVarObject : public TObject
{
    KIV_CLASS(TVarObject, TObject)

public:
    Variant Value;

protected:
    TVarObject() = default;
    explicit TVarObject(const Variant &value)
        : Value(value)
    { }
};

// The navigation tree over the tree queries of a data module: roots once, children when a node
// expands or lies on the way to a wanted node, any node by its key through the path query, and
// the record of a bound data source followed. Read-only for the user.
class TDBTreeView : public TCustomDBTreeView
{
    KIV_CLASS(TDBTreeView, TCustomDBTreeView)

public:
    static void describe(ClassBuilder<TDBTreeView> &c);

    static QString defaultFieldNames()
    {
        return QStringLiteral("NAME;ENABLED;IMAGEINDEX;SELECTEDINDEX;STATEINDEX;COUNT;ID;PARENTID");
    }

    TDataSource *RootSource() const;
    void SetRootSource(TDataSource *source);
    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    TDataSource *DataSetSource() const { return m_dataSetSource; }
    void SetDataSetSource(TDataSource *source);
    TDataSource *NodeDataSource() const { return m_nodeDataSource; }
    void SetNodeDataSource(TDataSource *source);
    TDBTreeListView *ListView() const { return m_listView; }
    void SetListView(TDBTreeListView *listView);

    const QString &FieldNames() const { return m_fieldNames; }
    void SetFieldNames(const QString &names);
    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    const QString &FieldEnabled() const { return m_fieldEnabled; }
    void SetFieldEnabled(const QString &name);
    const QString &FieldImageIndex() const { return m_fieldImageIndex; }
    void SetFieldImageIndex(const QString &name);
    const QString &FieldSelectedIndex() const { return m_fieldSelectedIndex; }
    void SetFieldSelectedIndex(const QString &name);
    const QString &FieldStateIndex() const { return m_fieldStateIndex; }
    void SetFieldStateIndex(const QString &name);
    const QString &FieldCount() const { return m_fieldCount; }
    void SetFieldCount(const QString &name);
    TStrings *FieldIds() const;
    void SetFieldIds(TStrings *names);
    TStrings *FieldParentIds() const;
    void SetFieldParentIds(TStrings *names);
    const QString &FieldTextStyle() const { return m_fieldTextStyle; }
    void SetFieldTextStyle(const QString &name) { m_fieldTextStyle = name; }
    const QString &FieldTypeID() const { return m_fieldTypeID; }
    void SetFieldTypeID(const QString &name) { m_fieldTypeID = name; }
    const QString &DataSetIds() const { return m_dataSetIds; }
    void SetDataSetIds(const QString &name) { m_dataSetIds = name; }

    bool AutoCollapsed() const { return m_autoCollapsed; }
    void SetAutoCollapsed(bool value);
    bool AutoMinimized() const { return m_autoMinimized; }
    void SetAutoMinimized(bool value);
    bool AutoRootMinimized() const { return m_autoRootMinimized; }
    void SetAutoRootMinimized(bool value);
    bool UniqueChilds() const { return m_uniqueChilds; }
    void SetUniqueChilds(bool value) { m_uniqueChilds = value; }
    bool RootExpand() const { return m_rootExpand; }
    void SetRootExpand(bool value) { m_rootExpand = value; }
    int LevelExpand() const { return m_levelExpand; }
    void SetLevelExpand(int level);

    TTVChangedEvent OnNewItem;
    TDBTreeAfterChange OnAfterChange;

    // The key of the node last navigated to.
    const Variant &CurrentKey() const { return m_currentKey; }
    bool Synchronizing() const { return m_synchronizing; }
    // The node under the pointer at the last right press; nil once it is removed.
    TTreeNode *ContextNode() const { return m_contextNode; }
    QPoint ContextPoint() const { return m_contextPoint; }
    // Never set by this system; kept for the drawing rule that skips it.
    TTreeNode *DropNode() const { return m_dropNode; }

    void GotoNodeId(const Variant &key);
    void RefreshNode(const Variant &key, bool expand);
    bool NodeIdExists(const Variant &key);
    Variant ExistingSelectedKey();
    // Depth first from the node, expanded nodes only; a collapsed subtree is not visited.
    void CollectExpandedKeys(TTreeNode *node, std::vector<OwnedPtr<TVarObject>> &list);
    TDataSet *DataSetSourceDataSet() const;
    TDataSource *GetDataSource() const { return DataSource(); }

    void LoadChildren(TTreeNode *node, bool force);
    Variant ReadNodeKey(TDataSet *dataSet, bool fromDataSource) const;
    void ApplyNodeValues(TTreeNode *node, TDataSet *dataSet);
    // The first node in display order with the key.
    TTreeNode *FindNodeByKey(const Variant &key) const;
    void FillListView();

    void NodeRemoved(TTreeNode *node) override;
    void Loaded() override;
    void AMGotoObject(TMessage &message);

protected:
    explicit TDBTreeView(TComponent *owner);
    ~TDBTreeView() override;
    void runDestruction() override;

    virtual void BeforeNodeChange(TTreeNode *node);
    virtual void AfterNodeChange(TTreeNode *node);
    virtual void DoAfterChange();

    void Change(TTreeNode *node) override;
    bool CanExpand(TTreeNode *node) override;
    void Expand(TTreeNode *node) override;
    void Collapse(TTreeNode *node) override;
    void forgetNode(TDBTreeNode *node) override;
    void Notification(TComponent *component, TOperation operation) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    friend class TDBTreeListView;

    void gotoNodeId(const Variant &key, bool rebuilt);
    void rebuildFieldNames();
    // Raises the data layer's missing-field error for the first named column the set lacks.
    void checkColumns(TDataSet *dataSet) const;
    TDBTreeNode *addNode(TTreeNode *parent, TDBNodeObject *object, const QString &text);
    TDBTreeNode *addChildFromRow(TTreeNode *parent, TDataSet *dataSet, const Variant &key);
    QString nodeText(TDataSet *dataSet) const;
    void minimise(TTreeNode *node);
    void minimiseCollapsed(TTreeNode *node);
    void collapseUnmarked();
    void deleteUnmarkedRoots();
    void expandLevels(TTreeNode *node, int depth);
    void detachListView();

    OwnedPtr<TDBTreeRootLink> m_rootLink;
    OwnedPtr<TDBTreeDataLink> m_dataLink;
    TDataSource *m_dataSetSource = nullptr;
    TDataSource *m_nodeDataSource = nullptr;
    TDBTreeListView *m_listView = nullptr;

    QString m_fieldNames;
    QString m_fieldName;
    QString m_fieldEnabled;
    QString m_fieldImageIndex;
    QString m_fieldSelectedIndex;
    QString m_fieldStateIndex;
    QString m_fieldCount;
    OwnedPtr<TStringList> m_fieldIds;
    OwnedPtr<TStringList> m_fieldParentIds;
    QString m_fieldTextStyle;
    QString m_fieldTypeID;
    QString m_dataSetIds;

    bool m_autoCollapsed = true;
    bool m_autoMinimized = false;
    bool m_autoRootMinimized = true;
    bool m_uniqueChilds = false;
    bool m_rootExpand = false;
    int m_levelExpand = 0;

    Variant m_currentKey;
    bool m_synchronizing = false;
    TTreeNode *m_contextNode = nullptr;
    QPoint m_contextPoint;
    TTreeNode *m_dropNode = nullptr;
    // Every node that expanded (some may have collapsed since without the hook): the rule that
    // collapses unmarked nodes visits these, not the whole tree.
    std::unordered_set<TTreeNode *> m_expandedNodes;
};

// The custom drawing the shell assigns to its trees: a node of text style n > 0 takes the font of
// "Tree" + n, or of "TreeS" + n while it is selected or the context node.
void ApplyTreeNodeStyle(
    TCustomTreeView *tree, TTreeNode *node, TCustomDrawState state, bool &defaultDraw);

// Keys compare element by element.
bool TreeKeysEqual(const Variant &a, const Variant &b);

} // namespace kiv
