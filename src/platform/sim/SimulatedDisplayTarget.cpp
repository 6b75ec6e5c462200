#include "platform/sim/SimulatedDisplayTarget.h"

#include "platform/sim/SimulatedDesktop.h"

namespace tarvello::platform {

SimulatedDisplayTarget::SimulatedDisplayTarget(std::shared_ptr<SimulatedDesktop> desktop,
                                               SpacesForDisplay spaces)
    : desktop_(std::move(desktop)), spaces_(std::move(spaces)) {}

void SimulatedDisplayTarget::addDisplay(const MirroredDisplay& display) {
    DisplaySetup setup;
    setup.id = display.id;
    setup.uuid = display.uuid;
    setup.bounds = display.bounds;
    setup.visibleBounds = display.visibleBounds;
    setup.isBuiltIn = display.isBuiltIn;
    setup.backingScaleFactor = display.backingScaleFactor;
    if (spaces_) {
        setup.spaces = spaces_(display.id, display.isBuiltIn);
    }
    desktop_->addDisplay(setup);
}

void SimulatedDisplayTarget::moveDisplay(std::uint32_t id, const DesktopRect& bounds,
                                         const DesktopRect& visibleBounds, DesktopPoint) {
    desktop_->moveDisplay(id, bounds, visibleBounds);
}

void SimulatedDisplayTarget::removeDisplay(std::uint32_t id) {
    desktop_->removeDisplay(id);
}

void SimulatedDisplayTarget::setPrimaryDisplay(std::uint32_t id) {
    desktop_->setPrimaryDisplay(id);
}

} // namespace tarvello::platform
