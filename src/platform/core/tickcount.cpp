/*
 * Answers the clock and the sleep from one shared source pointer, or from the system while it is
 * null; the pointer is not owned, so an installed source must outlive its use.
 */
#include "platform/core/tickcount.h"

#include <chrono>
#include <thread>

namespace kiv {

namespace {

TickSource *g_source = nullptr;

} // namespace

quint64 GetTickCount64()
{
    if (g_source)
        return g_source->ticks();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return quint64(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void Sleep(quint32 milliseconds)
{
    if (g_source)
        g_source->sleep(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void setTickSource(TickSource *source)
{
    g_source = source;
}

} // namespace kiv
