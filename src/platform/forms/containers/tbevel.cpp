/*
 * Draws a decorative box, frame or single line out of two system colours, a dark and a light one.
 * The setters store the new shape or style and invalidate the control; Paint then reads both
 * fields, picks the order of the colours from the style and the lines from the shape.
 */
#include "platform/forms/containers/tbevel.h"

#include <QPainter>

namespace kiv {

void TBevel::describe(ClassBuilder<TBevel> &c)
{
    c.prop(QStringLiteral("Shape"), &TBevel::Shape, &TBevel::SetShape).defaultValue(bsBox);
    c.prop(QStringLiteral("Style"), &TBevel::Style, &TBevel::SetStyle).defaultValue(bsLowered);
}

TBevel::TBevel(TComponent *owner)
    : TGraphicControl(owner)
{
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape shape)
{
    m_shape = shape;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle style)
{
    m_style = style;
    Invalidate();
}

// Each line is a dark line with a light one beside it (sunken), or the other way (raised).
void TBevel::Paint(TCanvas *canvas)
{
    QPainter *painter = canvas->painter();
    if (!painter)
        return;
    const QColor first = ColorToQColor(m_style == bsLowered ? clBtnShadow : clBtnHighlight);
    const QColor second = ColorToQColor(m_style == bsLowered ? clBtnHighlight : clBtnShadow);
    const int w = Width();
    const int h = Height();
    const auto hline = [&](int y, const QColor &color) { painter->fillRect(0, y, w, 1, color); };
    const auto vline = [&](int x, const QColor &color) { painter->fillRect(x, 0, 1, h, color); };
    switch (m_shape) {
    case bsBox:
        painter->fillRect(0, 0, w, 1, first);
        painter->fillRect(0, 0, 1, h, first);
        // The second colour is filled last, so it also takes the top right and bottom left corner
        // pixels.
        painter->fillRect(0, h - 1, w, 1, second);
        painter->fillRect(w - 1, 0, 1, h, second);
        break;
    case bsFrame:
        painter->setPen(first);
        // drawRect with a one-pixel pen covers one pixel more than the size given: at a width of
        // 50 this rectangle spans columns 0 to 48 and the next one 1 to 49, just inside the
        // control.
        painter->drawRect(0, 0, w - 2, h - 2);
        painter->setPen(second);
        painter->drawRect(1, 1, w - 2, h - 2);
        break;
    case bsTopLine:
        hline(0, first);
        hline(1, second);
        break;
    case bsBottomLine:
        hline(h - 2, first);
        hline(h - 1, second);
        break;
    case bsLeftLine:
        vline(0, first);
        vline(1, second);
        break;
    case bsRightLine:
        vline(w - 2, first);
        vline(w - 1, second);
        break;
    }
}

} // namespace kiv
