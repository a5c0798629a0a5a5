/*
 * One atomic flag holds the mode, so threads can read and switch it without a lock.
 */
#include "data/appservermode.h"

#include <atomic>

namespace kiv {

namespace {
std::atomic<bool> appservermode_active {false};
} // namespace

void SetAppServerMode(bool active)
{
    appservermode_active.store(active);
}

bool AppServerActive()
{
    return appservermode_active.load();
}

} // namespace kiv
