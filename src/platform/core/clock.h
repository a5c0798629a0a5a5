#pragma once

#include "platform/core/datetime.h"

namespace kiv {

// Where Now, Date and Time read the local date and time. The system clock is used unless a
// replacement is installed (tests, date macros under a fixed day).
class Clock
{
public:
    virtual ~Clock() = default;
    virtual TDateTime now() const = 0;

    // The installed replacement, or the system clock.
    static const Clock &current();
    // Installs a replacement (not owned; nullptr restores the system clock).
    static void setCurrent(const Clock *clock);
};

// A clock that answers a set moment.
class FixedClock : public Clock
{
public:
    explicit FixedClock(TDateTime now)
        : m_now(now)
    { }
    TDateTime now() const override { return m_now; }
    void setNow(TDateTime now) { m_now = now; }

private:
    TDateTime m_now;
};

// Installs a clock for the lifetime of the object and restores the previous one after.
class ScopedClock
{
public:
    explicit ScopedClock(const Clock &clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

private:
    const Clock *m_previous;
};

} // namespace kiv
