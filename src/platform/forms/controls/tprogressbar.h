/*
 * Declares a progress bar control that stores its own range, position and step, so they can be
 * read and set without a Qt widget.
 */
#pragma once

#include "platform/forms/kernel/twincontrol.h"

namespace kiv {

// A progress bar with a position between Min and Max.
class TProgressBar : public TWinControl
{
    KIV_CLASS(TProgressBar, TWinControl)

public:
    static void describe(ClassBuilder<TProgressBar> &c);

    int Min() const { return m_min; }
    void SetMin(int value);
    int Max() const { return m_max; }
    void SetMax(int value);
    int Position() const { return m_position; }
    void SetPosition(int value);
    int Step() const { return m_step; }
    void SetStep(int step) { m_step = step; }
    bool Smooth() const { return m_smooth; }
    void SetSmooth(bool smooth) { m_smooth = smooth; }
    // Stepping goes through SetPosition, so it stops at the limit and does not wrap: from 95 with
    // a step of 10 and Max 100, the position becomes 100.
    void StepIt() { SetPosition(m_position + m_step); }
    void StepBy(int delta) { SetPosition(m_position + delta); }

protected:
    explicit TProgressBar(TComponent *owner);

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;

private:
    // Does nothing until the widget exists.
    void apply();

    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_step = 10;
    bool m_smooth = false;
};

} // namespace kiv
