#pragma once

#include "platform/desktop/EventMonitors.h"

#include <atomic>
#include <mutex>

namespace tarvello::platform {

// Pointer events a test injects: events of this program's windows through the local monitors
// (on the main thread), other applications' events through the global ones on the main thread
// or on a thread of their own, and the pointer's position.
class SimulatedEventMonitors final : public EventMonitors {
public:
    enum class DeliveryThread { main, background };

    ScreenPoint mouseLocation() const override;
    void setMouseLocation(ScreenPoint location);

    // Moves the pointer there and hands the event to the local monitors; the event the
    // application would get, or none when a monitor swallowed it.
    std::optional<MonitoredEvent> postLocalEvent(MonitoredEvent event);
    // Moves the pointer there and hands the event to the global monitors; a background delivery
    // runs on a thread of its own and returns once that thread has finished.
    void postGlobalEvent(MonitoredEvent event, DeliveryThread thread = DeliveryThread::main);

private:
    mutable std::mutex lock_;
    ScreenPoint location_;
};

} // namespace tarvello::platform
