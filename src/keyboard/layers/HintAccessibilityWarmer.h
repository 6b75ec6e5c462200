#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceSlot.h"
#include "platform/desktop/RunningApplication.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// Asks applications to build their accessibility trees before hint mode needs them: the one
// that becomes active, and the menu-bar status items of running and newly launched ones. The
// setting and trust are read at every event, so hint mode off warms nothing. Main thread; the
// accessibility calls go to the ax-query queue.
class HintAccessibilityWarmer final : public std::enable_shared_from_this<HintAccessibilityWarmer> {
public:
    static constexpr double launchWarmingDelay = 2.0;
    // The frontmost window's first hint scan, after the start.
    static constexpr double scanWarmingDelay = 0.5;

    static HintAccessibilityWarmer& shared() { return serviceSlot().get(); }
    static platform::ServiceSlot<HintAccessibilityWarmer>& serviceSlot();

    // Ignored while started.
    void start();
    void stop();
    bool isStarted() const { return activationObserver_ != nullptr; }

    static void warmApplication(const platform::RunningApplicationPtr& application);
    static void warmMenuBarExtras(const std::vector<platform::RunningApplicationPtr>& applications);
    // Blocking (ax-query queue).
    static void enableManualAccessibility(int processIdentifier,
                                          const std::optional<std::string>& bundleIdentifier);

private:
    platform::ObserverToken activationObserver_;
    platform::ObserverToken launchObserver_;
};

} // namespace tarvello
