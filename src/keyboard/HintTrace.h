#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tarvello {

// With TARVELLO_HINT_TRACE set, each step from the trigger to the labels' paint writes one line
// to standard error: "[HintTrace] <step> <monotonic milliseconds>", the clock a watcher of the
// screen shares. Any thread.
inline bool isHintTraceOn() {
    static const bool on = std::getenv("TARVELLO_HINT_TRACE") != nullptr;
    return on;
}

inline void hintTrace(const char* step) {
    if (!isHintTraceOn()) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "[HintTrace] %s %.3f\n", step,
                 double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6);
}

// The labels of one show still to paint: the first and the last paint are traced.
inline std::atomic<long>& hintPaintsToTrace() {
    static std::atomic<long> remaining{0};
    return remaining;
}

inline void armHintPaintTrace(std::size_t labels) {
    if (isHintTraceOn()) {
        hintPaintsToTrace() = -long(labels);
    }
}

inline void hintTracePaint() {
    if (!isHintTraceOn()) {
        return;
    }
    auto& remaining = hintPaintsToTrace();
    long left = remaining.load();
    if (left < 0) {
        hintTrace("label-paint");
        left = -left;
    }
    remaining = left - 1;
    if (left == 1) {
        hintTrace("labels-painted");
    }
}

} // namespace tarvello
