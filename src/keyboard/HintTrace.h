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

// The first and the last label painted after a show are traced.
struct HintPaintTrace {
    std::atomic<bool> firstPending{false};
    std::atomic<long> remaining{0};
};

inline HintPaintTrace& hintPaintTrace() {
    static HintPaintTrace trace;
    return trace;
}

inline void armHintPaintTrace(std::size_t labels) {
    if (isHintTraceOn()) {
        hintPaintTrace().remaining = long(labels);
        hintPaintTrace().firstPending = true;
    }
}

inline void hintTracePaint() {
    if (!isHintTraceOn()) {
        return;
    }
    auto& trace = hintPaintTrace();
    if (trace.firstPending.exchange(false)) {
        hintTrace("label-paint");
    }
    if (trace.remaining > 0 && --trace.remaining == 0) {
        hintTrace("labels-painted");
    }
}

} // namespace tarvello
