#include "platform/forms/kernel/controlwidget.h"

#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/exceptionboundary.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

namespace kiv {

namespace {

QHash<const QObject *, TControl *> &attached()
{
    static QHash<const QObject *, TControl *> controls;
    return controls;
}

bool isKeyEvent(const QEvent *event)
{
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

} // namespace

TControlWidget::TControlWidget(TControl *control, QWidget *parent)
    : QWidget(parent)
    , m_control(control)
{ }

void TControlWidget::paintEvent(QPaintEvent *event)
{
    if (!m_control)
        return;
    m_paintRegion = event->region();
    QPainter painter(this);
    guardEntryPoint([&] {
        try {
            m_control->paintWidget(painter);
            m_lastPaintFailed = false;
        } catch (...) {
            // One report per run of failing paints: the report's box paints the control again,
            // and a handler that always raises would show box after box without end.
            if (m_lastPaintFailed)
                return;
            m_lastPaintFailed = true;
            throw;
        }
    });
    m_paintRegion = QRegion();
}

void TFormWidget::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (auto *form = static_cast<TCustomForm *>(control()))
        guardEntryPoint([form] { form->Close(); });
}

void ControlEventFilter::attach(QObject *object, TControl *control)
{
    attached().insert(object, control);
    object->installEventFilter(instance());
}

void ControlEventFilter::detach(QObject *object)
{
    if (attached().remove(object))
        object->removeEventFilter(instance());
}

TControl *ControlEventFilter::controlOf(const QObject *object)
{
    return attached().value(object);
}

bool ControlEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    TControl *control = controlOf(watched);
    if (!control)
        return false;
    bool taken = false;
    const bool finished = guardEntryPoint([&] { taken = control->widgetEvent(watched, event); });
    // A key whose handler raised was used: passed on, it would reach the parent widgets and run
    // the same Default button or shortcut again from each of them.
    return taken || (!finished && isKeyEvent(event));
}

ControlEventFilter *ControlEventFilter::instance()
{
    static QPointer<ControlEventFilter> filter;
    if (!filter) {
        filter = new ControlEventFilter;
        filter->setParent(QCoreApplication::instance());
    }
    return filter;
}

} // namespace kiv
