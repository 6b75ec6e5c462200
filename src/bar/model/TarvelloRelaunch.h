#pragma once

#include <functional>

namespace tarvello {

// Restarting the program: a new instance of this executable, told to replace the running one,
// and this one's termination once it has started. Main thread.
struct TarvelloRelaunch {
    static constexpr const char* failureLogPrefix = "Failed to schedule Tarvello relaunch: ";

    // Sounds when the replacement does not start.
    std::function<void()> beep;
    // Asks the application to terminate.
    std::function<void()> terminate;

    // Starts the replacement; on failure beeps, logs why and answers false, and this instance
    // keeps running. Terminates after `delay` seconds, or on the next main-queue turn.
    bool scheduleRelaunch(double delay) const;
    bool launchReplacementInstance() const;
};

} // namespace tarvello
