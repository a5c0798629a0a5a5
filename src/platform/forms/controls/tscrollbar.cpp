/*
 * Runs a scroll bar whose range, position and steps are held in the control and pushed to a
 * QScrollBar by apply(). Moves made in the widget come back through valueChanged to SetPosition.
 * The m_applying flag tells those moves from the signals that apply() itself sets off.
 */
#include "platform/forms/controls/tscrollbar.h"

#include "platform/ui/exceptionboundary.h"

#include <QScrollBar>

namespace kiv {

void TScrollBar::describe(ClassBuilder<TScrollBar> &c)
{
    c.prop(QStringLiteral("Kind"), &TScrollBar::Kind, &TScrollBar::SetKind)
        .defaultValue(sbHorizontal);
    c.prop(QStringLiteral("LargeChange"), &TScrollBar::LargeChange, &TScrollBar::SetLargeChange)
        .defaultValue(1);
    c.prop(QStringLiteral("Max"), &TScrollBar::Max, &TScrollBar::SetMax).defaultValue(100);
    c.prop(QStringLiteral("Min"), &TScrollBar::Min, &TScrollBar::SetMin).defaultValue(0);
    c.prop(QStringLiteral("PageSize"), &TScrollBar::PageSize, &TScrollBar::SetPageSize)
        .defaultValue(0);
    c.prop(QStringLiteral("Position"), &TScrollBar::Position, &TScrollBar::SetPosition)
        .defaultValue(0);
    c.prop(QStringLiteral("SmallChange"), &TScrollBar::SmallChange, &TScrollBar::SetSmallChange)
        .defaultValue(1);
    c.prop(QStringLiteral("OnChange"), &TScrollBar::OnChange);
}

TScrollBar::TScrollBar(TComponent *owner)
    : TWinControl(owner)
{
    m_defaultTabStop = true;
    SetTabStop(true);
    SetBounds(0, 0, 121, 17);
}

void TScrollBar::SetKind(TScrollBarKind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    // Turning the bar swaps its width and height, so 121 by 17 becomes 17 by 121. While loading,
    // the bounds are left as they are, so that a stored size is not swapped.
    if (!isLoading())
        SetBounds(Left(), Top(), Height(), Width());
    apply();
}

void TScrollBar::SetSmallChange(int value)
{
    m_smallChange = std::max(value, 1);
    apply();
}

void TScrollBar::SetLargeChange(int value)
{
    m_largeChange = std::max(value, 1);
    apply();
}

void TScrollBar::SetPageSize(int value)
{
    m_pageSize = std::max(value, 0);
    apply();
}

void TScrollBar::SetParams(int position, int min, int max)
{
    // While a stored form is read, Min and Max may come in any order.
    if (!isLoading())
        max = std::max(max, min);
    const int clamped = isLoading() ? position : std::clamp(position, min, max);
    // Compared before the members are overwritten. A new limit can move the position too: passing
    // position 80 with a maximum of 50 gives 50 and fires OnChange, which comes last so that its
    // handler sees the new values.
    const bool moved = clamped != m_position;
    m_min = min;
    m_max = max;
    m_position = clamped;
    apply();
    if (moved && !isLoading())
        OnChange(this);
}

QWidget *TScrollBar::CreateWidget(QWidget *parentWidget)
{
    return new QScrollBar(parentWidget);
}

void TScrollBar::WidgetCreated()
{
    TWinControl::WidgetCreated();
    apply();
    QObject::connect(
        static_cast<QScrollBar *>(widget()), &QScrollBar::valueChanged, guarded([this](int value) {
            // Without this check, a range change in apply() could make the widget clamp its old
            // value and report it back over m_position before the new one is set.
            if (!m_applying)
                SetPosition(value);
        }));
}

void TScrollBar::apply()
{
    auto *bar = qobject_cast<QScrollBar *>(widget());
    if (!bar)
        return;
    m_applying = true;
    bar->setOrientation(m_kind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    // The widget's range ends one page before Max: with Max 100 and PageSize 20 it stops at 80. A
    // position of 95 then shows at 80, while m_position stays 95.
    bar->setRange(m_min, std::max(m_max - m_pageSize, m_min));
    bar->setSingleStep(m_smallChange);
    // LargeChange counts only while PageSize is 0.
    bar->setPageStep(m_pageSize > 0 ? m_pageSize : m_largeChange);
    bar->setValue(m_position);
    m_applying = false;
}

} // namespace kiv
