/*
 * Runs a component's periodic event on a Qt timer that is made only when first needed. Each setter
 * and Loaded end in update, the one place that decides whether the Qt timer runs. A timeout goes
 * to fire, which keeps a handler from being entered twice, and from there to the virtual Timer and
 * the handler. Handlers may free the component, so the paths from Qt hold weak references.
 */
#include "platform/forms/kernel/ttimer.h"

#include "platform/classes/weakref.h"
#include "platform/ui/exceptionboundary.h"

#include <QTimer>

namespace kiv {

void TTimer::describe(ClassBuilder<TTimer> &c)
{
    c.prop(QStringLiteral("Enabled"), &TTimer::Enabled, &TTimer::SetEnabled).defaultValue(true);
    c.prop(QStringLiteral("Interval"), &TTimer::Interval, &TTimer::SetInterval).defaultValue(1000);
    c.prop(QStringLiteral("OnTimer"), &TTimer::OnTimer, &TTimer::SetOnTimer);
}

TTimer::TTimer(TComponent *owner)
    : TComponent(owner)
{ }

TTimer::~TTimer() = default;

// The Qt timer goes later: the timer may be freed by its own handler, inside the timer's
// signal.
void TTimer::BeforeDestruction()
{
    if (m_timer) {
        m_timer->stop();
        // The unique_ptr gives up ownership first, so the QTimer is deleted once, by the event
        // loop.
        m_timer.release()->deleteLater();
    }
    TComponent::BeforeDestruction();
}

void TTimer::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    update();
}

void TTimer::SetInterval(int interval)
{
    // Negative intervals count as 0, which stops the timer.
    interval = std::max(interval, 0);
    if (m_interval == interval)
        return;
    m_interval = interval;
    update();
}

void TTimer::SetOnTimer(const TNotifyEvent &handler)
{
    // Assigning a handler also restarts the count, even with the same handler.
    m_onTimer = handler;
    update();
}

bool TTimer::isActive() const
{
    return m_timer && m_timer->isActive();
}

void TTimer::Loaded()
{
    // While the component was loading, update kept the timer stopped; the count starts here, once
    // all properties are read.
    TComponent::Loaded();
    update();
}

void TTimer::update()
{
    // An interval of 0 must not reach QTimer, which would then fire on every pass of the event
    // loop.
    const bool counting = m_enabled && m_interval > 0 && m_onTimer.isAssigned()
        && !ComponentState().contains(csLoading) && !ComponentState().contains(csDestroying);
    if (!counting) {
        if (m_timer)
            m_timer->stop();
        return;
    }
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        const WeakRef<TTimer> self(this);
        QObject::connect(m_timer.get(), &QTimer::timeout, guarded([self] {
            if (TTimer *timer = self.get())
                timer->fire();
        }));
    }
    // Starting a running QTimer begins its interval anew.
    m_timer->start(m_interval);
}

void TTimer::fire()
{
    if (m_running)
        return;
    m_running = true;
    // The handler may free this timer, so m_running is reset only through a reference that still
    // answers.
    const WeakRef<TTimer> self(this);
    try {
        Timer();
    } catch (...) {
        // Without the reset a handler that threw once would block every later timeout.
        if (TTimer *timer = self.get())
            timer->m_running = false;
        throw;
    }
    if (TTimer *timer = self.get())
        timer->m_running = false;
}

void TTimer::Timer()
{
    m_onTimer(this);
}

} // namespace kiv
