#pragma once

// Small figures helpers shared by the benchmarks.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace vek::bench {

inline double median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The value below which the given share of the samples lie (nearest rank).
inline double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(share * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// One line of the summary that bench/run gathers at the end: what, the figure, the goal, and
// whether it was met.
inline void verdict(const char *what, double value, const char *unit, double goal, bool higherIsWorse = true)
{
    const bool met = higherIsWorse ? value <= goal : value >= goal;
    std::printf("= %-44s %9.2f%s  goal %s %.2f%s  %s\n", what, value, unit, higherIsWorse ? "<=" : ">=", goal,
                unit, met ? "met" : "MISSED");
}

// A summary line for a figure that has no goal of its own, only context.
inline void figure(const char *what, double value, const char *unit)
{
    std::printf("= %-44s %9.2f%s\n", what, value, unit);
}

} // namespace vek::bench
