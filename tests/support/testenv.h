#pragma once

#include <QString>

#include <string>

namespace kivtest {

// The private PostgreSQL's libpq connection text from KIV_TEST_PG. A database test calls this
// first; a missing server is a test failure, never a silent skip.
std::string pgConnectionText();

// A name no other test process uses at the same time (tests run in parallel against one server).
std::string uniqueName(const std::string &prefix);

// Threads of this process now (those of /proc/self/task): a step that must leave no thread of
// its own running compares the count before and after it.
int threadCount();
// The count once threads that have already been joined have left /proc as well: the kernel
// lists a thread until it has reaped it, which may come just after its join returned. Yields
// (no clock) while more than `expected` are listed, a bounded number of times.
int threadCountSettledTo(int expected);

// A path the build gives relative to the test executable's folder (data folders, programs: so
// that no compile depends on where the checkout lies), made absolute.
QString besideExecutable(const char *relative);

} // namespace kivtest
