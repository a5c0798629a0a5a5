#pragma once

#include <cstdio>
#include <cstdlib>

// A target's check of what the code promises: a failure names the file and line and aborts,
// which libFuzzer reports as a crash with its input.
namespace kiv::fuzz {

inline void requireAt(bool condition, const char *file, int line)
{
    if (!condition) {
        std::fprintf(stderr, "%s: check of line %d failed\n", file, line);
        std::abort();
    }
}

} // namespace kiv::fuzz

#define require(condition) ::kiv::fuzz::requireAt((condition), __FILE_NAME__, __LINE__)
