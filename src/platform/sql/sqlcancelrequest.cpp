/*
 * Runs a cancel call on its own thread and lets others wait for it for a limited time. The thread
 * and the request share a Progress, whose flag is set under its mutex once the call has returned.
 */
#include "platform/sql/sqlcancelrequest.h"

#include "platform/sql/sqllog.h"

#include <condition_variable>
#include <mutex>

namespace kiv {

// Shared by the request and its thread, so that whichever ends last frees it.
struct SqlCancelRequest::Progress
{
    std::mutex mutex;
    std::condition_variable changed;
    bool sent = false;
};

std::shared_ptr<SqlCancelRequest> SqlCancelRequest::launch(std::function<void()> &&send)
{
    std::shared_ptr<SqlCancelRequest> request(new SqlCancelRequest);
    request->m_progress = std::make_shared<Progress>();
    request->m_thread
        = std::thread([progress = request->m_progress, send = std::move(send)]() noexcept {
              send();
              const std::lock_guard lock(progress->mutex);
              progress->sent = true;
              progress->changed.notify_all();
          });
    return request;
}

void SqlCancelRequest::noThread(const std::exception &e) noexcept
{
    qCWarning(lcSql) << "no thread for a cancel request:" << e.what();
}

// A std::thread destroyed while joinable ends the process, so it is joined or detached here.
SqlCancelRequest::~SqlCancelRequest()
{
    // Not joinable when starting the thread threw in launch and the half-made request is dropped.
    if (!m_thread.joinable())
        return;
    if (isSent())
        m_thread.join();
    else
        m_thread.detach();
}

bool SqlCancelRequest::awaitSent(std::chrono::milliseconds bound) const
{
    std::unique_lock lock(m_progress->mutex);
    return m_progress->changed.wait_for(lock, bound, [this] { return m_progress->sent; });
}

} // namespace kiv
