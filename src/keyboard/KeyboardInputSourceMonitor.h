#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceSlot.h"

#include <memory>
#include <optional>
#include <string>

namespace tarvello {

// Tells the event tap monitor the identifier of the selected keyboard input source whenever it
// changes, so that key routing treats a switch as a boundary. Started at launch, stopped at
// termination; main thread.
class KeyboardInputSourceMonitor final
    : public std::enable_shared_from_this<KeyboardInputSourceMonitor> {
public:
    static KeyboardInputSourceMonitor& shared() { return serviceSlot().get(); }
    static platform::ServiceSlot<KeyboardInputSourceMonitor>& serviceSlot();

    // Seeds the monitor's identifier when it has none yet, then observes changes. Once.
    void start();
    void stop();
    bool isMonitoring() const { return isMonitoring_; }

    // None when no source is selected, it has no identifier, or there is no desktop.
    static std::optional<std::string> currentInputSourceIdentifier();

    void selectedKeyboardInputSourceDidChange();

private:
    bool isMonitoring_ = false;
    platform::ObserverToken observer_;
};

} // namespace tarvello
