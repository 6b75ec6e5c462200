#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace tarvello::platform {

// The threads the HTTP sessions run their transfers on. A thread ends once its session has no
// work; ended threads are joined when the next one starts, and the process's exit waits a
// moment for those still winding down and joins them, so none is cut off half-way through
// releasing what its TLS connections used.
class SessionThreads final {
public:
    static constexpr std::chrono::milliseconds exitGracePeriod{2000};

    static void start(std::function<void()> body);

    // Waits up to `limit` for every started thread to end and joins them. False when some are
    // still busy; those are left running.
    static bool joinAll(std::chrono::milliseconds limit);
    static std::size_t runningCount();
};

} // namespace tarvello::platform
