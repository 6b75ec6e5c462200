#include "platform/core/DispatchQueue.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"
#include "tracking/ApplicationFilters.h"
#include "tracking/Applications.h"
#include "tracking/OwnWindows.h"
#include "tracking/Window.h"
#include "tracking/WindowMisses.h"
#include "workspace/core/WindowQuery.h"
#include "workspace/core/WorkspaceCore.h"

#include <algorithm>
#include <set>
#include <utility>

namespace tarvello {

using platform::MainQueue;
using platform::WorkItem;

namespace {

constexpr double spaceReconciliationDelays[] = {0.25, 0.75, 1.5};

void cancel(platform::WorkItemPtr& item) {
    if (auto pending = std::exchange(item, nullptr)) {
        pending->cancel();
    }
}

} // namespace

InvalidApplicationWindowIDsResult
findInvalidWindowIDs(int processIdentifier, const std::vector<std::uint32_t>& windowIDs) {
    auto& windowServer = platform::WindowServer::current();
    InvalidApplicationWindowIDsResult result{processIdentifier, {}, {}};
    for (auto id : windowIDs) {
        // A failed call says nothing about the window: only a definite "no such window" is a
        // miss, or an outage across two cleanups would drop every live window.
        auto answer = windowServer.copyWindowList(platform::WindowListQuery::singleWindow(id));
        if (!answer) {
            result.unansweredWindowIDs.push_back(id);
        } else if (answer->empty()) {
            result.invalidWindowIDs.push_back(id);
        }
    }
    return result;
}

bool Applications::isSettling() const {
    return WorkspaceCore::shared().isDisplayTopologySettling;
}

void Applications::scheduleStaleWindowCleanup() {
    if (!hasAccessibilityPermission || isSettling() ||
        WorkspaceCore::shared().windowOrderRecoveryBarrier.isSuppressingAutomaticMutation) {
        return;
    }
    replaceStaleWindowCleanup(staleWindowCleanupDelay);
}

void Applications::scheduleQuickStaleWindowCleanup() {
    replaceStaleWindowCleanup(quickStaleWindowCleanupDelay);
}

void Applications::replaceStaleWindowCleanup(double delay) {
    cancel(pendingStaleWindowCleanupWorkItem);
    std::weak_ptr<Applications> weak = weak_from_this();
    pendingStaleWindowCleanupWorkItem = WorkItem::make(
        [weak] {
            if (auto self = weak.lock()) {
                self->runStaleWindowCleanup();
            }
        },
        "stale window cleanup");
    MainQueue::asyncAfter(delay, pendingStaleWindowCleanupWorkItem);
}

void Applications::runStaleWindowCleanup() {
    if (!hasAccessibilityPermission || isSettling() ||
        WorkspaceCore::shared().windowOrderRecoveryBarrier.isSuppressingAutomaticMutation) {
        return;
    }
    auto generation = ++staleWindowCleanupGeneration;
    std::map<int, std::vector<std::uint32_t>> collected;
    for (const auto& [pid, stored] : storage) {
        for (const auto& [id, window] : stored->windowsStorage.storage) {
            collected[pid].push_back(id);
        }
    }
    if (collected.empty()) {
        return;
    }
    std::weak_ptr<Applications> weak = weak_from_this();
    performWindowQuery(makeAXQueryQueue(), [weak, generation, collected] {
        std::vector<InvalidApplicationWindowIDsResult> results;
        for (const auto& [pid, ids] : collected) {
            results.push_back(findInvalidWindowIDs(pid, ids));
        }
        MainQueue::async([weak, generation, collected, results] {
            if (auto self = weak.lock()) {
                self->applyInvalidWindowIDs(generation, results, collected);
            }
        });
    });
}

void Applications::applyInvalidWindowIDs(
    std::int64_t generation, const std::vector<InvalidApplicationWindowIDsResult>& results,
    const std::map<int, std::vector<std::uint32_t>>& collected) {
    if (generation != staleWindowCleanupGeneration || isSettling() || !hasAccessibilityPermission) {
        return;
    }
    bool removed = false;
    bool suspect = false;
    for (const auto& result : results) {
        auto stored = application(result.processIdentifier);
        auto asked = collected.find(result.processIdentifier);
        if (!stored || asked == collected.end()) {
            continue;
        }
        std::set<std::uint32_t> invalid(result.invalidWindowIDs.begin(),
                                        result.invalidWindowIDs.end());
        std::set<std::uint32_t> unanswered(result.unansweredWindowIDs.begin(),
                                           result.unansweredWindowIDs.end());
        for (auto id : asked->second) {
            auto held = stored->window(id);
            if (!held) {
                continue;
            }
            if (unanswered.count(id)) {
                // Still suspect from an earlier miss: look again once the server answers.
                suspect = suspect || held->consecutiveWindowServerMisses > 0;
                continue;
            }
            if (!invalid.count(id)) {
                held->consecutiveWindowServerMisses = 0;
                held->lastWindowServerMissAt.reset();
                continue;
            }
            countWindowMiss(held->consecutiveWindowServerMisses, held->lastWindowServerMissAt);
            if (held->consecutiveWindowServerMisses >= 2) {
                stored->removeWindow(id);
                removed = true;
            } else {
                suspect = true;
            }
        }
    }
    if (removed) {
        refreshFocusedApplication();
    }
    if (suspect) {
        scheduleStaleWindowCleanup();
    }
}

void Applications::scheduleRunningApplicationReconciliation() {
    if (!hasAccessibilityPermission) {
        return;
    }
    cancel(pendingRunningApplicationReconciliationWorkItem);
    std::weak_ptr<Applications> weak = weak_from_this();
    pendingRunningApplicationReconciliationWorkItem = WorkItem::make(
        [weak] {
            if (auto self = weak.lock()) {
                self->reconcileRunningApplications();
            }
        },
        "running application reconciliation");
    MainQueue::asyncAfter(runningApplicationReconciliationDelay,
                          pendingRunningApplicationReconciliationWorkItem);
}

void Applications::reconcileRunningApplications() {
    if (!hasAccessibilityPermission) {
        removeAll();
        return;
    }
    auto running = platform::Workspace::current().runningApplications();
    std::set<int> runningIDs;
    for (const auto& process : running) {
        runningIDs.insert(process->processIdentifier());
    }
    bool changed = false;
    std::vector<int> missing;
    for (const auto& [pid, stored] : storage) {
        if (!runningIDs.count(pid)) {
            missing.push_back(pid);
        }
    }
    for (auto pid : missing) {
        forgetApplication(pid);
        changed = true;
    }
    for (const auto& process : running) {
        auto pid = process->processIdentifier();
        bool admitted = !isUniversalControlApplication(*process) &&
                        (isWineWindowOwnerProcess(*process) || shouldObserveApplication(*process));
        if (!admitted && storage.count(pid)) {
            removeApplication(pid);
            changed = true;
        } else if (admitted && !storage.count(pid)) {
            addApplication(process);
            changed = true;
        }
    }
    if (changed || focusedApplicationNeedsRefresh()) {
        refreshFocusedApplication();
    }
}

void Applications::scheduleSpaceReconciliation(bool runImmediately) {
    if (!hasAccessibilityPermission) {
        return;
    }
    cancelSpaceReconciliation();
    if (runImmediately) {
        runSpaceReconciliationPass();
    }
    auto& workspace = WorkspaceCore::shared();
    std::weak_ptr<Applications> weak = weak_from_this();
    for (auto delay : spaceReconciliationDelays) {
        auto token = workspace.beginWindowOrderRecoveryActivity();
        if (token) {
            pendingSpaceReconciliationRecoveryActivities.push_back(*token);
        }
        auto item = WorkItem::make(
            [weak, token] {
                if (auto self = weak.lock()) {
                    self->runSpaceReconciliationPass();
                }
                WorkspaceCore::shared().endWindowOrderRecoveryActivity(token);
            },
            "space reconciliation");
        pendingSpaceReconciliationWorkItems.push_back(item);
        MainQueue::asyncAfter(delay, item);
    }
}

void Applications::runSpaceReconciliationPass() {
    if (!hasAccessibilityPermission) {
        return;
    }
    for (const auto& [pid, stored] : storage) {
        for (const auto& [id, window] : stored->windowsStorage.storage) {
            window->refreshSpaces();
        }
    }
    if (auto focused = focusedApplication) {
        std::weak_ptr<Application> weakFocused = focused;
        focused->refreshFocusedWindow([weakFocused] {
            if (auto application = weakFocused.lock()) {
                application->reconcileFocusedWindow();
            }
        });
    }
}

void Applications::cancelSpaceReconciliation() {
    for (const auto& item : std::exchange(pendingSpaceReconciliationWorkItems, {})) {
        item->cancel();
    }
    auto& workspace = WorkspaceCore::shared();
    for (const auto& token : std::exchange(pendingSpaceReconciliationRecoveryActivities, {})) {
        workspace.endWindowOrderRecoveryActivity(token);
    }
}

void Applications::scheduleDisplayConfigurationOverlapChecks() {
    if (!hasAccessibilityPermission || isSettling()) {
        return;
    }
    for (const auto& [pid, stored] : storage) {
        for (const auto& [id, window] : stored->windowsStorage.storage) {
            cancel(window->pendingResizeWorkItem);
            std::weak_ptr<Window> weakWindow = window;
            window->pendingResizeWorkItem = WorkItem::make(
                [weakWindow] {
                    if (auto held = weakWindow.lock()) {
                        held->pendingResizeWorkItem = nullptr;
                        held->runBarOverlapCheck(BarOverlapCheckReason::displayConfiguration);
                    }
                },
                "display configuration bar overlap check");
            MainQueue::asyncAfter(displayConfigurationOverlapCheckDelay,
                                  window->pendingResizeWorkItem);
        }
    }
}

void Applications::cancelPendingRefreshes() {
    staleWindowCleanupGeneration += 1;
    cancel(pendingStaleWindowCleanupWorkItem);
    cancelSpaceReconciliation();
    for (const auto& [pid, stored] : storage) {
        stored->cancelPendingRefreshes();
    }
}

} // namespace tarvello
