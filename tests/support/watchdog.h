#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace kivtest {

// Far beyond anything a passing case takes, even on a loaded machine.
inline constexpr auto kHangLimit = std::chrono::minutes(3);

// Turns a hang into a failure: unless it ends first, after kHangLimit it runs `rescue` (which
// undoes what would outlive the program, such as stopped server processes) and aborts the test
// program.
class Watchdog
{
public:
    explicit Watchdog(std::function<void()> rescue = {})
        : m_rescue(std::move(rescue))
        , m_stderr(::dup(STDERR_FILENO))
        , m_thread([this] { watch(); })
    { }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_all();
        m_thread.join();
        ::close(m_stderr);
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        if (m_changed.wait_for(lock, kHangLimit, [this] { return m_ended; }))
            return;
        // To the standard error as it was: a death test captures the present one.
        ::dprintf(m_stderr, "the case hangs: %s\n",
            testing::UnitTest::GetInstance()->current_test_info()->name());
        if (m_rescue)
            m_rescue();
        std::abort();
    }

    std::function<void()> m_rescue;
    int m_stderr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
    std::thread m_thread;
};

} // namespace kivtest
