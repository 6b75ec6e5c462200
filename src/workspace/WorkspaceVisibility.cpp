#include "workspace/Workspace.h"

#include "keyboard/GlobalKeyEventMonitor.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/desktop/EventTypes.h"

#include <utility>

namespace tarvello {

using platform::MainQueue;

namespace {

void log(const std::string& message) {
    platform::Log::component("Workspace", message);
}

} // namespace

bool Workspace::isElementSearchActive() const {
    return GlobalKeyEventMonitor::shared().elementHintState().withLock(
        [](const ElementHintTapState::Fields& fields) { return fields.isElementSearchActiveFlag; });
}

bool Workspace::isBarHidden(std::uint32_t displayID) const {
    return hiddenTarvelloDisplayIDs.count(displayID) > 0;
}

bool Workspace::isBarPinnedVisible(std::uint32_t displayID) const {
    if (contextMenuPresentedTarvelloDisplayIDs.count(displayID) ||
        neighbours_->launcherPresentedDisplayID() == displayID) {
        return true;
    }
    using Content = WorkspaceNeighbours::DetailContent;
    for (auto content : {Content::performance, Content::clock, Content::stash}) {
        if (neighbours_->detailPresentedDisplayID(content) == displayID) {
            return true;
        }
    }
    return false;
}

bool Workspace::shouldHideBar(std::uint32_t displayID) const {
    if (isBarPinnedVisible(displayID)) {
        return false;
    }
    bool revealed = edgeRevealedTarvelloDisplayIDs.count(displayID) > 0;
    if (hiddenTarvelloDisplayIDs.count(displayID)) {
        return !revealed;
    }
    auto found = screens.storage.find(displayID);
    if (found == screens.storage.end() || !found->second->tarvello ||
        found->second->tarvello->displayMode() != TarvelloDisplayMode::fullscreen) {
        return false;
    }
    if (isScrollModeActionsVisible || areBadgesVisible || keyboardSelectionDisplayID ||
        isElementSearchActive()) {
        return false;
    }
    return !revealed;
}

void Workspace::applyBarVisibility(std::uint32_t displayID) {
    if (auto found = screens.storage.find(displayID);
        found != screens.storage.end() && found->second->tarvello) {
        auto bar = found->second->tarvello;
        order(*bar, displayID);
    }
}

void Workspace::contextMenuWillOpen(std::uint32_t displayID) {
    contextMenuPresentedTarvelloDisplayIDs.insert(displayID);
    applyBarVisibility(displayID);
}

void Workspace::contextMenuDidClose(std::uint32_t displayID) {
    if (contextMenuPresentedTarvelloDisplayIDs.erase(displayID)) {
        applyBarVisibility(displayID);
    }
}

bool Workspace::revealHiddenBars() {
    bool revealed = false;
    for (auto id : std::exchange(hiddenTarvelloDisplayIDs, {})) {
        if (auto found = screens.storage.find(id);
            found != screens.storage.end() && found->second->tarvello) {
            applyBarVisibility(id);
            revealed = true;
        }
    }
    return revealed;
}

void Workspace::installEdgeRevealMouseMonitors() {
    if (localEdgeRevealMouseMonitor || globalEdgeRevealMouseMonitor) {
        return;
    }
    using namespace platform::EventType;
    const auto mask =
        platform::eventMaskBit(mouseMoved) | platform::eventMaskBit(leftMouseDragged) |
        platform::eventMaskBit(rightMouseDragged) | platform::eventMaskBit(otherMouseDragged);
    auto& monitors = platform::EventMonitors::current();
    std::weak_ptr<Workspace> weakSelf = weak_from_this();
    localEdgeRevealMouseMonitor =
        monitors.addLocalMonitor(mask, [weakSelf](const platform::MonitoredEvent& event) {
            if (auto self = weakSelf.lock()) {
                self->handleEdgeRevealPointer(event.location);
            }
            return std::optional(event);
        });
    globalEdgeRevealMouseMonitor =
        monitors.addGlobalMonitor(mask, [weakSelf](const platform::MonitoredEvent& event) {
            if (auto self = weakSelf.lock()) {
                self->handleEdgeRevealPointer(event.location);
            }
        });
}

void Workspace::removeEdgeRevealMouseMonitors() {
    localEdgeRevealMouseMonitor.reset();
    globalEdgeRevealMouseMonitor.reset();
    latestEdgeRevealMouseLocation.reset();
    isEdgeRevealUpdateScheduled = false;
}

void Workspace::handleEdgeRevealPointer(platform::ScreenPoint location) {
    // The global monitor may call from any thread; the indicator is touched on the main one.
    if (!MainQueue::isMainThread()) {
        std::weak_ptr<Workspace> weakSelf = weak_from_this();
        MainQueue::async([weakSelf, location] {
            if (auto self = weakSelf.lock()) {
                self->handleEdgeRevealPointer(location);
            }
        });
        return;
    }
    if (scrollModeCursorIndicator) {
        scrollModeCursorIndicator->hide(location);
    }
    scheduleEdgeRevealUpdate(location);
}

void Workspace::scheduleEdgeRevealUpdate(platform::ScreenPoint location) {
    std::weak_ptr<Workspace> weakSelf = weak_from_this();
    if (!MainQueue::isMainThread()) {
        MainQueue::async([weakSelf, location] {
            if (auto self = weakSelf.lock()) {
                self->scheduleEdgeRevealUpdate(location);
            }
        });
        return;
    }
    latestEdgeRevealMouseLocation = location;
    if (isEdgeRevealUpdateScheduled) {
        return;
    }
    isEdgeRevealUpdateScheduled = true;
    MainQueue::asyncAfter(edgeRevealCoalescing, [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        self->isEdgeRevealUpdateScheduled = false;
        if (auto latest = std::exchange(self->latestEdgeRevealMouseLocation, std::nullopt)) {
            self->updateEdgeReveal(*latest);
        }
    });
}

void Workspace::updateEdgeReveal(platform::ScreenPoint location) {
    auto isCandidate = [this](const Screen& screen) {
        return screen.tarvello &&
               (screen.tarvello->displayMode() == TarvelloDisplayMode::fullscreen ||
                hiddenTarvelloDisplayIDs.count(screen.displayID));
    };
    std::vector<ScreenPtr> candidates;
    for (const auto& [id, screen] : screens.storage) {
        if (isCandidate(*screen)) {
            candidates.push_back(screen);
        }
    }
    if (candidates.empty()) {
        dismissAllEdgeReveals();
        return;
    }
    for (const auto& screen : candidates) {
        if (screen->frame.contains(location) &&
            location.y <= screen->frame.minY() + edgeRevealHeight) {
            edgeRevealBar(*screen);
            break;
        }
    }
    for (auto id : std::set<std::uint32_t>(edgeRevealedTarvelloDisplayIDs)) {
        auto found = screens.storage.find(id);
        bool stillCandidate = found != screens.storage.end() && isCandidate(*found->second);
        if (stillCandidate) {
            const auto& frame = found->second->frame;
            bool pointerAway =
                !frame.contains(location) || location.y > frame.minY() + edgeRevealDismissHeight;
            if (isBarPinnedVisible(id) || !pointerAway) {
                continue;
            }
        }
        edgeRevealedTarvelloDisplayIDs.erase(id);
        applyBarVisibility(id);
        log("dismissed edge reveal for displayID=" + std::to_string(id));
    }
}

void Workspace::edgeRevealBar(const Screen& screen) {
    if (!edgeRevealedTarvelloDisplayIDs.insert(screen.displayID).second) {
        return;
    }
    applyBarVisibility(screen.displayID);
    log("edge-revealed tarvello for displayID=" + std::to_string(screen.displayID));
}

void Workspace::dismissAllEdgeReveals() {
    for (auto id : std::exchange(edgeRevealedTarvelloDisplayIDs, {})) {
        applyBarVisibility(id);
    }
}

} // namespace tarvello
