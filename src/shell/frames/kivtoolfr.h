#pragma once

#include "shell/frames/kivafr.h"

namespace kiv {

class TAction;
class TMenuItem;
class TPanel;
class TToolBar;

// A frame with a tool-bar area at its top: a tool bar on the left and one on the right, which
// the view action hides and shows.
class TToolFrame : public TActionFrame
{
    KIV_CLASS(TToolFrame, TActionFrame)

public:
    static void describe(ClassBuilder<TToolFrame> &c);

    // Hides or shows the whole tool area when it holds nothing but the bar panel, else the bar
    // panel alone.
    void ToolBarViewActionExecute(TObject *sender);

    TPanel *ToolFormPanel = nullptr;
    TPanel *ToolBarPanel = nullptr;
    TPanel *ToolBarSecPanel = nullptr;
    TToolBar *ToolBar = nullptr;
    TPanel *RightToolBarSecPanel = nullptr;
    TToolBar *RightToolBar = nullptr;
    TAction *ToolBarViewAction = nullptr;
    TMenuItem *ViewMI = nullptr;
    TMenuItem *ToolBarViewMI = nullptr;

protected:
    using TActionFrame::TActionFrame;
};

} // namespace kiv
