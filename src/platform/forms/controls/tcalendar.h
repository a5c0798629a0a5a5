#pragma once

#include "platform/core/datetime.h"
#include "platform/forms/kernel/twincontrol.h"

namespace kiv {

// A month calendar; Date is the chosen day, and a change fires OnChange.
class TCalendar : public TWinControl
{
    KIV_CLASS(TCalendar, TWinControl)

public:
    static void describe(ClassBuilder<TCalendar> &c);

    TDateTime Date() const { return m_date; }
    void SetDate(TDateTime date);

    TNotifyEvent OnChange;

protected:
    explicit TCalendar(TComponent *owner);

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    bool widgetEvent(QObject *watched, QEvent *event) override;

private:
    TDateTime m_date = 0;
    bool m_dateSet = false;
    bool m_applying = false;
};

} // namespace kiv
