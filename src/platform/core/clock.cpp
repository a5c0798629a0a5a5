/*
 * Keeps one process-wide pointer to a replacement clock, which setCurrent() and ScopedClock write
 * and current() reads, falling back to the system clock on null.
 */
#include "platform/core/clock.h"

#include <QDateTime>

namespace kiv {

namespace {

class SystemClock : public Clock
{
public:
    TDateTime now() const override { return fromQDateTime(QDateTime::currentDateTime()); }
};

const Clock *&installed()
{
    static const Clock *clock = nullptr;
    return clock;
}

} // namespace

const Clock &Clock::current()
{
    static const SystemClock system;
    const Clock *clock = installed();
    return clock ? *clock : system;
}

void Clock::setCurrent(const Clock *clock)
{
    installed() = clock;
}

ScopedClock::ScopedClock(const Clock &clock)
    : m_previous(installed())
{
    installed() = &clock;
}

ScopedClock::~ScopedClock()
{
    // Nested scopes must end in reverse order, since each puts back the pointer it found.
    installed() = m_previous;
}

} // namespace kiv
