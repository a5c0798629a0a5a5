#pragma once

#include "platform/sql/sqlwaitwatch.h"

namespace kivtest {

// Installs a wait watcher for the calling thread while it lives; the one before comes back.
class WaitWatcherScope
{
public:
    explicit WaitWatcherScope(kiv::SqlWaitWatcher *watcher)
        : m_previous(kiv::setSqlWaitWatcher(watcher))
    { }
    ~WaitWatcherScope() { kiv::setSqlWaitWatcher(m_previous); }
    WaitWatcherScope(const WaitWatcherScope &) = delete;
    WaitWatcherScope &operator=(const WaitWatcherScope &) = delete;

private:
    kiv::SqlWaitWatcher *m_previous;
};

} // namespace kivtest
