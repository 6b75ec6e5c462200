#include "foundation/DisplayText.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/WindowServer.h"
#include "tracking/Application.h"
#include "tracking/ApplicationWindowFetch.h"
#include "tracking/OwnWindows.h"
#include "tracking/StaleWindowCleanup.h"
#include "tracking/Window.h"
#include "tracking/WindowMisses.h"
#include "workspace/core/ModelDidChange.h"
#include "workspace/core/SpaceReaders.h"
#include "workspace/core/Spaces.h"
#include "workspace/core/WindowQuery.h"
#include "workspace/core/WorkspaceCore.h"

#include <algorithm>

#include <utility>

namespace tarvello {

namespace AXAttribute = platform::AXAttribute;
using platform::Clock;
using platform::MainQueue;

namespace {

constexpr int maximumTitleLength = 160;
constexpr double missingGeometryOverlapCheckDelay = 0.12;
constexpr std::size_t windowsMadePerTurn = 50;
// A batch also ends once it has taken this long: on a busy machine each window takes longer.
constexpr std::uint64_t windowBatchNanoseconds = 5'000'000;

bool isSettling() {
    return WorkspaceCore::shared().isDisplayTopologySettling;
}

} // namespace

void Application::refreshWindows() {
    if (isSettling() || runningApplication->isHidden() || !isLaunchReady()) {
        return;
    }
    if (isWindowRefreshInFlight) {
        pendingWindowRefreshRequested = true;
        return;
    }
    isWindowRefreshInFlight = true;
    auto generation = ++windowRefreshGeneration;
    std::vector<std::uint32_t> known;
    for (const auto& [id, window] : windowsStorage.storage) {
        known.push_back(id);
    }
    auto pid = runningApplication->processIdentifier();
    std::optional<std::set<std::uint32_t>> allowed;
    if (pid == platform::ProcessInfo::current().processIdentifier()) {
        allowed = ownVisibleWindowNumbers();
    }
    auto token = WorkspaceCore::shared().beginWindowOrderRecoveryActivity();
    performWindowQuery(makeAXQueryQueue(), [weak = weakSelf(), element = axUIElement, pid, known,
                                            allowed, generation, token] {
        auto result = fetchApplicationWindowSnapshots(element, pid, known, allowed);
        MainQueue::async([weak, generation, token, result] {
            if (auto self = weak.lock()) {
                self->applyWindowRefresh(generation, result);
            }
            WorkspaceCore::shared().endWindowOrderRecoveryActivity(token);
        });
    });
}

void Application::applyWindowRefresh(std::int64_t generation,
                                     const std::optional<ApplicationWindowFetchResult>& result) {
    if (generation != windowRefreshGeneration) {
        return;
    }
    if (!result) {
        isWindowRefreshInFlight = false;
        scheduleRetryWindowRefresh("nil refresh result");
        followRequestedWindowRefresh();
        return;
    }
    applyWindowRefreshFrom(generation,
                           std::make_shared<const ApplicationWindowFetchResult>(*result), 0);
}

// An application with thousands of windows has them made a batch per main-queue turn, so the
// interface keeps answering meanwhile; the refresh stays in flight until the last batch, which
// settles the windows that went and the focus once, as a refresh made at once would.
void Application::applyWindowRefreshFrom(
    std::int64_t generation, const std::shared_ptr<const ApplicationWindowFetchResult>& result,
    std::size_t from) {
    auto next = addRefreshedWindows(*result, from);
    if (next < result->snapshots.size()) {
        MainQueue::async([weak = weakSelf(), generation, result, next] {
            auto self = weak.lock();
            if (self && generation == self->windowRefreshGeneration) {
                self->applyWindowRefreshFrom(generation, result, next);
            }
        });
        return;
    }
    isWindowRefreshInFlight = false;
    applyWindowRefreshResult(*result);
    followRequestedWindowRefresh();
}

void Application::followRequestedWindowRefresh() {
    if (pendingWindowRefreshRequested) {
        pendingWindowRefreshRequested = false;
        refreshWindows();
    }
}

std::size_t Application::addRefreshedWindows(const ApplicationWindowFetchResult& result,
                                             std::size_t from) {
    bool changed = false;
    std::size_t made = 0;
    auto started = Clock::current().uptimeNanoseconds();
    auto index = from;
    for (; index < result.snapshots.size(); ++index) {
        const auto& snapshot = result.snapshots[index];
        auto existing = window(snapshot.id);
        // Known windows count against the batch's time too: a thousand of them fill a turn.
        if (index > from &&
            Clock::current().uptimeNanoseconds() - started >= windowBatchNanoseconds) {
            break;
        }
        if (!existing && made == windowsMadePerTurn) {
            break;
        }
        auto title = sanitizedDisplayText(
            snapshot.title ? std::optional<std::string_view>(*snapshot.title) : std::nullopt,
            maximumTitleLength);
        std::shared_ptr<Window> returned;
        if (existing) {
            if (existing->title != title) {
                existing->title = std::move(title);
                changed = true;
            }
            changed |= existing->applySpaces(snapshot.spaceIDs, snapshot.spacesResolvedAt);
            existing->installObserver();
            if ((existing->spaces.empty() || !existing->displayID) && !isSettling()) {
                existing->refreshSpaces();
            }
            if (!existing->frame || !existing->displayID) {
                existing->scheduleBarOverlapCheck(BarOverlapCheckReason::resize,
                                                  missingGeometryOverlapCheckDelay);
            }
            returned = existing;
        } else {
            ++made;
            returned = Window::make(std::static_pointer_cast<Application>(shared_from_this()),
                                    snapshot.id, snapshot.axUIElement, title);
            returned->applySpaces(snapshot.spaceIDs, snapshot.spacesResolvedAt);
            returned->bootstrapRefresh();
            changed = true;
        }
        returned->consecutiveAXRefreshMisses = 0;
        returned->consecutiveWindowServerMisses = 0;
        returned->lastAXRefreshMissAt.reset();
        returned->lastWindowServerMissAt.reset();
        windowsStorage.storage[returned->id] = returned;
        Windows::shared().storage[returned->id] = returned;
    }
    if (changed) {
        scheduleModelDidChangeNotification();
    }
    return index;
}

void Application::applyWindowRefreshResult(const ApplicationWindowFetchResult& result) {
    bool suspect = false;
    for (auto id : result.invalidWindowNumbers) {
        auto held = window(id);
        if (!held) {
            continue;
        }
        countWindowMiss(held->consecutiveWindowServerMisses, held->lastWindowServerMissAt);
        if (held->consecutiveWindowServerMisses >= 2) {
            removeWindow(id);
        } else {
            suspect = true;
        }
    }
    if (suspect) {
        scheduleStaleWindowCleanup();
    }
    std::vector<std::uint32_t> unseen;
    for (const auto& [id, held] : windowsStorage.storage) {
        if (!result.resolvedWindowNumbers.count(id)) {
            countWindowMiss(held->consecutiveAXRefreshMisses, held->lastAXRefreshMissAt);
            unseen.push_back(id);
        }
    }
    if (result.resolvedWindowNumbers.empty() && !windowsStorage.storage.empty()) {
        scheduleStaleWindowCleanup();
    }
    for (auto id : staleBrowserWindowIDs(unseen, result.nonUserSpaceWindowNumbers)) {
        removeWindow(id);
    }
    reconcileFocusedWindow();
    refreshMainAndFocusedWindows([](Application* self, bool applied) {
        if (self && applied) {
            self->reconcileFocusedWindow();
        }
    });
    if (windowsStorage.storage.empty()) {
        scheduleRetryWindowRefresh("empty refresh result");
    } else {
        cancelRetryWindowRefresh();
    }
}

void Application::scheduleStaleWindowCleanup() {
    if (auto cleanup = StaleWindowCleanupScheduler::current()) {
        cleanup->scheduleStaleWindowCleanup();
    }
}

// Both are read on the query queue, the main window first, and applied together on the main
// queue: an application slow to answer holds up its own answer, never the interface.
void Application::refreshMainAndFocusedWindows(MainAndFocusedWindowsRead then) {
    if (isSettling()) {
        then(this, false);
        return;
    }
    auto mainGeneration = ++mainWindowRefreshGeneration;
    auto focusedGeneration = ++focusedWindowRefreshGeneration;
    auto pid = runningApplication->processIdentifier();
    performWindowQuery(makeAXQueryQueue(), [weak = weakSelf(), element = axUIElement, pid,
                                            mainGeneration, focusedGeneration,
                                            then = std::move(then)] {
        auto main = readWindowIDAttribute(AXAttribute::mainWindow, element);
        auto focused = readWindowIDAttribute(AXAttribute::focusedWindow, element);
        MainQueue::async([weak, pid, mainGeneration, focusedGeneration, then, main, focused] {
            auto self = weak.lock();
            if (!self || self->runningApplication->processIdentifier() != pid || isSettling()) {
                then(self.get(), false);
                return;
            }
            bool applied = false;
            if (mainGeneration == self->mainWindowRefreshGeneration) {
                self->updateUnresponsiveState(main.error);
                self->mainWindowID = main.windowID;
                applied = true;
            }
            if (focusedGeneration == self->focusedWindowRefreshGeneration) {
                self->updateUnresponsiveState(focused.error);
                self->applyFocusedWindowQueryResult(focused.windowID, focused.error);
                applied = true;
            }
            then(self.get(), applied);
        });
    });
}

std::vector<std::uint32_t>
Application::staleBrowserWindowIDs(const std::vector<std::uint32_t>& unseen,
                                   const std::set<std::uint32_t>& nonUserSpace) {
    std::vector<std::uint32_t> stale;
    if (unseen.empty() || nonUserSpace.empty()) {
        return stale;
    }
    for (auto id : unseen) {
        if (id == focusedWindowID || id == mainWindowID) {
            continue;
        }
        auto held = window(id);
        if (held && held->consecutiveAXRefreshMisses >= 2 && held->isDroppableBrowserWindow()) {
            stale.push_back(id);
        }
    }
    return stale;
}

void Application::removeWindow(std::uint32_t windowID) {
    if (focusedWindowID == windowID) {
        focusedWindowID.reset();
    }
    if (mainWindowID == windowID) {
        mainWindowID.reset();
    }
    Spaces::shared().clearLastAccessedWindows({windowID});
    Windows::shared().remove(windowID);
    windowsStorage.remove(windowID);
    if (windowsStorage.storage.empty()) {
        scheduleRetryWindowRefresh("window removed");
    }
    scheduleModelDidChangeNotification();
}

void Application::removeAllWindows() {
    std::set<std::uint32_t> ids;
    for (const auto& [id, window] : windowsStorage.storage) {
        ids.insert(id);
        Windows::shared().remove(id);
    }
    Spaces::shared().clearLastAccessedWindows(ids);
    windowsStorage.storage.clear();
    windowsStorage.focusedWindowID.reset();
    focusedWindowID.reset();
    mainWindowID.reset();
    cancelRetryWindowRefresh();
    scheduleModelDidChangeNotification();
}

void Application::cancelPendingRefreshes() {
    windowRefreshGeneration += 1;
    windowCreatedRefreshGeneration += 1;
    focusedWindowRefreshGeneration += 1;
    mainWindowRefreshGeneration += 1;
    isWindowRefreshInFlight = false;
    pendingWindowRefreshRequested = false;
    if (auto item = std::exchange(pendingWindowRefreshWorkItem, nullptr)) {
        item->cancel();
    }
    WorkspaceCore::shared().endWindowOrderRecoveryActivity(
        std::exchange(pendingWindowRefreshRecoveryActivity, std::nullopt));
    cancelCoalescedWindowRefresh();
    endWindowCreatedRecoveryActivities();
    cancelRetryWindowRefresh();
    cancelBootstrapRefresh();
    for (const auto& [id, window] : windowsStorage.storage) {
        window->spaceRefreshGeneration += 1;
        window->bootstrapRefreshGeneration += 1;
        window->isSpaceRefreshInFlight = false;
        window->pendingSpaceRefreshRequested = false;
        for (auto* item :
             {&window->pendingMoveSpaceRefreshWorkItem, &window->pendingResizeWorkItem}) {
            if (auto pending = std::exchange(*item, nullptr)) {
                pending->cancel();
            }
        }
    }
}

} // namespace tarvello
