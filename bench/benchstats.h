#pragma once

// Figures the benchmarks report from their runs.

#include <algorithm>
#include <ctime>
#include <vector>

namespace kiv::benchstats {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The calling thread's processor time in milliseconds. On a machine shared with other work the
// wall time of a step also counts the time it waited for a core; this does not.
inline double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace kiv::benchstats
