#pragma once

#include <QString>

namespace kiv::shelltest {

// Every test of the shell's executable keeps the options and the users' own grid set-ups in a
// store file of its own, new and empty at the test's start, never the user's; this is its name.
// The options report a fault of their store again in each test.
QString OptionsStoreFile();

} // namespace kiv::shelltest
