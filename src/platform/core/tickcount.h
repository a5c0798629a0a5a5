#pragma once

#include <QtGlobal>

namespace kiv {

// Milliseconds of a monotonic clock; never wraps.
quint64 GetTickCount64();
// Blocks the (only) thread.
void Sleep(quint32 milliseconds);

// The seam for tests: a source installed here answers both routines, so that a fake Sleep can
// advance the fake tick count. nullptr restores the system clock.
class TickSource
{
public:
    virtual ~TickSource() = default;
    virtual quint64 ticks() = 0;
    virtual void sleep(quint32 milliseconds) = 0;
};

void setTickSource(TickSource *source);

} // namespace kiv
