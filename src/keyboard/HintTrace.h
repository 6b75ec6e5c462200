#pragma once

#include <atomic>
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

// The first label painted after a show is traced once.
inline std::atomic<bool>& hintPaintTraceArmed() {
    static std::atomic<bool> armed{false};
    return armed;
}

inline void hintTraceFirstPaint() {
    if (isHintTraceOn() && hintPaintTraceArmed().exchange(false)) {
        hintTrace("label-paint");
    }
}

} // namespace tarvello
