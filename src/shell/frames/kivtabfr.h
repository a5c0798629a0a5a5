#pragma once

#include "shell/frames/kivafr.h"

namespace kiv {

class TAction;
class TPageControl;
class TWinControl;

// A frame holding a page control. On a panel of its own with flat tabs it collapses to its tab
// row when the active tab is clicked again, and comes back on the next click.
class TTabFrame : public TActionFrame
{
    KIV_CLASS(TTabFrame, TActionFrame)

public:
    static void describe(ClassBuilder<TTabFrame> &c);

    // The height of a parent that shows only the tab row.
    static constexpr int kCollapsedHeight = 28;

    void ViewTabActionExecute(TObject *sender);
    void PageControlMouseUp(TObject *sender, TMouseButton button, TShiftState shift, int x, int y);
    void SetParent(TWinControl *parent) override;
    // Colours, then collapses or restores the parent panel (see the class comment) and keeps the
    // current tab for the next time.
    void AdjustLayout();

    int LastTabIndex() const { return m_lastTabIndex; }
    int SavedHeight() const { return m_savedHeight; }

    TPageControl *PageControl = nullptr;
    TAction *ViewTabAction = nullptr;

protected:
    using TActionFrame::TActionFrame;

    void Init() override;

private:
    int m_lastTabIndex = -1;
    int m_savedHeight = 0;
};

} // namespace kiv
