/*
 * Publishes the tool-bar area's controls by name and switches that area on and off. The view
 * action's checked state decides what is shown, and the handler flips it itself.
 */
#include "shell/frames/kivtoolfr.h"

#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/ttoolbar.h"

namespace kiv {

void TToolFrame::describe(ClassBuilder<TToolFrame> &c)
{
    c.method<&TToolFrame::ToolBarViewActionExecute>(QStringLiteral("ToolBarViewActionExecute"));
    c.field(QStringLiteral("ToolFormPanel"), &TToolFrame::ToolFormPanel);
    c.field(QStringLiteral("ToolBarPanel"), &TToolFrame::ToolBarPanel);
    c.field(QStringLiteral("ToolBarSecPanel"), &TToolFrame::ToolBarSecPanel);
    c.field(QStringLiteral("ToolBar"), &TToolFrame::ToolBar);
    c.field(QStringLiteral("RightToolBarSecPanel"), &TToolFrame::RightToolBarSecPanel);
    c.field(QStringLiteral("RightToolBar"), &TToolFrame::RightToolBar);
    c.field(QStringLiteral("ToolBarViewAction"), &TToolFrame::ToolBarViewAction);
    c.field(QStringLiteral("ViewMI"), &TToolFrame::ViewMI);
    c.field(QStringLiteral("ToolBarViewMI"), &TToolFrame::ToolBarViewMI);
}

void TToolFrame::ToolBarViewActionExecute(TObject *)
{
    if (!ToolBarViewAction)
        return;
    const bool shown = !ToolBarViewAction->Checked();
    ToolBarViewAction->SetChecked(shown);
    // If the bar panel is the area's only control, the whole area goes, so no empty strip remains.
    // With two or more controls in it, only the bar panel is switched and the others stay visible.
    TPanel *area
        = ToolFormPanel && ToolFormPanel->ControlCount() == 1 ? ToolFormPanel : ToolBarPanel;
    // With neither panel present the action still changes its check mark.
    if (area)
        area->SetVisible(shown);
}

} // namespace kiv
