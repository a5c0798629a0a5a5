/*
 * Declares a scroll bar control whose position and range change through one method. SetMin, SetMax
 * and SetPosition each replace one of the three values and pass the current other two to
 * SetParams, so a change of range also settles the position. Kind, steps and page size have
 * setters of their own.
 */
#pragma once

#include "platform/forms/kernel/twincontrol.h"

namespace kiv {

// A scroll bar with a position between Min and Max; a change fires OnChange.
class TScrollBar : public TWinControl
{
    KIV_CLASS(TScrollBar, TWinControl)

public:
    static void describe(ClassBuilder<TScrollBar> &c);

    TScrollBarKind Kind() const { return m_kind; }
    void SetKind(TScrollBarKind kind);
    int Min() const { return m_min; }
    // With position 0 and range 0 to 100, SetMin(10) calls SetParams(0, 10, 100), whose clamping
    // then moves the position to 10.
    void SetMin(int value) { SetParams(m_position, value, m_max); }
    int Max() const { return m_max; }
    void SetMax(int value) { SetParams(m_position, m_min, value); }
    int Position() const { return m_position; }
    void SetPosition(int value) { SetParams(value, m_min, m_max); }
    int SmallChange() const { return m_smallChange; }
    void SetSmallChange(int value);
    int LargeChange() const { return m_largeChange; }
    void SetLargeChange(int value);
    int PageSize() const { return m_pageSize; }
    void SetPageSize(int value);
    // Position clamped into the range; a changed position fires OnChange.
    void SetParams(int position, int min, int max);

    TNotifyEvent OnChange;

protected:
    explicit TScrollBar(TComponent *owner);

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;

private:
    void apply();

    TScrollBarKind m_kind = sbHorizontal;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_smallChange = 1;
    int m_largeChange = 1;
    int m_pageSize = 0;
    bool m_applying = false;
};

} // namespace kiv
