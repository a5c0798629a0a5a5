/*
 * Measures the machine stack of the calling thread. The bounds are read from pthread once per
 * thread and cached; StackRoomLeft sets the current frame against the low end, and StackReserve
 * takes a share of the size. Off Linux, or when pthread gives no bounds, both answer -1.
 */
#include "script/code/stackroom.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace kiv {

namespace {

struct TStackBounds
{
    std::uintptr_t low = 0; // the lowest usable address; 0 when unknown
    std::ptrdiff_t size = -1;
};

TStackBounds currentStackBounds()
{
    TStackBounds bounds;
#if defined(__linux__)
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return bounds;
    void *address = nullptr;
    std::size_t size = 0;
    std::size_t guard = 0;
    if (pthread_attr_getstack(&attr, &address, &size) == 0 && address && size > 0) {
        pthread_attr_getguardsize(&attr, &guard);
        // The guard area at the low end is not usable, so the start and the size both leave it
        // out.
        bounds.low = reinterpret_cast<std::uintptr_t>(address) + guard;
        bounds.size = std::ptrdiff_t(size - std::min(guard, size));
    }
    pthread_attr_destroy(&attr);
#endif
    return bounds;
}

const TStackBounds &stackBounds()
{
    thread_local const TStackBounds bounds = currentStackBounds();
    return bounds;
}

} // namespace

std::ptrdiff_t StackRoomLeft()
{
    const TStackBounds &bounds = stackBounds();
    if (bounds.low == 0)
        return -1;
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    // The stack grows down. At or below the low end the answer is 0, as a negative would read as
    // unknown.
    return here > bounds.low ? std::ptrdiff_t(here - bounds.low) : 0;
}

std::ptrdiff_t StackReserve()
{
    const TStackBounds &bounds = stackBounds();
    if (bounds.size < 0)
        return -1;
    return bounds.size / 4;
}

} // namespace kiv
