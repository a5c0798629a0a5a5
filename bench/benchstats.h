#pragma once

// Figures the benchmarks report from their runs.

#include <algorithm>
#include <vector>

namespace kiv::benchstats {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace kiv::benchstats
