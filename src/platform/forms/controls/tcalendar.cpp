#include "platform/forms/controls/tcalendar.h"

#include "platform/classes/typetraits.h"
#include "platform/ui/exceptionboundary.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QEvent>

namespace kiv {

void TCalendar::describe(ClassBuilder<TCalendar> &c)
{
    // Today unless set: a calendar nobody set is not written with the day it was made.
    c.prop(QStringLiteral("Date"), &TCalendar::Date, &TCalendar::SetDate)
        .type(TypeInfoOfDate())
        .stored([](TCalendar &calendar) { return calendar.m_dateSet; });
    c.prop(QStringLiteral("OnChange"), &TCalendar::OnChange);
}

TCalendar::TCalendar(TComponent *owner)
    : TWinControl(owner)
    , m_date(kiv::Date())
{
    m_defaultTabStop = true;
    SetTabStop(true);
    SetBounds(0, 0, 320, 160);
}

void TCalendar::SetDate(TDateTime date)
{
    date = DateOf(date);
    m_dateSet = true;
    if (m_date == date)
        return;
    m_date = date;
    if (auto *calendar = qobject_cast<QCalendarWidget *>(widget())) {
        m_applying = true;
        calendar->setSelectedDate(toQDate(date));
        m_applying = false;
    }
    if (!isLoading())
        OnChange(this);
}

QWidget *TCalendar::CreateWidget(QWidget *parentWidget)
{
    return new QCalendarWidget(parentWidget);
}

void TCalendar::WidgetCreated()
{
    TWinControl::WidgetCreated();
    auto *calendar = static_cast<QCalendarWidget *>(widget());
    m_applying = true;
    calendar->setSelectedDate(toQDate(m_date));
    m_applying = false;
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, guarded([this, calendar] {
        if (!m_applying)
            SetDate(fromQDate(calendar->selectedDate()));
    }));
    // The day grid holds the focus: the form's keys (Enter for the Default button) and the
    // entering and leaving are heard there.
    if (auto *days = calendar->findChild<QAbstractItemView *>())
        attachWidgetPart(days);
}

bool TCalendar::widgetEvent(QObject *watched, QEvent *event)
{
    // The calendar's own widget gets keys only as the day grid passes up those it left: heard
    // there already.
    if (watched == widget()
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return false;
    return TWinControl::widgetEvent(watched, event);
}

} // namespace kiv
