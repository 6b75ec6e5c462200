#include "workspace/Screen.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "runtime/LaunchSwitches.h"
#include "workspace/core/Spaces.h"
#include "workspace/core/WindowQuery.h"
#include "workspace/core/WorkspaceCore.h"

#include <algorithm>
#include <utility>

namespace tarvello {

using platform::MainQueue;
using platform::WorkItem;

namespace {

void log(const std::string& message) {
    platform::Log::component("Workspace", message);
}

void endActivity(const std::optional<WindowOrderRecoveryActivityToken>& token) {
    WorkspaceCore::shared().endWindowOrderRecoveryActivity(token);
}

} // namespace

void Screen::requestSpaceSnapshot() {
    if (isDemoModeEnabled() || WorkspaceCore::shared().isDisplayTopologySettling) {
        return;
    }
    auto& coordinator = spaceRefreshCoordinator;
    coordinator.generation += 1;
    if (coordinator.inFlightQuery) {
        coordinator.isRefreshPending = true;
        return;
    }
    coordinator.inFlightQuery = ScreenSpaceRefreshQuery{coordinator.generation};
    restartSpaceSnapshotQuery(coordinator.generation);
}

void Screen::restartSpaceSnapshotQuery(std::uint64_t generation) {
    auto display = displayID;
    auto hasObservedIdentifiers = Spaces::shared().hasObservedStableSpaceIdentifiers;
    auto token = WorkspaceCore::shared().beginWindowOrderRecoveryActivity();
    std::weak_ptr<Screen> weakSelf = weak_from_this();
    performWindowQuery(makeSpaceQueryQueue(), [=] {
        auto snapshot = readScreenSpaceSnapshot(display, hasObservedIdentifiers);
        MainQueue::async([=] {
            if (auto self = weakSelf.lock()) {
                self->completeSpaceSnapshotQuery(generation, snapshot);
            }
            endActivity(token);
        });
    });
}

void Screen::completeSpaceSnapshotQuery(std::uint64_t generation,
                                        const ScreenSpaceSnapshot& snapshot) {
    auto outcome = spaceRefreshCoordinator.finishQuery(generation);
    if (outcome.restart) {
        restartSpaceSnapshotQuery(outcome.restart->generation);
        return;
    }
    if (!outcome.shouldApply) {
        return;
    }
    if (snapshot.isStable) {
        inconsistentSpaceSnapshotRetryCount = 0;
        cancelSpaceSnapshotRetry();
        applySpaceSnapshot(snapshot);
    } else if (inconsistentSpaceSnapshotRetryCount >=
               static_cast<int>(spaceSnapshotRetryDelays.size())) {
        inconsistentSpaceSnapshotRetryCount = 0;
        log("discarded unstable space snapshot for displayID=" + std::to_string(displayID));
    } else {
        inconsistentSpaceSnapshotRetryCount += 1;
        scheduleSpaceSnapshotRetry();
    }
}

void Screen::scheduleSpaceSnapshotRetry() {
    cancelSpaceSnapshotRetry();
    auto index = std::clamp<std::size_t>(inconsistentSpaceSnapshotRetryCount, 1,
                                         spaceSnapshotRetryDelays.size()) -
                 1;
    auto token = WorkspaceCore::shared().beginWindowOrderRecoveryActivity();
    inconsistentSpaceSnapshotRetryRecoveryActivity = token;
    std::weak_ptr<Screen> weakSelf = weak_from_this();
    inconsistentSpaceSnapshotRetryWorkItem = WorkItem::make(
        [weakSelf, token] {
            if (auto self = weakSelf.lock()) {
                self->inconsistentSpaceSnapshotRetryWorkItem = nullptr;
                self->inconsistentSpaceSnapshotRetryRecoveryActivity.reset();
                self->requestSpaceSnapshot();
            }
            endActivity(token);
        },
        "space snapshot retry");
    MainQueue::asyncAfter(spaceSnapshotRetryDelays[index], inconsistentSpaceSnapshotRetryWorkItem);
}

void Screen::cancelSpaceSnapshotRetry() {
    if (auto item = std::exchange(inconsistentSpaceSnapshotRetryWorkItem, nullptr)) {
        item->cancel();
    }
    if (auto token = std::exchange(inconsistentSpaceSnapshotRetryRecoveryActivity, std::nullopt)) {
        endActivity(token);
    }
}

void Screen::applySpaceSnapshot(const ScreenSpaceSnapshot& snapshot) {
    auto& workspace = WorkspaceCore::shared();
    if (workspace.isDisplayTopologySettling || !snapshot.currentSpaceID) {
        return;
    }
    auto& spaces = Spaces::shared();
    for (const auto& [spaceID, identifier] : snapshot.stableSpaceIdentifiers) {
        spaces.hasObservedStableSpaceIdentifiers = true;
        spaces.rememberedWindowOrderMemory.bindStableIdentifier(identifier, spaceID);
    }
    auto oldSpaceID = currentSpaceID;
    currentSpaceID = snapshot.currentSpaceID;
    currentSpaceType = snapshot.currentSpaceType;
    spaceIDs = snapshot.spaceIDs;
    auto current = *snapshot.currentSpaceID;
    spaces.spaceForID(current);
    workspace.hooks().ensureBarForScreen(displayID);
    auto resolved = "resolved current space id=" + std::to_string(current) +
                    " for displayID=" + std::to_string(displayID);
    if (tarvello) {
        tarvello->updateCurrentSpaceID(current);
        refreshBarItems(spaceSwitchTransition(oldSpaceID, current, spaceIDs));
        workspace.hooks().refreshBarVisibility();
        log(resolved);
    } else {
        log(resolved + " without a tarvello");
    }
    workspace.markStableSpaceSnapshotReceived(displayID);
}

void Screen::refreshBarItems(WindowsViewSpaceSwitchTransition transition) {
    if (!tarvello || WorkspaceCore::shared().isDisplayTopologySettling) {
        return;
    }
    applyBarItems(makeBarItems(), transition);
}

void Screen::applyBarItems(BarItems items, WindowsViewSpaceSwitchTransition transition) {
    if (!tarvello || WorkspaceCore::shared().isDisplayTopologySettling) {
        return;
    }
    ++barItemsGeneration;
    if (!items.staleLastAccessedWindowIDs.empty()) {
        Spaces::shared().clearLastAccessedWindows(items.staleLastAccessedWindowIDs);
    }
    // The bar may be replaced by what it is handed; keep this one alive for the call.
    auto bar = tarvello;
    bar->updateSpaceItems(std::move(items.compactSpaceItems), std::move(items.expandedSpaceItems));
    bar->refreshWindowItems(items.windows, transition);
}

WindowsViewSpaceSwitchTransition spaceSwitchTransition(std::optional<std::uint64_t> oldSpaceID,
                                                       std::uint64_t newSpaceID,
                                                       const std::vector<std::uint64_t>& spaceIDs) {
    if (!oldSpaceID || *oldSpaceID == newSpaceID) {
        return WindowsViewSpaceSwitchTransition::none;
    }
    auto oldPlace = std::find(spaceIDs.begin(), spaceIDs.end(), *oldSpaceID);
    auto newPlace = std::find(spaceIDs.begin(), spaceIDs.end(), newSpaceID);
    if (oldPlace == spaceIDs.end() || newPlace == spaceIDs.end()) {
        return WindowsViewSpaceSwitchTransition::unknownDirection;
    }
    return oldPlace < newPlace ? WindowsViewSpaceSwitchTransition::towardLaterSpace
                               : WindowsViewSpaceSwitchTransition::towardEarlierSpace;
}

} // namespace tarvello
