/*
 * Drags a dialog by its title panel. Mouse down stores the pointer as the anchor, each move then
 * shifts the form by the pointer's distance from it, and mouse up drops the anchor. Moves that
 * come without a press change nothing.
 */
#include "shell/dialogs/kivresf.h"

#include "controls/kivpanel.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/graphics/tshape.h"

namespace kiv {

void TResultForm::describe(ClassBuilder<TResultForm> &c)
{
    c.prop(QStringLiteral("Caption"), &TResultForm::Caption, &TResultForm::SetCaption);
    c.method<&TResultForm::FormCreate>(QStringLiteral("FormCreate"));
    c.method<&TResultForm::ResultPanelDblClick>(QStringLiteral("ResultPanelDblClick"));
    c.method<&TResultForm::ResultPanelMouseDown>(QStringLiteral("ResultPanelMouseDown"));
    c.method<&TResultForm::ResultPanelMouseMove>(QStringLiteral("ResultPanelMouseMove"));
    c.method<&TResultForm::ResultPanelMouseUp>(QStringLiteral("ResultPanelMouseUp"));
    c.field(QStringLiteral("TopPanel"), &TResultForm::TopPanel);
    c.field(QStringLiteral("CancelBtn"), &TResultForm::CancelBtn);
    c.field(QStringLiteral("ResShape1"), &TResultForm::ResShape1);
    c.field(QStringLiteral("OkBtn"), &TResultForm::OkBtn);
    c.field(QStringLiteral("ResShape2"), &TResultForm::ResShape2);
}

void TResultForm::SetCaption(const QString &caption)
{
    TUtilForm::SetCaption(caption);
    if (TopPanel && !TopPanel->ParentFont())
        TopPanel->SetCaption(caption);
}

void TResultForm::FormCreate(TObject *)
{
    clearAnchor();
}

void TResultForm::ResultPanelDblClick(TObject *)
{
    // Dropped before the resize, as a move with the anchor still set would shift the window just
    // maximized or restored.
    clearAnchor();
    SetWindowState(WindowState() == wsNormal ? wsMaximized : wsNormal);
}

void TResultForm::ResultPanelMouseDown(TObject *, TMouseButton, TShiftState, int x, int y)
{
    m_anchorX = x;
    m_anchorY = y;
}

void TResultForm::ResultPanelMouseMove(TObject *, TShiftState, int x, int y)
{
    if (m_anchorX == -1 && m_anchorY == -1)
        return;
    // x and y are relative to the panel, which travels with the form. Pressed at x 10 and moved to
    // 15, a form at Left 100 goes to 105, and the pointer is at 10 again.
    SetLeft(x + Left() - m_anchorX);
    SetTop(y + Top() - m_anchorY);
}

void TResultForm::ResultPanelMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    clearAnchor();
}

} // namespace kiv
