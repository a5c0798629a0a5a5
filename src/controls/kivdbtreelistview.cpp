/*
 * Shows the children of a tree's selected node as list items that own copies of the node objects.
 * Opening an item hands its copy's key to the tree, which navigates there. Each copy is freed with
 * its item, in Delete or, for items still present at the end, in runDestruction.
 */
#include "controls/kivdbtreelistview.h"

#include "controls/kivdbnodeobject.h"
#include "controls/kivdbtreeview.h"
#include "controls/text/ttextformat.h"
#include "controls/text/ttextstyle.h"
#include "controls/text/ttextstyles.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tfont.h"

namespace kiv {

void TDBTreeListView::describe(ClassBuilder<TDBTreeListView> &c)
{
    c.prop(QStringLiteral("Items"), &TDBTreeListView::Items, &TDBTreeListView::SetItems);
    c.prop(QStringLiteral("OnOpenItem"), &TDBTreeListView::OnOpenItem);
}

TDBNodeObject *TDBTreeListView::ItemObject(const TListItem *item)
{
    return item ? dynamic_cast<TDBNodeObject *>(item->Data()) : nullptr;
}

void TDBTreeListView::OpenItem()
{
    TListItem *item = Selected();
    if (!item)
        return;
    // The handler may change the selection or detach the tree, so both are read again before
    // navigating.
    OnOpenItem(this, item);
    item = Selected();
    if (item && m_tree)
        m_tree->GotoNodeId(NodeObjectKey(ItemObject(item)));
}

void TDBTreeListView::ClearItems()
{
    Items()->Clear();
}

void TDBTreeListView::DblClick()
{
    inherited::DblClick();
    OpenItem();
}

void TDBTreeListView::Delete(TListItem *item)
{
    inherited::Delete(item);
    if (TDBNodeObject *copy = ItemObject(item)) {
        // Cleared before Free, so the item does not hold a pointer to freed memory.
        item->SetData(nullptr);
        copy->Free();
    }
}

void TDBTreeListView::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    // From here on OpenItem raises its event but navigates nowhere.
    if (operation == opRemove && component == m_tree)
        m_tree = nullptr;
}

void TDBTreeListView::runDestruction()
{
    // Items go without Delete while the view is destroyed: the copies are freed here.
    for (int i = 0; i < Items()->Count(); ++i) {
        TListItem *item = Items()->Item(i);
        if (TDBNodeObject *copy = ItemObject(item)) {
            item->SetData(nullptr);
            copy->Free();
        }
    }
    inherited::runDestruction();
}

void ApplyTreeListItemStyle(
    TCustomListView *listView, TListItem *item, TCustomDrawState state, bool &defaultDraw)
{
    defaultDraw = true;
    TDBNodeObject *object = TDBTreeListView::ItemObject(item);
    // Style numbers start at 1; with 0 or less the font stays as it was.
    if (!listView || !object || object->TextStyle <= 0)
        return;
    TTextStyles *styles = TextStyles();
    const QString name
        = (state.contains(cdsSelected) ? QStringLiteral("TreeS") : QStringLiteral("Tree"))
        + QString::number(object->TextStyle);
    TTextStyle *style = styles ? styles->FindStyle(name) : nullptr;
    // Default drawing stays on, so it draws the text with the font put into the canvas here.
    if (style && style->Format())
        listView->Canvas()->Font()->Assign(style->Format()->Font());
}

} // namespace kiv
