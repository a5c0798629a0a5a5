/*
 * Helpers that tie tests to their process and machine: the environment, the process id, /proc and
 * the C locale. Missing prerequisites are reported as non-fatal test failures, so the caller runs
 * on and must cope with an empty text or an unchanged locale. ThreadWatch compares two listings of
 * thread ids, one taken at its making and one at each query.
 */
#include "testenv.h"

#include "watchdog.h"

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

namespace kivtest {

std::string pgConnectionText()
{
    const char *text = std::getenv("KIV_TEST_PG");
    if (!text || !*text) {
        ADD_FAILURE() << "KIV_TEST_PG is not set: start the private server with "
                         "'eval $(scripts/pg.sh env)' or run scripts/test.sh";
        return {};
    }
    return text;
}

std::string uniqueName(const std::string &prefix)
{
    // Atomic, so threads asking at once get different numbers; with process id 4711 the first "t"
    // becomes "t_4711_1".
    static std::atomic<int> counter {0};
    return prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

namespace {

std::set<int> threadIds()
{
    std::set<int> ids;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(std::stoi(entry.path().filename().string()));
    return ids;
}

} // namespace

ThreadWatch::ThreadWatch()
    : m_before(threadIds())
{ }

int ThreadWatch::added() const
{
    int count = 0;
    // Compares ids, not totals: an old thread that ended cannot hide a new one.
    for (const int id : threadIds())
        count += m_before.contains(id) ? 0 : 1;
    return count;
}

// The exiting thread may wait long for a core on a loaded machine: a number of yields is no
// bound for that, so only a hang (a thread that never ends) stops the wait, as a watchdog would.
int ThreadWatch::addedSettled() const
{
    const auto start = std::chrono::steady_clock::now();
    int count = added();
    while (count > 0 && std::chrono::steady_clock::now() - start < kHangLimit) {
        std::this_thread::yield();
        count = added();
    }
    // Still above zero if the limit ran out, so the caller's check fails.
    return count;
}

QString besideExecutable(const char *relative)
{
    const std::filesystem::path folder
        = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    // Resolves ".." by text alone: "/b/tests" with "../data" gives "/b/data".
    return QString::fromStdString((folder / relative).lexically_normal().string());
}

ScopedDecimalCommaLocale::ScopedDecimalCommaLocale()
    : m_saved(std::setlocale(LC_ALL, nullptr))
{
    for (const char *name : {"ru_RU.UTF-8", "de_DE.UTF-8"}) {
        if (std::setlocale(LC_ALL, name) && *std::localeconv()->decimal_point == ',')
            return;
    }
    // A name may have been set yet lack the comma, so the saved locale is put back.
    std::setlocale(LC_ALL, m_saved.c_str());
    ADD_FAILURE() << "no decimal-comma locale is installed: run scripts/setup-deps.sh";
}

ScopedDecimalCommaLocale::~ScopedDecimalCommaLocale()
{
    std::setlocale(LC_ALL, m_saved.c_str());
}

} // namespace kivtest
