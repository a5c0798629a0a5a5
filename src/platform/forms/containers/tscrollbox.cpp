/*
 * Wraps a QScrollArea around a separate content widget, which clientWidget() returns in place of
 * the outer frame. The content's size is worked out by fitContent(), which runs once the widget
 * exists and again after each alignment pass.
 */
#include "platform/forms/containers/tscrollbox.h"

#include <QScrollArea>

namespace kiv {

void TScrollBox::describe(ClassBuilder<TScrollBox> &c)
{
    c.prop(QStringLiteral("BorderStyle"), &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle)
        .defaultValue(bsSingle);
}

TScrollBox::TScrollBox(TComponent *owner)
    : TScrollingWinControl(owner)
{
    SetBounds(0, 0, 185, 41);
}

void TScrollBox::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    // Without a widget only the field changes; WidgetCreated() applies it later.
    if (auto *area = qobject_cast<QScrollArea *>(widget()))
        area->setFrameShape(style == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

QWidget *TScrollBox::clientWidget() const
{
    const auto *area = qobject_cast<const QScrollArea *>(widget());
    return area ? area->widget() : widget();
}

QWidget *TScrollBox::CreateWidget(QWidget *parentWidget)
{
    auto *area = new QScrollArea(parentWidget);
    // The scroll area takes ownership of this content widget.
    area->setWidget(new QWidget);
    // Qt must leave the content's size alone, since fitContent() sets it.
    area->setWidgetResizable(false);
    return area;
}

void TScrollBox::WidgetCreated()
{
    TScrollingWinControl::WidgetCreated();
    auto *area = static_cast<QScrollArea *>(widget());
    area->setFrameShape(m_borderStyle == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
    attachWidgetPart(area->widget());
    fitContent();
}

void TScrollBox::AlignControls(TControl *control, TRect &rect)
{
    TScrollingWinControl::AlignControls(control, rect);
    // Runs after the inherited alignment because childrenExtent() depends on where the children
    // ended up.
    fitContent();
}

// The content is as large as the children reach, and at least as large as the box.
void TScrollBox::fitContent()
{
    auto *area = qobject_cast<QScrollArea *>(widget());
    if (!area)
        return;
    const auto [right, bottom] = childrenExtent();
    const QSize viewport = area->viewport()->size();
    // Children reaching 300 x 20 in a 180 x 40 viewport give content of 300 x 40, so only sideways
    // scrolling is needed.
    area->widget()->resize(std::max(right, viewport.width()), std::max(bottom, viewport.height()));
}

} // namespace kiv
