#pragma once

// A benchmark's goal, declared beside its registration. The goal travels in the program's
// context ("goal:<run name>:<figure>"), so every run prints it and `scripts/bench --check`
// compares the median of each figure with it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>

namespace tarvello::bench {

// One figure of a run and its bound: "cpu_time" and "real_time" in seconds (whichever the run
// reports: process CPU for runs that measure it), or any counter the run sets, in its own unit.
struct Limit {
    std::string figure;
    bool atMost;
    double value;
};

template <class Rep, class Period>
Limit cpuTimeUnder(std::chrono::duration<Rep, Period> limit) {
    return {"cpu_time", true, std::chrono::duration<double>(limit).count()};
}

template <class Rep, class Period>
Limit realTimeUnder(std::chrono::duration<Rep, Period> limit) {
    return {"real_time", true, std::chrono::duration<double>(limit).count()};
}

inline Limit counterAtMost(std::string counter, double limit) {
    return {std::move(counter), true, limit};
}

inline Limit counterAtLeast(std::string counter, double floor) {
    return {std::move(counter), false, floor};
}

// `run` is the name the run reports: "BM_x", "BM_x/2000", "BM_x/process_time", ...
struct Goal {
    Goal(const std::string& run, const Limit& limit) {
        std::ostringstream value;
        value.precision(12);
        value << (limit.atMost ? "<= " : ">= ") << limit.value;
        benchmark::AddCustomContext("goal:" + run + ":" + limit.figure, value.str());
    }
};

} // namespace tarvello::bench
