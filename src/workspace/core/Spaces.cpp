#include "workspace/core/Spaces.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/ServiceSlot.h"
#include "workspace/core/ModelDidChange.h"
#include "workspace/core/OrderedUnique.h"
#include "workspace/core/SpaceReaders.h"
#include "workspace/core/WindowQuery.h"
#include "workspace/core/WindowSpaces.h"
#include "workspace/core/WorkspaceCore.h"

#include <algorithm>
#include <utility>

namespace tarvello {

using platform::MainQueue;
using platform::WorkItem;

platform::ServiceSlot<Spaces>& Spaces::serviceSlot() {
    static platform::ServiceSlot<Spaces> instance([] { return std::make_shared<Spaces>(); });
    return instance;
}

Spaces& Spaces::shared() {
    return serviceSlot().get();
}

SpacePtr Spaces::spaceForID(std::uint64_t spaceID) {
    auto& space = storage[spaceID];
    if (!space) {
        space = std::make_shared<Space>(spaceID);
    }
    return space;
}

void Spaces::refresh() {
    auto& workspace = WorkspaceCore::shared();
    if (workspace.isDisplayTopologySettling) {
        return;
    }
    auto generation = ++refreshGeneration;
    auto token = workspace.beginWindowOrderRecoveryActivity();
    std::weak_ptr<Spaces> weakSelf = weak_from_this();
    performWindowQuery(makeSpaceQueryQueue(), [weakSelf, token, generation] {
        auto snapshot = readSpacesSnapshot();
        MainQueue::async([weakSelf, token, generation, snapshot] {
            if (auto self = weakSelf.lock()) {
                self->deliverSnapshot(token, generation, snapshot);
            } else {
                WorkspaceCore::shared().endWindowOrderRecoveryActivity(token);
            }
        });
    });
}

void Spaces::deliverSnapshot(const std::optional<WindowOrderRecoveryActivityToken>& token,
                             std::int64_t generation, const SpacesSnapshot& snapshot) {
    if (generation == refreshGeneration) {
        applySnapshot(snapshot);
    }
    WorkspaceCore::shared().endWindowOrderRecoveryActivity(token);
}

void Spaces::applySnapshot(const SpacesSnapshot& snapshot) {
    bool unchanged =
        currentSpaceID == snapshot.activeSpaceID && storage.size() == snapshot.allSpaceIDs.size() &&
        std::all_of(storage.begin(), storage.end(), [&](const auto& stored) {
            return snapshot.allSpaceIDs.count(stored.first) &&
                   stored.second->isCurrent == (snapshot.currentSpaceIDs.count(stored.first) > 0);
        });
    if (unchanged) {
        return;
    }
    for (auto& [id, space] : storage) {
        space->isCurrent = false;
    }
    for (auto id : snapshot.allSpaceIDs) {
        spaceForID(id)->isCurrent = snapshot.currentSpaceIDs.count(id) > 0;
    }
    // Windows that still reference a removed Space keep it alive for themselves.
    std::erase_if(storage,
                  [&](const auto& stored) { return !snapshot.allSpaceIDs.count(stored.first); });
    currentSpaceID = snapshot.activeSpaceID;
    if (currentSpaceID) {
        spaceForID(*currentSpaceID)->isCurrent = true;
    }
    scheduleModelDidChangeNotification();
}

void Spaces::recordRememberedWindowOrder(const std::vector<std::uint32_t>& order,
                                         std::uint64_t spaceID) {
    if (WorkspaceCore::shared().isDisplayTopologySettling) {
        return;
    }
    rememberedWindowOrderMemory.recordWindowOrder(order, spaceID);
}

void Spaces::scheduleFocusRecencyValidation(const std::shared_ptr<SpaceWindow>& window) {
    auto displayID = window ? window->spaceWindowDisplayID() : std::nullopt;
    if (WorkspaceCore::shared().isDisplayTopologySettling || !displayID) {
        return;
    }
    auto generation = ++focusRecencyValidationGeneration;
    if (pendingFocusRecencyValidationWorkItem) {
        pendingFocusRecencyValidationWorkItem->cancel();
    }
    std::weak_ptr<Spaces> weakSelf = weak_from_this();
    std::weak_ptr<SpaceWindow> weakWindow = window;
    auto windowID = window->spaceWindowID();
    pendingFocusRecencyValidationWorkItem = WorkItem::make(
        [weakSelf, weakWindow, generation, windowID, displayID] {
            if (auto self = weakSelf.lock()) {
                self->validateFocusRecency(generation, weakWindow, windowID, *displayID);
            }
        },
        "focus recency validation");
    MainQueue::asyncAfter(focusRecencyValidationDelay, pendingFocusRecencyValidationWorkItem);
}

void Spaces::cancelFocusRecencyValidation() {
    ++focusRecencyValidationGeneration;
    if (auto item = std::exchange(pendingFocusRecencyValidationWorkItem, nullptr)) {
        item->cancel();
    }
}

void Spaces::validateFocusRecency(std::int64_t generation, std::weak_ptr<SpaceWindow> window,
                                  std::uint32_t windowID, std::uint32_t displayID) {
    if (generation != focusRecencyValidationGeneration) {
        return;
    }
    pendingFocusRecencyValidationWorkItem = nullptr;
    auto focused = window.lock();
    if (!focused || !focused->isFocusedInWindowModel()) {
        return;
    }
    std::weak_ptr<Spaces> weakSelf = weak_from_this();
    performWindowQuery(makeSpaceQueryQueue(), [weakSelf, window = std::move(window), generation,
                                               windowID, displayID] {
        auto reading = readFocusRecencySpaces(windowID, displayID);
        MainQueue::async([weakSelf, window, generation, displayID, reading] {
            if (auto self = weakSelf.lock()) {
                self->finishFocusRecencyValidation(generation, window, displayID, reading);
            }
        });
    });
}

Spaces::FocusRecencyReading Spaces::readFocusRecencySpaces(std::uint32_t windowID,
                                                           std::uint32_t displayID) {
    FocusRecencyReading reading;
    auto before = currentSpaceIDOfDisplay(displayID);
    reading.windowSpaceIDs = copySpaceIDsForWindow(windowID);
    auto after = currentSpaceIDOfDisplay(displayID);
    // A Space switch between the two readings leaves the current Space unknown.
    if (before && before == after) {
        reading.currentSpaceID = before;
    }
    return reading;
}

void Spaces::finishFocusRecencyValidation(std::int64_t generation,
                                          const std::weak_ptr<SpaceWindow>& window,
                                          std::uint32_t displayID,
                                          const FocusRecencyReading& reading) {
    auto focused = window.lock();
    if (generation != focusRecencyValidationGeneration || !focused ||
        !focused->isFocusedInWindowModel() || focused->spaceWindowDisplayID() != displayID ||
        !focused->isListedInWindowModel() || !reading.currentSpaceID) {
        return;
    }
    auto spaceIDs = orderedUnique(reading.windowSpaceIDs);
    if (spaceIDs.size() == 1 && spaceIDs.front() == *reading.currentSpaceID) {
        recordLastAccessedWindow(*focused, spaceIDs);
    }
}

void Spaces::recordLastAccessedWindow(const SpaceWindow& window,
                                      const std::vector<std::uint64_t>& spaceIDs) {
    auto windowID = window.spaceWindowID();
    auto icon = window.applicationIcon();
    bool changed = false;
    for (auto spaceID : spaceIDs) {
        auto found = storage.find(spaceID);
        if (found == storage.end()) {
            continue;
        }
        auto& space = *found->second;
        auto& recency = space.windowRecency.windowIDs;
        bool recencyChanged = recency.empty() || recency.front() != windowID;
        if (recencyChanged) {
            std::erase(recency, windowID);
            recency.insert(recency.begin(), windowID);
        }
        if (recencyChanged || space.lastAccessedWindowID != windowID ||
            space.lastAccessedWindowIcon != icon) {
            space.lastAccessedWindowID = windowID;
            space.lastAccessedWindowIcon = icon;
            changed = true;
        }
    }
    if (changed) {
        scheduleModelDidChangeNotification();
    }
}

void Spaces::clearLastAccessedWindows(const std::set<std::uint32_t>& windowIDs) {
    if (windowIDs.empty()) {
        return;
    }
    bool changed = false;
    for (auto& [id, space] : storage) {
        changed |= std::erase_if(space->windowRecency.windowIDs, [&](std::uint32_t windowID) {
                       return windowIDs.count(windowID);
                   }) > 0;
        if (space->lastAccessedWindowID && windowIDs.count(*space->lastAccessedWindowID)) {
            space->lastAccessedWindowID.reset();
            space->lastAccessedWindowIcon.reset();
            changed = true;
        }
    }
    if (changed) {
        scheduleModelDidChangeNotification();
    }
}

} // namespace tarvello
