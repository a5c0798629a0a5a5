/*
 * Switches the child list beside the tree between its drawing styles and links it to the tree.
 * Init attaches the list after the base class has set the tree up; from then on the three style
 * handlers go through setStyle, which updates the list's style, the checked action and the image
 * of ListViewAction together. A fourth handler redraws the list without touching the choice.
 */
#include "shell/frames/kivbfr.h"

#include "controls/kivdbtreelistview.h"
#include "controls/kivdbtreeview.h"
#include "platform/classes/classregistry.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tcustomgroupbox.h"
#include "platform/forms/controls/tlistview.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TBrowFrame::describe(ClassBuilder<TBrowFrame> &c)
{
    c.method<&TBrowFrame::IconListActionExecute>(u"IconListActionExecute"_s);
    c.method<&TBrowFrame::SmallIconActionExecute>(u"SmallIconActionExecute"_s);
    c.method<&TBrowFrame::SimpleListActionExecute>(u"SimpleListActionExecute"_s);
    c.method<&TBrowFrame::ListViewActionExecute>(u"ListViewActionExecute"_s);
    c.method<&TBrowFrame::DBTreeListViewCustomDrawItem>(u"DBTreeListViewCustomDrawItem"_s);
    c.field(u"TreeListViewGroupBox"_s, &TBrowFrame::TreeListViewGroupBox);
    c.field(u"DBTreeListView"_s, &TBrowFrame::DBTreeListView);
    c.field(u"IconListAction"_s, &TBrowFrame::IconListAction);
    c.field(u"SmallIconAction"_s, &TBrowFrame::SmallIconAction);
    c.field(u"SimpleListAction"_s, &TBrowFrame::SimpleListAction);
    c.field(u"ListViewAction"_s, &TBrowFrame::ListViewAction);
}

void TBrowFrame::Init()
{
    // The base Init binds the tree to its data sources through TreeData, so it runs before the
    // list is attached. rebuildTree later takes the list off the tree for a while and puts the
    // same one back.
    inherited::Init();
    if (DBTreeView && DBTreeListView)
        DBTreeView->SetListView(DBTreeListView);
}

void TBrowFrame::setStyle(TAction *action, int style)
{
    if (DBTreeListView)
        DBTreeListView->SetViewStyle(TViewStyle(style));
    // The image shown on ListViewAction is copied from the chosen action, so it tells which style
    // is in force.
    if (action) {
        action->SetChecked(true);
        if (ListViewAction)
            ListViewAction->SetImageIndex(action->ImageIndex());
    }
}

void TBrowFrame::IconListActionExecute(TObject *)
{
    setStyle(IconListAction, vsIcon);
}

void TBrowFrame::SmallIconActionExecute(TObject *)
{
    setStyle(SmallIconAction, vsSmallIcon);
}

void TBrowFrame::SimpleListActionExecute(TObject *)
{
    setStyle(SimpleListAction, vsList);
}

void TBrowFrame::ListViewActionExecute(TObject *)
{
    if (!DBTreeListView)
        return;
    // The style is read before the two detours, because each SetViewStyle overwrites it. Going
    // round setStyle leaves the checked action and the image as they were.
    const TViewStyle style = DBTreeListView->ViewStyle();
    DBTreeListView->SetViewStyle(vsIcon);
    DBTreeListView->SetViewStyle(vsSmallIcon);
    DBTreeListView->SetViewStyle(style);
}

void TBrowFrame::DBTreeListViewCustomDrawItem(
    TCustomListView *sender, TListItem *item, TCustomDrawState state, bool &defaultDraw)
{
    ApplyTreeListItemStyle(sender, item, state, defaultDraw);
}

} // namespace kiv
