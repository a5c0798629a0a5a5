#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace kiv {

// How long anybody waits for a cancel request to reach the server. libpq's cancel call connects
// to the server and then waits for it to close that connection, without a limit: a server whose
// port still takes connections but that does not answer (a stopped postmaster, an overloaded
// host) would hold the caller for good. A healthy server answers within milliseconds; past this
// bound the statement's own grace period decides whether the server is given up.
inline constexpr std::chrono::milliseconds kCancelSendBound = std::chrono::seconds(3);

// One cancel request on its way to the server, sent on a thread of its own that holds no lock of
// the caller's. `send` must own everything it uses (the cancel handle): the thread may outlive the
// connection, its driver and every waiter. Nobody joins the thread while it waits on the server:
// a request dropped before it was sent leaves its thread to end by itself; one dropped after is
// joined, which then takes no time.
class SqlCancelRequest
{
public:
    // Starts `send`; nullptr when no thread can be had (then nothing is sent).
    template<typename Send> static std::shared_ptr<SqlCancelRequest> start(Send send) noexcept
    {
        try {
            return launch(std::function<void()>(std::move(send)));
        } catch (const std::exception &e) {
            noThread(e);
            return nullptr;
        }
    }

    ~SqlCancelRequest();
    SqlCancelRequest(const SqlCancelRequest &) = delete;
    SqlCancelRequest &operator=(const SqlCancelRequest &) = delete;

    // Waits until `send` has returned, at most `bound`; answers whether it has.
    bool awaitSent(std::chrono::milliseconds bound = kCancelSendBound) const;
    bool isSent() const { return awaitSent(std::chrono::milliseconds(0)); }

private:
    struct Progress;

    SqlCancelRequest() = default;
    static std::shared_ptr<SqlCancelRequest> launch(std::function<void()> &&send);
    static void noThread(const std::exception &e) noexcept;

    std::shared_ptr<Progress> m_progress;
    std::thread m_thread;
};

} // namespace kiv
