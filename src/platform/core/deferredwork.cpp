/*
 * Keeps a hold count and a list of repost callbacks for each thread. A queued call looks at the
 * count when it runs: at zero it does the work, otherwise it stores a repost that goes back
 * through postDeferredCall when the outermost hold ends.
 */
#include "platform/core/deferredwork.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace kiv {
namespace {

struct HeldWork
{
    int holds = 0;
    std::vector<std::function<void()>> reposts;
};

thread_local HeldWork t_held;

} // namespace

DeferredWorkHold::DeferredWorkHold()
{
    ++t_held.holds;
}

// Posting only: nothing held runs before control is back in the event loop.
DeferredWorkHold::~DeferredWorkHold()
{
    if (--t_held.holds > 0)
        return;
    // The list is emptied before the loop, so work held during a repost goes into a fresh list,
    // not the one being walked.
    for (const std::function<void()> &repost : std::exchange(t_held.reposts, {}))
        repost();
}

bool deferredWorkHeld()
{
    return t_held.holds > 0;
}

void holdDeferredWork(std::function<void()> repost)
{
    t_held.reposts.push_back(std::move(repost));
}

void postDeferredCall(QObject *context, std::function<void()> call)
{
    if (!context)
        return;
    QMetaObject::invokeMethod(
        context,
        [context = QPointer<QObject>(context), call = std::move(call)] {
            if (!deferredWorkHeld()) {
                call();
                return;
            }
            // If context dies meanwhile, the QPointer is null and the repost does nothing.
            holdDeferredWork([context, call] { postDeferredCall(context.data(), call); });
        },
        Qt::QueuedConnection);
}

} // namespace kiv
