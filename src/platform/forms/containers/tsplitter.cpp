/*
 * Lets the user drag a bar to resize the neighbouring control that shares its Align. MouseDown
 * picks that control and records the starting pointer and size, MouseMove turns pointer travel
 * into a clamped new size, and MouseUp applies it and fires OnMoved. The three share m_control,
 * m_startPointer, m_startSize and m_newSize, which mean something only while m_control is set.
 */
#include "platform/forms/containers/tsplitter.h"

#include "platform/forms/kernel/twincontrol.h"

#include <QPainter>

namespace kiv {

void TSplitter::describe(ClassBuilder<TSplitter> &c)
{
    // Align and Cursor defaults match the state the constructor leaves through SetAlign(alLeft).
    c.inheritedProp(QStringLiteral("Align")).defaultValue(alLeft);
    c.inheritedProp(QStringLiteral("Cursor")).defaultValue(crHSplit);
    c.prop(QStringLiteral("Beveled"), &TSplitter::Beveled, &TSplitter::SetBeveled)
        .defaultValue(false);
    c.prop(QStringLiteral("MinSize"), &TSplitter::MinSize, &TSplitter::SetMinSize).defaultValue(30);
    c.prop(QStringLiteral("ResizeStyle"), &TSplitter::ResizeStyle, &TSplitter::SetResizeStyle)
        .defaultValue(rsPattern);
    c.prop(QStringLiteral("OnMoved"), &TSplitter::OnMoved);
}

TSplitter::TSplitter(TComponent *owner)
    : TGraphicControl(owner)
{
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
}

void TSplitter::SetAlign(TAlign align)
{
    TGraphicControl::SetAlign(align);
    // Each change of Align overwrites the cursor, so a custom Cursor has to be set afterwards.
    SetCursor(align == alTop || align == alBottom ? crVSplit : crHSplit);
}

void TSplitter::SetBeveled(bool beveled)
{
    m_beveled = beveled;
    Invalidate();
}

int TSplitter::sizeOf(const TControl *control) const
{
    return horizontal() ? control->Width() : control->Height();
}

// The visible control of the same Align whose edge meets the splitter's near edge.
TControl *TSplitter::ResizedControl() const
{
    TWinControl *parent = Parent();
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl *control = parent->Controls(i);
        if (control == this || !control->Visible() || control->Align() != Align())
            continue;
        bool meets = false;
        switch (Align()) {
        case alLeft:
            // The edges must match exactly: a control at Left 0 with Width 100 is found by a
            // splitter at Left 100, but not by one at 101.
            meets = control->Left() + control->Width() == Left();
            break;
        case alRight:
            meets = control->Left() == Left() + Width();
            break;
        case alTop:
            meets = control->Top() + control->Height() == Top();
            break;
        case alBottom:
            meets = control->Top() == Top() + Height();
            break;
        default:
            break;
        }
        if (meets)
            return control;
    }
    return nullptr;
}

// The largest size that leaves MinSize for what the side-aligned controls do not take.
int TSplitter::maxSize() const
{
    TWinControl *parent = Parent();
    int taken = 0;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        const TControl *control = parent->Controls(i);
        // The dragged control is left out because its size is what is being worked out. The
        // splitter itself is counted, since it takes room too.
        if (control == m_control.get() || !control->Visible())
            continue;
        const bool sameAxis = horizontal()
            ? (control->Align() == alLeft || control->Align() == alRight)
            : (control->Align() == alTop || control->Align() == alBottom);
        if (sameAxis)
            taken += sizeOf(control);
    }
    // The border and bevels take their part of the parent before any aligned control.
    const TRect area = parent->alignedClientRect();
    const int extent = horizontal() ? area.Width() : area.Height();
    // In a 400 wide area with a 3 wide splitter and MinSize 30, the limit is 400 - 3 - 30 = 367.
    // The outer max keeps the result from dropping below MinSize, which std::clamp in MouseMove
    // needs for a valid range.
    return std::max(extent - taken - m_minSize, m_minSize);
}

int TSplitter::pointerAlong(int x, int y) const
{
    // Screen coordinates stay steady when the splitter moves during an rsUpdate drag; local ones
    // would shift along with it.
    const TPoint global = ClientToScreen({x, y});
    return horizontal() ? global.X : global.Y;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    m_control = ResizedControl();
    if (!m_control)
        return;
    m_startPointer = pointerAlong(x, y);
    m_startSize = sizeOf(m_control.get());
    // -1 means no movement yet, so a plain click neither resizes nor fires OnMoved.
    m_newSize = -1;
}

void TSplitter::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!m_control || !shift.contains(ssLeft))
        return;
    int delta = pointerAlong(x, y) - m_startPointer;
    // A right or bottom control grows as the pointer moves towards the start: from 295 to 275 the
    // delta is -20, which becomes +20 and takes a size of 100 to 120.
    if (Align() == alRight || Align() == alBottom)
        delta = -delta;
    m_newSize = std::clamp(m_startSize + delta, m_minSize, maxSize());
    if (m_resizeStyle == rsUpdate)
        resizeTo(m_newSize);
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (button != mbLeft || !m_control)
        return;
    // Must come before the reset, as resizeTo() works on m_control. After an rsUpdate drag the
    // size usually matches already and the call does nothing.
    if (m_newSize >= 0)
        resizeTo(m_newSize);
    m_control.reset();
    if (m_newSize >= 0)
        OnMoved(this);
    m_newSize = -1;
}

void TSplitter::resizeTo(int size)
{
    TControl *control = m_control.get();
    if (!control || sizeOf(control) == size)
        return;
    if (horizontal()) {
        // The edge on the parent's side stays fixed. An alRight control at Left 300 with Width 100
        // that grows to 120 moves to Left 280, so its right edge remains at 400.
        const int left
            = Align() == alRight ? control->Left() + control->Width() - size : control->Left();
        control->SetBounds(left, control->Top(), size, control->Height());
    } else {
        const int top
            = Align() == alBottom ? control->Top() + control->Height() - size : control->Top();
        control->SetBounds(control->Left(), top, control->Width(), size);
    }
}

void TSplitter::Paint(TCanvas *canvas)
{
    QPainter *painter = canvas->painter();
    if (!painter)
        return;
    painter->fillRect(0, 0, Width(), Height(), ColorToQColor(Color()));
    if (!m_beveled)
        return;
    // The bevel is one pixel wide: a highlight on the left or top edge and a shadow on the
    // opposite one.
    painter->fillRect(0, 0, horizontal() ? 1 : Width(), horizontal() ? Height() : 1,
        ColorToQColor(clBtnHighlight));
    if (horizontal())
        painter->fillRect(Width() - 1, 0, 1, Height(), ColorToQColor(clBtnShadow));
    else
        painter->fillRect(0, Height() - 1, Width(), 1, ColorToQColor(clBtnShadow));
}

} // namespace kiv
