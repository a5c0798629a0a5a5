/*
 * Draws one of six shapes inside the control's bounds with a pen and a brush it owns. Callers can
 * change either object in place or assign another to it; both objects report to StyleChanged,
 * which asks for a repaint. Paint then works out the rectangle afresh from the current size and
 * pen width.
 */
#include "platform/forms/graphics/tshape.h"

#include <QPainter>

namespace kiv {

void TShape::describe(ClassBuilder<TShape> &c)
{
    c.prop(QStringLiteral("Brush"), &TShape::Brush, &TShape::SetBrush);
    c.prop(QStringLiteral("Pen"), &TShape::Pen, &TShape::SetPen);
    c.prop(QStringLiteral("Shape"), &TShape::Shape, &TShape::SetShape).defaultValue(stRectangle);
    c.method<&TShape::StyleChanged>(QStringLiteral("StyleChanged"));
}

TShape::TShape(TComponent *owner)
    : TGraphicControl(owner)
    , m_pen(std::make_unique<TPen>())
    , m_brush(std::make_unique<TBrush>())
{
    m_pen->OnChange = MakeMethod<&TShape::StyleChanged>(this);
    m_brush->OnChange = MakeMethod<&TShape::StyleChanged>(this);
    SetBounds(0, 0, 65, 65);
}

TShape::~TShape() = default;

void TShape::SetShape(TShapeType shape)
{
    m_shape = shape;
    Invalidate();
}

void TShape::StyleChanged(TObject *)
{
    Invalidate();
}

void TShape::Paint(TCanvas *canvas)
{
    canvas->SetPen(m_pen.get());
    canvas->SetBrush(m_brush.get());
    // Half the pen lies outside the outline, so the shape shrinks to keep a thick pen within the
    // bounds. In a control 65 wide a pen of 5 gives an inset of 2 and a width of 61.
    const int inset = m_pen->Width() / 2;
    int left = inset;
    int top = inset;
    int width = Width() - inset * 2;
    int height = Height() - inset * 2;
    const bool square = m_shape == stSquare || m_shape == stRoundSquare || m_shape == stCircle;
    if (square) {
        // The shorter side decides and the rest is split evenly: 65 by 41 gives a side of 41,
        // moved 12 to the right.
        const int side = std::min(width, height);
        left += (width - side) / 2;
        top += (height - side) / 2;
        width = height = side;
    }
    switch (m_shape) {
    case stRectangle:
    case stSquare:
        canvas->Rectangle(left, top, left + width, top + height);
        break;
    case stRoundRect:
    case stRoundSquare:
        if (QPainter *painter = canvas->painter()) {
            painter->setPen(m_pen->toQPen());
            painter->setBrush(m_brush->toQBrush());
            const int radius = std::min(width, height) / 4;
            // Qt's outline reaches one pixel past the rectangle's size, hence the minus one.
            painter->drawRoundedRect(QRect(left, top, width - 1, height - 1), radius, radius);
        }
        break;
    default:
        canvas->Ellipse(left, top, left + width, top + height);
        break;
    }
}

} // namespace kiv
