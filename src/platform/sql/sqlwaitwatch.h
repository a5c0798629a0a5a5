#pragma once

namespace kiv {

// What the user sees while a statement waits for its server (a row another session holds, a
// long computation), and whether the user breaks the wait. The interface installs one for its
// own thread; statements on other threads never see it.
class SqlWaitWatcher
{
public:
    // How often, in milliseconds, a statement that waits asks its watcher.
    static constexpr int kTickMs = 100;

    virtual ~SqlWaitWatcher() = default;
    // The statement has waited another tick without an answer. Answers true when the user asks
    // to stop it; the statement is then cancelled and raises EDatabaseError with
    // sqlmsg::kBroken (a cancel from elsewhere raises the silent EAbort).
    virtual bool stillWaiting() = 0;
    // The statement that waited has ended, answered, failed or stopped.
    virtual void waitEnded() noexcept = 0;
};

// Installs the watcher for the calling thread; nullptr removes it. Answers the previous one.
SqlWaitWatcher *setSqlWaitWatcher(SqlWaitWatcher *watcher);
// The watcher of the calling thread, or none.
SqlWaitWatcher *sqlWaitWatcher();

} // namespace kiv
