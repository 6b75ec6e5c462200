#include "platform/core/Clock.h"
#include "platform/desktop/EventTypes.h"
#include "platform/sim/SimulatedDesktop.h"

#include <thread>

namespace tarvello::platform {

namespace {

bool isPress(std::uint32_t type) {
    return type == EventType::leftMouseDown || type == EventType::rightMouseDown ||
           type == EventType::otherMouseDown;
}

bool isRelease(std::uint32_t type) {
    return type == EventType::leftMouseUp || type == EventType::rightMouseUp ||
           type == EventType::otherMouseUp;
}

std::int64_t buttonOf(std::uint32_t type) {
    switch (type) {
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
    case EventType::rightMouseDragged:
        return 1;
    case EventType::otherMouseDown:
    case EventType::otherMouseUp:
    case EventType::otherMouseDragged:
        return 2;
    default:
        return 0;
    }
}

struct UnderPointer {
    std::optional<SimulatedEventSource::KeyTarget> process;
    std::uint32_t window = 0;
};

// Elements beside the windows are the Dock's tiles, drawn above every ordinary window.
bool holdsElementAt(SimulatedWorld& world, const SimulatedWorld::Application& application,
                    DesktopPoint point) {
    const auto* node = world.nodeLocked(application.node);
    if (!node) {
        return false;
    }
    for (auto token : node->children) {
        const auto* child = world.nodeLocked(token);
        if (child && child->kind == SimulatedWorld::NodeKind::element && child->frame &&
            child->frame->contains(point)) {
            return true;
        }
    }
    return false;
}

UnderPointer underPointerLocked(SimulatedWorld& world, DesktopPoint point) {
    auto targetOf = [&](int pid) {
        return SimulatedEventSource::KeyTarget{
            pid, packedSerialNumber(world.applications.at(pid).serialNumber)};
    };
    for (auto pid : world.launchOrder) {
        const auto& application = world.applications.at(pid);
        if (!application.running->isTerminated() && holdsElementAt(world, application, point)) {
            return {targetOf(pid), 0};
        }
    }
    if (auto number = world.windowAtLocked(point)) {
        return {targetOf(world.windows.at(*number).processIdentifier), *number};
    }
    return {};
}

} // namespace

void SimulatedDesktop::setPressedMouseButtons(std::uint32_t buttons) {
    std::lock_guard lock(world_->mutex);
    world_->pressedMouseButtons = buttons;
}

std::uint32_t SimulatedWindowServer::pressedMouseButtons() {
    std::lock_guard lock(world_->mutex);
    return world_->pressedMouseButtons;
}

std::shared_ptr<EventDelivery> SimulatedDesktop::postMouseEvent(std::uint32_t type,
                                                                DesktopPoint location,
                                                                std::uint64_t flags,
                                                                std::int64_t eventNumber) {
    InputEvent event;
    event.type = type;
    event.timestamp = Clock::current().uptimeNanoseconds();
    event.flags = flags;
    event.location = location;
    event.mouseEventNumber = eventNumber;
    event.buttonNumber = buttonOf(type);
    event.clickState = isPress(type) || isRelease(type) ? 1 : 0;
    UnderPointer under;
    {
        std::lock_guard lock(world_->mutex);
        under = underPointerLocked(*world_, location);
        const auto bit = std::uint32_t{1} << event.buttonNumber;
        if (isPress(type)) {
            world_->pressedMouseButtons |= bit;
        } else if (isRelease(type)) {
            world_->pressedMouseButtons &= ~bit;
        }
    }
    event.windowUnderPointer = under.window;
    event.windowUnderPointerThatCanHandle = under.window;
    return events_.deliver(event, under.process);
}

} // namespace tarvello::platform
