#pragma once

#include <QString>

#include <set>
#include <string>

namespace kivtest {

// The private PostgreSQL's libpq connection text from KIV_TEST_PG. A database test calls this
// first; a missing server is a test failure, never a silent skip.
std::string pgConnectionText();

// A name no other test process uses at the same time (tests run in parallel against one server).
std::string uniqueName(const std::string &prefix);

// The threads of this process (those of /proc/self/task) at its making: a step that must leave
// no thread of its own running asks afterwards for the threads listed that were not listed then.
// Threads of earlier steps that end meanwhile count for nothing either way.
class ThreadWatch
{
public:
    ThreadWatch();
    // Threads listed now that were not listed at the making.
    int added() const;
    // The same once threads already joined have left /proc as well: the kernel lists a thread
    // until it has reaped it, which may come well after its join returned on a loaded machine.
    // Yields (no clock) while any is listed; one that never ends is waited for the hang limit.
    int addedSettled() const;

private:
    std::set<int> m_before;
};

// A path the build gives relative to the test executable's folder (data folders, programs: so
// that no compile depends on where the checkout lies), made absolute.
QString besideExecutable(const char *relative);

// The process's C library runs under an installed locale that writes numbers with a decimal
// comma (ru_RU.UTF-8 or de_DE.UTF-8, as the application object takes from a user's environment)
// for the object's lifetime; a machine with neither installed is a test failure (scripts/
// setup-deps.sh makes ru_RU.UTF-8).
class ScopedDecimalCommaLocale
{
public:
    ScopedDecimalCommaLocale();
    ~ScopedDecimalCommaLocale();
    ScopedDecimalCommaLocale(const ScopedDecimalCommaLocale &) = delete;
    ScopedDecimalCommaLocale &operator=(const ScopedDecimalCommaLocale &) = delete;

private:
    std::string m_saved;
};

} // namespace kivtest
