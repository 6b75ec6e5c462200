#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace tarvello::bench {

// The middle of the values (the upper middle of an even count); at least one value.
inline double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The wall time `work` takes, in milliseconds.
template <typename Work>
double milliseconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace tarvello::bench
