#include "keyboard/GlobalKeyEventMonitor.h"

#include "keyboard/DockMutationGuard.h"
#include "platform/core/Clock.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTypes.h"

#include <limits>

namespace tarvello {

using platform::InputEvent;
namespace EventType = platform::EventType;

namespace {

KeyboardLayerServices& services() {
    return KeyboardLayerServices::current();
}

DockMouseEvent dockMouseEvent(const InputEvent& event, bool isRelease) {
    DockMouseEvent dock;
    dock.windowNumbers =
        windowNumbersUnderPointer(event.windowUnderPointerThatCanHandle, event.windowUnderPointer);
    if (event.targetProcessIdentifier >= 1 &&
        event.targetProcessIdentifier <= std::numeric_limits<std::int32_t>::max()) {
        dock.targetProcessIdentifier = static_cast<std::int32_t>(event.targetProcessIdentifier);
    }
    dock.ownProcessIdentifier = platform::ProcessInfo::current().processIdentifier();
    dock.modifiersHeld = (event.flags & platform::EventFlag::shortcutModifiers) != 0;
    dock.mouseEventNumber = event.mouseEventNumber;
    dock.timestamp = event.timestamp;
    dock.location = event.location;
    dock.isRelease = isRelease;
    return dock;
}

} // namespace

InputEvent* GlobalKeyEventMonitor::handleContextualDockMouseEvent(std::uint32_t type,
                                                                  InputEvent& event,
                                                                  std::uint64_t generation) {
    if (!isEventHandlingEnabled(generation)) {
        return &event;
    }
    auto& registry = *services().dockRegistry;
    if (type == EventType::leftMouseDown) {
        if (registry.endDockGeometryCycleForPress()) {
            postToMain(
                [](GlobalKeyEventMonitor& monitor) { monitor.refreshDockGeometryAfterMotion(); });
        }
        auto press = dockMouseEvent(event, false);
        auto claim = registry.claimMouseDown(press);
        bool deferred = registry.takeDeferredSnapshotRefresh();
        InputEvent* result = &event;
        switch (claim.kind) {
        case DockLauncherMouseDownClaim::Kind::owned:
            postToMain([generation](GlobalKeyEventMonitor& monitor) {
                monitor.beginOwnedDockPress(generation);
            });
            result = nullptr;
            break;
        case DockLauncherMouseDownClaim::Kind::passThroughVisibleClose:
            registry.markMotionRefreshNeeded(press.targetProcessIdentifier);
            if (claim.request && registry.validatePassThroughVisibleClose(*claim.request)) {
                services().launcherPanel->validateDockIconHit(*claim.request);
            }
            break;
        case DockLauncherMouseDownClaim::Kind::notClaimed:
            registry.markMotionRefreshNeeded(press.targetProcessIdentifier);
            break;
        }
        scheduleDockClickInterceptorRefresh(deferred);
        return result;
    }
    if (type != EventType::leftMouseUp && type != EventType::leftMouseDragged) {
        return &event;
    }
    bool isRelease = type == EventType::leftMouseUp;
    if (registry.requestMotionRefresh(isRelease, platform::Clock::current().uptimeNanoseconds())) {
        postToMain(
            [](GlobalKeyEventMonitor& monitor) { monitor.refreshDockGeometryAfterMotion(); });
    }
    auto mouse = dockMouseEvent(event, isRelease);
    InputEvent* result = &event;
    if (auto owned = registry.advanceOwnedCycle(mouse); owned.hadCycle) {
        if (owned.isValidClick) {
            postToMain([cycle = owned.cycle](GlobalKeyEventMonitor& monitor) {
                services().dockInterceptor->handleOwnedDockClick(cycle);
                monitor.releaseDockScrollBoundary();
            });
        } else if (isRelease) {
            postToMain([](GlobalKeyEventMonitor& monitor) { monitor.releaseDockScrollBoundary(); });
        }
        result = nullptr;
    } else if (auto passThrough = registry.advancePassThroughCycle(mouse);
               passThrough.hadCycle && passThrough.token) {
        DockLauncherResolvedDockEvent proven;
        proven.kind = DockLauncherResolvedDockEvent::Kind::validatedPassThroughClose;
        proven.validatedClose = passThrough.token;
        postToMain([proven, isRelease](GlobalKeyEventMonitor& monitor) {
            services().dockInterceptor->handleResolvedDockEvent(proven);
            if (isRelease) {
                monitor.releaseDockScrollBoundary();
            }
        });
    } else if (isRelease) {
        postToMain([](GlobalKeyEventMonitor& monitor) { monitor.releaseDockScrollBoundary(); });
    }
    scheduleDockClickInterceptorRefresh(registry.takeDeferredSnapshotRefresh());
    return result;
}

void GlobalKeyEventMonitor::scheduleDockClickInterceptorRefresh(bool needed) {
    if (needed) {
        postToMain([](GlobalKeyEventMonitor&) { services().dockInterceptor->refreshResolution(); });
    }
}

void GlobalKeyEventMonitor::beginOwnedDockPress(std::uint64_t generation) {
    if (!isEventHandlingEnabled(generation)) {
        return;
    }
    auto& all = services();
    if (all.dockRegistry->addInterceptedMouseCycleOwner()) {
        all.focusTracker->disarmAutomaticEntry();
    }
    all.focusTracker->refreshFocusContext();
    clearActiveBadgeContext(false);
    all.scrollMode->deactivate();
}

void GlobalKeyEventMonitor::releaseDockScrollBoundary() {
    releaseInterceptedMouseCycle();
}

void GlobalKeyEventMonitor::refreshDockGeometryAfterMotion() {
    performGuardedDockMutation(*services().dockInterceptor, nullptr);
}

} // namespace tarvello
