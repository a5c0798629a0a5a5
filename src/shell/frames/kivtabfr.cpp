/*
 * Hosts a page control whose parent panel can shrink to the tab row and grow back. Placing the
 * frame and releasing the mouse on the tabs both lead to AdjustLayout, which compares the current
 * tab with the one remembered from the previous call. ViewTabActionExecute is separate: it shows
 * or hides the whole parent.
 */
#include "shell/frames/kivtabfr.h"

#include "controls/kivctrls.h"
#include "foundation/kivsys.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/kernel/tcustomform.h"

namespace kiv {

namespace kivtabfr {

// Below this a parent panel counts as collapsed; above the next its splitter shows.
constexpr int kRestoreBelow = 33;
// In whole pixels the two limits meet: 32 is collapsed and hides the splitter, 33 is open and
// shows it. kCollapsedHeight (28) must stay under both, or a collapsed panel would not be
// recognised as such.
constexpr int kSplitterAbove = 32;

} // namespace kivtabfr

void TTabFrame::describe(ClassBuilder<TTabFrame> &c)
{
    c.method<&TTabFrame::ViewTabActionExecute>(QStringLiteral("ViewTabActionExecute"));
    c.method<&TTabFrame::PageControlMouseUp>(QStringLiteral("PageControlMouseUp"));
    c.field(QStringLiteral("PageControl"), &TTabFrame::PageControl);
    c.field(QStringLiteral("ViewTabAction"), &TTabFrame::ViewTabAction);
}

void TTabFrame::Init()
{
    inherited::Init();
    if (auto *owner = dynamic_cast<TWinControl *>(Owner()))
        SetParent(owner);
    if (ViewTabAction)
        ViewTabAction->SetChecked(Parent() && Parent()->Visible());
    TCustomForm *host = nullptr;
    // Only a frame with no form among its owners is given flat tabs here, and flat tabs are what
    // AdjustLayout requires for collapsing.
    if (!FindOwnerOfClass(this, host)) {
        if (PageControl)
            PageControl->SetStyle(tsFlatButtons);
        SetColor(clBtnFace);
        AdjustLayout();
    }
}

void TTabFrame::SetParent(TWinControl *parent)
{
    inherited::SetParent(parent);
    if (!PageControl)
        return;
    // Remembering the current tab first makes AdjustLayout treat it as clicked again, so a
    // flat-tabbed panel of 33 or more collapses as the frame is placed on it.
    m_lastTabIndex = PageControl->TabIndex();
    AdjustLayout();
}

void TTabFrame::ViewTabActionExecute(TObject *)
{
    if (!Parent()) {
        auto *owner = dynamic_cast<TWinControl *>(Owner());
        if (!owner)
            return;
        SetParent(owner);
    }
    TWinControl *parent = Parent();
    // The parent is switched, not the frame, so everything else on that parent appears and
    // disappears with it.
    parent->SetVisible(!parent->Visible());
    if (ViewTabAction)
        ViewTabAction->SetChecked(parent->Visible());
}

void TTabFrame::PageControlMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    AdjustLayout();
}

void TTabFrame::AdjustLayout()
{
    SetColor(clBtnFace);
    TWinControl *parent = Parent();
    auto *panel = dynamic_cast<TCustomPanel *>(parent);
    if (panel)
        panel->SetColor(clBtnFace);
    auto *splitterPanel = dynamic_cast<TSplitterPanel *>(parent);
    if (splitterPanel && splitterPanel->Splitter())
        splitterPanel->Splitter()->SetColor(clBtnFace);
    // A panel aligned to the whole client area is left out, as are tabs of another style; they
    // only get the colours.
    if (panel && PageControl && PageControl->Style() == tsFlatButtons
        && panel->Align() != alClient) {
        // From a height of 200, a click on the active tab saves 200 and sets 28, which hides the
        // splitter. The next click, on whichever tab, finds 28 < 33 and restores 200. Choosing
        // another tab while open leaves the height alone.
        if (panel->Height() < kivtabfr::kRestoreBelow) {
            panel->SetHeight(m_savedHeight);
        } else if (PageControl->TabIndex() == m_lastTabIndex) {
            // The active tab was clicked again: only the tab row stays.
            m_savedHeight = panel->Height();
            panel->SetHeight(kCollapsedHeight);
        }
        panel->SetTop(1);
        if (splitterPanel && splitterPanel->Splitter()) {
            splitterPanel->Splitter()->SetTop(1);
            splitterPanel->Splitter()->SetVisible(panel->Height() > kivtabfr::kSplitterAbove);
        }
    }
    // Stays last: stored earlier, the index would always equal the current tab, and every click on
    // an open panel would collapse it.
    if (PageControl)
        m_lastTabIndex = PageControl->TabIndex();
}

} // namespace kiv
