#pragma once

#include "platform/forms/controls/tlistview.h"

namespace kiv {

class TDBNodeObject;
class TDBTreeView;

KIV_EVENT(TDBTLVOpenItemEvent, void(TObject *, TListItem *), "Sender", "Item")

// The companion list of a data-aware tree: the children of the tree's selected node, each item
// holding an owned copy of the child's node object. Opening an item moves the tree to it.
class TDBTreeListView : public TCustomListView
{
    KIV_CLASS(TDBTreeListView, TCustomListView)

public:
    static void describe(ClassBuilder<TDBTreeListView> &c);

    TDBTreeView *Tree() const { return m_tree; }
    // The copy held by the item; nil for an item without one.
    static TDBNodeObject *ItemObject(const TListItem *item);
    // OnOpenItem, then the tree navigates to the item still selected.
    void OpenItem();
    // Frees the copies and removes the items.
    void ClearItems();

    TDBTLVOpenItemEvent OnOpenItem;

protected:
    using TCustomListView::TCustomListView;

    void DblClick() override;
    void Delete(TListItem *item) override;
    void Notification(TComponent *component, TOperation operation) override;
    void runDestruction() override;

private:
    friend class TDBTreeView;
    TDBTreeView *m_tree = nullptr;
};

// The item drawing the shell assigns to the list view: an item of text style n > 0 takes the
// font of "Tree" + n, or "TreeS" + n while selected. Default drawing stays on.
void ApplyTreeListItemStyle(
    TCustomListView *listView, TListItem *item, TCustomDrawState state, bool &defaultDraw);

} // namespace kiv
