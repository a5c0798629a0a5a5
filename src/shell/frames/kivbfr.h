#pragma once

#include "shell/frames/kivcbfr.h"

namespace kiv {

class TCustomListView;
class TDBTreeListView;
class TListItem;

// The browser frame with a list view of the current node's children beside the object area,
// whose style (large icons, small icons, list) its view actions choose.
class TBrowFrame : public TCustomBrowFrame
{
    KIV_CLASS(TBrowFrame, TCustomBrowFrame)

public:
    static void describe(ClassBuilder<TBrowFrame> &c);

    void IconListActionExecute(TObject *sender);
    void SmallIconActionExecute(TObject *sender);
    void SimpleListActionExecute(TObject *sender);
    // Draws the current style again: large icons, small icons, then the style it had.
    void ListViewActionExecute(TObject *sender);
    void DBTreeListViewCustomDrawItem(
        TCustomListView *sender, TListItem *item, TCustomDrawState state, bool &defaultDraw);

    TGroupBox *TreeListViewGroupBox = nullptr;
    TDBTreeListView *DBTreeListView = nullptr;
    TAction *IconListAction = nullptr;
    TAction *SmallIconAction = nullptr;
    TAction *SimpleListAction = nullptr;
    TAction *ListViewAction = nullptr;

protected:
    using TCustomBrowFrame::TCustomBrowFrame;

    void Init() override;

private:
    void setStyle(TAction *action, int style);
};

} // namespace kiv
