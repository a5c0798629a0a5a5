#include "platform/forms/containers/tcustompanel.h"

#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/controlextent.h"
#include "platform/forms/kernel/controlwidget.h"

#include <QPainter>

#include <algorithm>

namespace kiv {

TRect DrawBevel(TCanvas *canvas, TRect rect, TPanelBevel bevel, int width)
{
    if (bevel == bvNone)
        return rect;
    QPainter *painter = canvas->painter();
    const QColor topLeft = ColorToQColor(bevel == bvRaised ? clBtnHighlight : clBtnShadow);
    const QColor bottomRight = ColorToQColor(bevel == bvRaised ? clBtnShadow : clBtnHighlight);
    for (int i = 0; i < width && rect.Width() > 0 && rect.Height() > 0; ++i) {
        if (painter) {
            const QRect r = rect.toQRect();
            painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
            painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
            painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
            painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
        }
        rect = {rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    }
    return rect;
}

void TCustomPanel::describe(ClassBuilder<TCustomPanel> &c)
{
    c.prop(QStringLiteral("Alignment"), &TCustomPanel::Alignment, &TCustomPanel::SetAlignment)
        .defaultValue(taCenter);
    c.prop(QStringLiteral("BevelInner"), &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner)
        .defaultValue(bvNone);
    c.prop(QStringLiteral("BevelOuter"), &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter)
        .defaultValue(bvRaised);
    c.prop(QStringLiteral("BevelWidth"), &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth)
        .defaultValue(1);
    c.prop(QStringLiteral("BorderStyle"), &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle)
        .defaultValue(bsNone);
    c.prop(QStringLiteral("BorderWidth"), &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth)
        .defaultValue(0);
    c.prop(QStringLiteral("Caption"), &TCustomPanel::Caption, &TCustomPanel::SetCaption);
}

TCustomPanel::TCustomPanel(TComponent *owner)
    : TCustomControl(owner)
{
    initColor(clBtnFace, false);
    SetBounds(0, 0, 185, 41);
}

void TCustomPanel::relayout()
{
    Realign();
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel bevel)
{
    m_bevelInner = bevel;
    relayout();
}

void TCustomPanel::SetBevelOuter(TPanelBevel bevel)
{
    m_bevelOuter = bevel;
    relayout();
}

void TCustomPanel::SetBevelWidth(int width)
{
    m_bevelWidth = std::clamp(width, 1, kMaxControlExtent);
    relayout();
}

void TCustomPanel::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    relayout();
}

void TCustomPanel::AdjustClientRect(TRect &rect) const
{
    TCustomControl::AdjustClientRect(rect);
    int inset = 0;
    if (m_borderStyle == bsSingle)
        inset += 1;
    if (m_bevelOuter != bvNone)
        inset += m_bevelWidth;
    if (m_bevelInner != bvNone)
        inset += m_bevelWidth;
    rect = {rect.Left + inset, rect.Top + inset, rect.Right - inset, rect.Bottom - inset};
}

// Wraps the visible children (aligned ones included) with the frame around them.
void TCustomPanel::AdjustSize()
{
    if (isLoading() || ControlCount() == 0)
        return;
    const auto [right, bottom] = childrenExtent();
    TRect frame = ClientRect();
    AdjustClientRect(frame);
    SetBounds(Left(), Top(), right + (Width() - frame.Right), bottom + (Height() - frame.Bottom));
}

// A panel whose Paint filled all of it is marked opaque, so Qt paints nothing of its parents
// beneath it: nested panels would otherwise fill the same pixels once per level. Learnt from the
// Paint that ran, so that a descendant's Paint that does not fill keeps its parents beneath.
void TCustomPanel::paintWidget(QPainter &painter)
{
    m_paintFilled = false;
    TCustomControl::paintWidget(painter);
    QWidget *own = widget();
    if (!own || own->testAttribute(Qt::WA_OpaquePaintEvent) == m_paintFilled)
        return;
    own->setAttribute(Qt::WA_OpaquePaintEvent, m_paintFilled);
    // Nothing was painted beneath this time: once more, with the parents beneath.
    if (!m_paintFilled)
        own->update();
}

// Before the repaint a new colour causes: a colour that is not opaque needs the parents beneath.
void TCustomPanel::dropOpaque()
{
    if (QWidget *own = widget())
        own->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TCustomPanel::ColorChanged()
{
    dropOpaque();
    TCustomControl::ColorChanged();
}

void TCustomPanel::ParentColorChanged()
{
    dropOpaque();
    TCustomControl::ParentColorChanged();
}

void TCustomPanel::Paint(TCanvas *canvas)
{
    QPainter *painter = canvas->painter();
    if (!painter)
        return;
    TRect rect = ClientRect();
    const QColor fill = ColorToQColor(Color());
    const auto *own = qobject_cast<const TControlWidget *>(widget());
    // A descendant may have moved or clipped the painter before calling this.
    const bool untouched = painter->worldTransform().isIdentity() && !painter->hasClipping();
    // Only what the paint event asks for, a rectangle at a time: a region that leaves out
    // opaque children clips a single fill line by line, several times slower.
    if (own && untouched && !own->paintRegion().isEmpty()) {
        for (const QRect &part : own->paintRegion() & rect.toQRect())
            painter->fillRect(part, fill);
    } else {
        painter->fillRect(rect.toQRect(), fill);
    }
    m_paintFilled = own && untouched && fill.alpha() == 255 && rect.toQRect().contains(own->rect());
    if (m_borderStyle == bsSingle) {
        painter->setPen(ColorToQColor(clWindowFrame));
        painter->drawRect(rect.toQRect().adjusted(0, 0, -1, -1));
        rect = {rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    }
    rect = DrawBevel(canvas, rect, m_bevelOuter, m_bevelWidth);
    rect = {rect.Left + BorderWidth(), rect.Top + BorderWidth(), rect.Right - BorderWidth(),
        rect.Bottom - BorderWidth()};
    rect = DrawBevel(canvas, rect, m_bevelInner, m_bevelWidth);
    const QString caption = Caption();
    if (caption.isEmpty())
        return;
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic;
    flags |= m_alignment == taCenter    ? Qt::AlignHCenter
        : m_alignment == taRightJustify ? Qt::AlignRight
                                        : Qt::AlignLeft;
    painter->setFont(Font()->toQFont());
    painter->setPen(ColorToQColor(Font()->Color() == clDefault ? clBtnText : Font()->Color()));
    painter->drawText(rect.toQRect(), flags, caption);
}

} // namespace kiv
