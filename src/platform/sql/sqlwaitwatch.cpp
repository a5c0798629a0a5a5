#include "platform/sql/sqlwaitwatch.h"

namespace kiv {
namespace {

thread_local SqlWaitWatcher *t_watcher = nullptr;

} // namespace

SqlWaitWatcher *setSqlWaitWatcher(SqlWaitWatcher *watcher)
{
    SqlWaitWatcher *previous = t_watcher;
    t_watcher = watcher;
    return previous;
}

SqlWaitWatcher *sqlWaitWatcher()
{
    return t_watcher;
}

} // namespace kiv
