#pragma once

#include "platform/forms/controls/customdrawitem.h"
#include "platform/forms/controls/ttreenodes.h"
#include "platform/forms/kernel/twincontrol.h"

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class QModelIndex;
class QStyleOptionViewItem;

namespace kiv {

class TCanvas;
class TCustomImageList;

KIV_EVENT(TTVChangingEvent, void(TObject *, TTreeNode *, bool &), "Sender", "Node", "AllowChange")
KIV_EVENT(TTVChangedEvent, void(TObject *, TTreeNode *), "Sender", "Node")
KIV_EVENT(
    TTVExpandingEvent, void(TObject *, TTreeNode *, bool &), "Sender", "Node", "AllowExpansion")
KIV_EVENT(
    TTVCollapsingEvent, void(TObject *, TTreeNode *, bool &), "Sender", "Node", "AllowCollapse")
KIV_EVENT(TTVExpandedEvent, void(TObject *, TTreeNode *), "Sender", "Node")
KIV_EVENT(TTVCustomDrawItemEvent, void(TCustomTreeView *, TTreeNode *, TCustomDrawState, bool &),
    "Sender", "Node", "State", "DefaultDraw")

// A tree of nodes over Qt's QTreeWidget and its stock model.
//
// Selection: one node at a time. A change of the selected node, by the user or by code, asks
// OnChanging first; a refused node never becomes current or shows as selected. OnChange follows
// once the node is selected.
//
// Expansion: OnExpanding runs before the node shows expanded and may add its children (lazy
// loading); a node that has no children afterwards collapses back and loses its expand button
// (HasChildren false) in the same event, before anything is painted. The user's expand button
// reaches the node after Qt expanded it (Qt has no earlier hook); the fix-up runs in that
// signal, so no paint sees the intermediate state.
//
// OnCustomDrawItem gets the canvas with the font and brush the node will be drawn with; what the
// handler sets there is used for the node (unless it clears DefaultDraw and draws it itself).
// The node class comes from CreateNode, which descendants override.
class TCustomTreeView : public TWinControl
{
    KIV_CLASS(TCustomTreeView, TWinControl)

public:
    static void describe(ClassBuilder<TCustomTreeView> &c);

    TTreeNodes *Items() const { return m_items.get(); }
    void SetItems(TTreeNodes *items);
    TTreeNode *Selected() const { return m_selected; }
    // Asks OnChanging; refused, nothing changes.
    void SetSelected(TTreeNode *node);
    TTreeNode *TopItem() const;
    void SetTopItem(TTreeNode *node);
    TTreeNode *DropTarget() const { return m_dropTarget; }
    // Drawn as selected while a drag would drop there.
    void SetDropTarget(TTreeNode *node);
    // The node at the point of the client area, or nil.
    TTreeNode *GetNodeAt(int x, int y) const;
    TCustomImageList *Images() const { return m_images; }
    void SetImages(TCustomImageList *images);
    TCustomImageList *StateImages() const { return m_stateImages; }
    void SetStateImages(TCustomImageList *images);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool hide);
    bool RightClickSelect() const { return m_rightClickSelect; }
    void SetRightClickSelect(bool select) { m_rightClickSelect = select; }
    bool AutoExpand() const { return m_autoExpand; }
    void SetAutoExpand(bool autoExpand) { m_autoExpand = autoExpand; }
    bool ShowRoot() const { return m_showRoot; }
    void SetShowRoot(bool show);
    bool ShowLines() const { return m_showLines; }
    void SetShowLines(bool show) { m_showLines = show; }
    bool ShowButtons() const { return m_showButtons; }
    void SetShowButtons(bool show);
    int Indent() const { return m_indent; }
    void SetIndent(int indent);
    TCanvas *Canvas() const { return m_canvas.get(); }
    void FullExpand();
    void FullCollapse();

    // The node of the widget's item or model index (nil for others).
    static TTreeNode *nodeOf(const QTreeWidgetItem *item);
    TTreeNode *nodeOfIndex(const QModelIndex &index) const;
    QTreeWidget *treeWidget() const;

    TTVChangingEvent OnChanging;
    TTVChangedEvent OnChange;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVCollapsingEvent OnCollapsing;
    TTVExpandedEvent OnCollapsed;
    TTVExpandedEvent OnDeletion;
    TTVCustomDrawItemEvent OnCustomDrawItem;

    // The delegate draws each node through here.
    void drawNode(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index);
    // The selection model asks here before the current node changes.
    bool userChanging(TTreeNode *node);
    void selectionApplied(TTreeNode *node);
    // The control itself is moving the selection or the expansion in the widget.
    bool internalChange() const { return m_internal > 0; }

protected:
    explicit TCustomTreeView(TComponent *owner);
    ~TCustomTreeView() override;

    // Makes a node for the nodes list: descendants give their own node class.
    virtual TTreeNode *CreateNode();
    virtual bool CanChange(TTreeNode *node);
    virtual void Change(TTreeNode *node);
    virtual bool CanExpand(TTreeNode *node);
    virtual void Expand(TTreeNode *node);
    virtual bool CanCollapse(TTreeNode *node);
    virtual void Collapse(TTreeNode *node);
    virtual void Delete(TTreeNode *node);

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    void SaveWidgetState() override;
    void Notification(TComponent *component, TOperation operation) override;
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }
    bool clicksFromMouse() const override { return false; }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    friend class TTreeNodes;
    friend class TTreeNode;

    QModelIndex indexOf(const TTreeNode *node) const;
    // Changes the selection by code, with or without asking.
    void selectNode(TTreeNode *node, bool ask);
    // The selection leaves the node's subtree before it goes, without events.
    void forgetSubtree(TTreeNode *node);
    void nodeExpandedByUser(QTreeWidgetItem *item);
    void nodeCollapsedByUser(QTreeWidgetItem *item);
    void setNodeExpanded(TTreeNode *node, bool expanded);
    void applyItemExpanded(TTreeNode *node, bool expanded);
    // Gives the widget the expanded state of the nodes of the subtree (after it took them).
    void restoreExpanded(TTreeNode *node);
    void applyIcons();
    void applyDecoration();

    OwnedPtr<TTreeNodes> m_items;
    CustomDrawDelegate *m_delegate = nullptr;
    std::unique_ptr<TCanvas> m_canvas;
    TTreeNode *m_selected = nullptr;
    TTreeNode *m_dropTarget = nullptr;
    TCustomImageList *m_images = nullptr;
    TCustomImageList *m_stateImages = nullptr;
    int m_indent = 19;
    bool m_readOnly = false;
    bool m_hideSelection = true;
    bool m_rightClickSelect = false;
    bool m_autoExpand = false;
    bool m_showRoot = true;
    bool m_showLines = true;
    bool m_showButtons = true;
    // Set while the control itself moves the selection or the expansion in the widget.
    int m_internal = 0;
};

class TTreeView : public TCustomTreeView
{
    KIV_CLASS(TTreeView, TCustomTreeView)

protected:
    using TCustomTreeView::TCustomTreeView;
};

} // namespace kiv
