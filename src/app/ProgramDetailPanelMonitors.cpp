#include "app/ProgramDetailPanelMonitors.h"

#include "platform/core/DispatchQueue.h"
#include "platform/desktop/EventMonitors.h"
#include "platform/desktop/EventTypes.h"

namespace tarvello {

std::shared_ptr<void>
installDetailPanelMouseMonitors(TarvelloDetailPanelController::MouseHandler handler) {
    namespace EventType = platform::EventType;
    const platform::EventMask mask = platform::eventMaskBit(EventType::leftMouseDown) |
                                     platform::eventMaskBit(EventType::leftMouseUp) |
                                     platform::eventMaskBit(EventType::rightMouseDown) |
                                     platform::eventMaskBit(EventType::rightMouseUp);
    auto& monitors = platform::EventMonitors::current();
    // The host tells clicks on its panel from the panel's frame.
    auto local = monitors.addLocalMonitor(mask, [handler](const platform::MonitoredEvent& event) {
        handler(event.type, false, event.location);
        return std::optional(event);
    });
    auto global = monitors.addGlobalMonitor(mask, [handler](const platform::MonitoredEvent& event) {
        platform::MainQueue::async(
            [handler, event] { handler(event.type, false, event.location); });
    });
    struct Handles {
        platform::EventMonitorHandle local;
        platform::EventMonitorHandle global;
    };
    return std::make_shared<Handles>(Handles{std::move(local), std::move(global)});
}

} // namespace tarvello
