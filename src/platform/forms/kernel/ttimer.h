#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"

#include <memory>

class QTimer;

namespace kiv {

// Fires OnTimer every Interval milliseconds while Enabled and a handler is set; an Interval of
// 0 never fires, and a change of the interval starts the count again. A handler still running
// (one that entered a modal loop) is not entered again by the same timer; other timers go on
// firing meanwhile. Exceptions of the handler go to the application's handler.
class TTimer : public TComponent
{
    KIV_CLASS(TTimer, TComponent)

public:
    static void describe(ClassBuilder<TTimer> &c);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    int Interval() const { return m_interval; }
    void SetInterval(int interval);
    TNotifyEvent OnTimer() const { return m_onTimer; }
    void SetOnTimer(const TNotifyEvent &handler);
    // Whether the timer counts now.
    bool isActive() const;

protected:
    explicit TTimer(TComponent *owner);
    ~TTimer() override;

    void Loaded() override;
    void BeforeDestruction() override;
    virtual void Timer();

private:
    void update();
    void fire();

    bool m_enabled = true;
    int m_interval = 1000;
    TNotifyEvent m_onTimer;
    bool m_running = false;
    std::unique_ptr<QTimer> m_timer;
};

} // namespace kiv
