/*
 * Runs a progress bar whose range and position are held in the control and copied to a
 * QProgressBar by apply(). Setters work with or without a widget, because WidgetCreated calls
 * apply() again to hand over what was set earlier.
 */
#include "platform/forms/controls/tprogressbar.h"

#include <QProgressBar>

namespace kiv {

void TProgressBar::describe(ClassBuilder<TProgressBar> &c)
{
    c.prop(QStringLiteral("Max"), &TProgressBar::Max, &TProgressBar::SetMax).defaultValue(100);
    c.prop(QStringLiteral("Min"), &TProgressBar::Min, &TProgressBar::SetMin).defaultValue(0);
    c.prop(QStringLiteral("Position"), &TProgressBar::Position, &TProgressBar::SetPosition)
        .defaultValue(0);
    c.prop(QStringLiteral("Smooth"), &TProgressBar::Smooth, &TProgressBar::SetSmooth)
        .defaultValue(false);
    c.prop(QStringLiteral("Step"), &TProgressBar::Step, &TProgressBar::SetStep).defaultValue(10);
}

TProgressBar::TProgressBar(TComponent *owner)
    : TWinControl(owner)
{
    SetBounds(0, 0, 150, 16);
}

void TProgressBar::SetMin(int value)
{
    m_min = value;
    apply();
}

void TProgressBar::SetMax(int value)
{
    m_max = value;
    apply();
}

// Stays within Min and Max (once a stored form is read).
void TProgressBar::SetPosition(int value)
{
    // std::clamp needs an upper bound not below the lower one, so a Max under Min counts as Min:
    // with Min 10 and Max 5, a value of 7 becomes 10. While loading, the value stays raw, as the
    // limits may still be unread.
    m_position = isLoading() ? value : std::clamp(value, m_min, std::max(m_max, m_min));
    apply();
}

QWidget *TProgressBar::CreateWidget(QWidget *parentWidget)
{
    return new QProgressBar(parentWidget);
}

void TProgressBar::WidgetCreated()
{
    TWinControl::WidgetCreated();
    static_cast<QProgressBar *>(widget())->setTextVisible(false);
    apply();
}

void TProgressBar::apply()
{
    if (auto *bar = qobject_cast<QProgressBar *>(widget())) {
        // The range goes first because QProgressBar ignores a value outside its current range: 300
        // would be lost on a bar still running from 0 to 100.
        bar->setRange(m_min, std::max(m_max, m_min));
        bar->setValue(m_position);
    }
}

} // namespace kiv
