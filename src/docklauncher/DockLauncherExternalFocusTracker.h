#pragma once

#include "launcher/panel/LauncherPresentationRequest.h"
#include "platform/core/NotificationCenter.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tarvello {

namespace platform {
class RunningApplication;
} // namespace platform

// Remembers, ahead of time, the last external application that became frontmost (neither this
// process nor the Dock) and its focused window, so that a Launcher opened from the Dock, which
// activates the program, can give focus back. Main thread, except `focusedWindowID`.
class DockLauncherExternalFocusTracker final
    : public std::enable_shared_from_this<DockLauncherExternalFocusTracker> {
public:
    // Lives for the whole process.
    static const std::shared_ptr<DockLauncherExternalFocusTracker>& shared();

    void start();
    void stop();
    std::optional<LauncherOriginFocusContext> currentExternalFocusContext();
    // Advanced at every capture, forget and stop: work started earlier is stale.
    std::uint64_t captureGeneration() const { return captureGeneration_; }

    // Any thread: the application's focused window as Accessibility numbers it; none on an
    // error, a time-out (1.0 s) or window number 0.
    static std::optional<std::uint32_t> focusedWindowID(std::int32_t processIdentifier);

private:
    // On the main queue, holding the tracker weakly.
    platform::ObserverToken observeApplications(
        const char* name,
        void (DockLauncherExternalFocusTracker::*handler)(const platform::RunningApplication&));
    void captureExternalFocus(const platform::RunningApplication& application);
    void applyRefinedExternalFocus(std::uint64_t generation, std::int32_t processIdentifier,
                                   std::optional<std::uint32_t> accessibilityWindow,
                                   std::optional<std::uint32_t> modelWindow);
    void handleApplicationTermination(const platform::RunningApplication& application);

    platform::ObserverToken activationObserver_;
    platform::ObserverToken terminationObserver_;
    std::optional<LauncherOriginFocusContext> cachedContext_;
    std::uint64_t captureGeneration_ = 0;
};

} // namespace tarvello
