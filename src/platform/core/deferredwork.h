#pragma once

#include <functional>

class QObject;

namespace kiv {

// The program's deferred work (a queued call, a posted message) is meant for a thread with
// nothing under way. A statement that waits for its server may let events through so that its
// wait window answers; deferred work run there would meet the busy connection. While a hold is
// up on the thread such work is held, and the last hold to end posts it again, in the order it
// came.
class DeferredWorkHold
{
public:
    DeferredWorkHold();
    ~DeferredWorkHold();
    DeferredWorkHold(const DeferredWorkHold &) = delete;
    DeferredWorkHold &operator=(const DeferredWorkHold &) = delete;
};

// Whether the calling thread holds deferred work now.
bool deferredWorkHeld();
// Keeps `repost` (which posts the work once more) until the calling thread's last hold ends.
// Only while deferredWorkHeld().
void holdDeferredWork(std::function<void()> repost);

// Calls `call` from the event loop of context's thread, after the events already pending, once
// no hold is up there; dropped when context is gone. `call` must not throw.
void postDeferredCall(QObject *context, std::function<void()> call);

} // namespace kiv
