#include "tracking/Applications.h"

#include "tracking/ApplicationNotificationStatusMonitor.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/ServiceSlot.h"
#include "platform/desktop/Workspace.h"
#include "storage/learning/TarvelloSettingsUsageRecords.h"
#include "tracking/ApplicationFilters.h"
#include "tracking/OwnWindows.h"
#include "tracking/Window.h"
#include "workspace/core/ModelDidChange.h"

#include <algorithm>
#include <utility>

namespace tarvello {

using platform::MainQueue;
using platform::RunningApplicationPtr;
using platform::Workspace;
namespace WorkspaceNotifications = platform::WorkspaceNotifications;

namespace {

bool isUsageRecordable(const platform::RunningApplication& application) {
    return !isUniversalControlApplication(application) && !isOwnApplication(application) &&
           shouldObserveApplication(application);
}

bool isAcceptedOwnOrOther(const platform::RunningApplication& application) {
    return !isOwnApplication(application) || isOwnSettingsWindowKey();
}

} // namespace

Applications::UsageRecorder Applications::defaultUsageRecorder() {
    return {[](const platform::RunningApplication& application) {
                TarvelloSettings::recordApplicationUse(application);
            },
            [](const platform::RunningApplication& application) {
                TarvelloSettings::recordApplicationActivation(application);
            }};
}

platform::ServiceSlot<Applications>& Applications::serviceSlot() {
    static platform::ServiceSlot<Applications> instance(
        [] { return std::make_shared<Applications>(); });
    return instance;
}

Applications& Applications::shared() {
    return serviceSlot().get();
}

ApplicationPtr Applications::application(int processIdentifier) const {
    auto found = storage.find(processIdentifier);
    return found == storage.end() ? nullptr : found->second;
}

void Applications::observeWorkspaceNotification(
    const char* name, void (Applications::*handler)(const RunningApplicationPtr&)) {
    auto& workspace = Workspace::current();
    std::weak_ptr<Applications> weak = weak_from_this();
    observers.push_back(workspace.notificationCenter().addObserver(
        name, static_cast<const void*>(&workspace), platform::DispatchQueue::main(),
        [weak, handler](const platform::Notification& notification) {
            auto running = platform::applicationFromNotification(notification);
            auto self = weak.lock();
            if (running && self) {
                ((*self).*handler)(running);
            }
        }));
}

void Applications::startObserving() {
    if (!observers.empty() || runningApplicationsObservation) {
        return;
    }
    std::weak_ptr<Applications> weak = weak_from_this();
    runningApplicationsObservation = Workspace::current().observeRunningApplications([weak] {
        MainQueue::async([weak] {
            auto self = weak.lock();
            if (self && self->hasAccessibilityPermission) {
                self->scheduleRunningApplicationReconciliation();
            }
        });
    });
    observeWorkspaceNotification(WorkspaceNotifications::didLaunchApplication,
                                 &Applications::handleLaunch);
    observeWorkspaceNotification(WorkspaceNotifications::didTerminateApplication,
                                 &Applications::handleTermination);
    observeWorkspaceNotification(WorkspaceNotifications::didActivateApplication,
                                 &Applications::handleActivation);
    observeWorkspaceNotification(WorkspaceNotifications::didDeactivateApplication,
                                 &Applications::handleDeactivation);
}

void Applications::stopObserving() {
    ++runningApplicationLoadGeneration;
    observers.clear();
    runningApplicationsObservation.reset();
    if (auto item = std::exchange(pendingStaleWindowCleanupWorkItem, nullptr)) {
        item->cancel();
    }
    cancelSpaceReconciliation();
    if (auto item = std::exchange(pendingRunningApplicationReconciliationWorkItem, nullptr)) {
        item->cancel();
    }
}

void Applications::loadRunningApplications() {
    ++runningApplicationLoadGeneration;
    if (!hasAccessibilityPermission) {
        removeAll();
        return;
    }
    for (const auto& running : Workspace::current().runningApplications()) {
        addIfObserved(running);
    }
    refreshFocusedApplication();
    scheduleStaleWindowCleanup();
}

void Applications::loadRunningApplicationsInTurns() {
    auto generation = ++runningApplicationLoadGeneration;
    if (!hasAccessibilityPermission) {
        removeAll();
        return;
    }
    auto running = std::make_shared<const std::vector<RunningApplicationPtr>>(
        Workspace::current().runningApplications());
    loadRunningApplicationsFrom(generation, running, 0);
}

void Applications::loadRunningApplicationsFrom(
    std::int64_t generation,
    const std::shared_ptr<const std::vector<RunningApplicationPtr>>& running, std::size_t from) {
    auto end = std::min(running->size(), from + applicationsLoadedPerTurn);
    for (auto index = from; index < end; ++index) {
        // One that ended while it waited its turn is not taken in.
        if (!(*running)[index]->isTerminated()) {
            addIfObserved((*running)[index]);
        }
    }
    if (end < running->size()) {
        std::weak_ptr<Applications> weak = weak_from_this();
        MainQueue::async([weak, generation, running, end] {
            auto self = weak.lock();
            if (self && generation == self->runningApplicationLoadGeneration) {
                self->loadRunningApplicationsFrom(generation, running, end);
            }
        });
        return;
    }
    refreshFocusedApplication();
    scheduleStaleWindowCleanup();
}

void Applications::addIfObserved(const RunningApplicationPtr& running) {
    if (isUniversalControlApplication(*running)) {
        return;
    }
    if (isWineWindowOwnerProcess(*running) || shouldObserveApplication(*running)) {
        addApplication(running);
    }
}

std::optional<std::string>
Applications::dockBadgeText(const platform::RunningApplication& application) {
    return ApplicationNotificationStatusMonitor::shared().badgeTextForRunningApplication(
        application);
}

ApplicationPtr Applications::addApplication(const RunningApplicationPtr& running) {
    auto badge = badgeTextForRunningApplication(*running);
    if (auto stored = application(running->processIdentifier())) {
        if (stored->updateNotificationBadgeText(badge)) {
            scheduleModelDidChangeNotification();
        }
        return stored;
    }
    auto added = Application::make(running);
    added->updateNotificationBadgeText(badge);
    storage[running->processIdentifier()] = added;
    scheduleModelDidChangeNotification();
    added->installObserverIfNeeded();
    added->refreshWindows();
    added->scheduleRetryWindowRefresh("bootstrap");
    added->scheduleBootstrapRefresh("bootstrap");
    return added;
}

void Applications::forgetApplication(int processIdentifier) {
    auto found = storage.find(processIdentifier);
    if (found == storage.end()) {
        return;
    }
    auto removed = found->second;
    removed->removeAllWindows();
    if (focusedApplication == removed) {
        focusedApplication = nullptr;
    }
    storage.erase(found);
}

void Applications::removeApplication(int processIdentifier) {
    if (storage.count(processIdentifier)) {
        forgetApplication(processIdentifier);
        scheduleModelDidChangeNotification();
    }
}

bool Applications::removeAll() {
    bool hadAny = !storage.empty() || focusedApplication;
    for (const auto& [pid, stored] : storage) {
        stored->removeAllWindows();
    }
    storage.clear();
    focusedApplication = nullptr;
    return hadAny;
}

void Applications::refreshAllWindows() {
    if (!hasAccessibilityPermission) {
        return;
    }
    for (const auto& [pid, stored] : storage) {
        stored->refreshWindows();
    }
    scheduleStaleWindowCleanup();
}

void Applications::removeOrphanWindow(std::uint32_t windowID) {
    for (const auto& [pid, stored] : storage) {
        if (stored->windowsStorage.storage.count(windowID)) {
            stored->removeWindow(windowID);
            return;
        }
    }
    Windows::shared().remove(windowID);
    scheduleModelDidChangeNotification();
}

void Applications::coreRuntimeDidStart() {
    bool firstStart = !isInitialized;
    isInitialized = true;
    if (hasAccessibilityPermission) {
        startObserving();
        loadRunningApplicationsInTurns();
        scheduleStaleWindowCleanup();
    } else if (firstStart) {
        removeAll();
    }
}

void Applications::accessibilityTrustDidChange(bool trusted) {
    if (trusted == hasAccessibilityPermission) {
        return;
    }
    hasAccessibilityPermission = trusted;
    if (!isInitialized) {
        return;
    }
    if (trusted) {
        startObserving();
        loadRunningApplications();
        refreshAllWindows();
        refreshFocusedApplication();
        scheduleSpaceReconciliation(true);
        scheduleStaleWindowCleanup();
    } else {
        stopObserving();
        if (removeAll()) {
            scheduleModelDidChangeNotification();
        }
    }
}

void Applications::coreRuntimeDidStop() {
    stopObserving();
    removeAll();
    isInitialized = false;
    hasAccessibilityPermission = false;
}

void Applications::handleLaunch(const RunningApplicationPtr& running) {
    if (isUsageRecordable(*running)) {
        usageRecorder.recordApplicationUse(*running);
    }
    if (!hasAccessibilityPermission) {
        return;
    }
    scheduleRunningApplicationReconciliation();
    if (shouldTrackApplication(*running)) {
        auto added = addApplication(running);
        if (running->isActive()) {
            setFocusedApplication(added);
        }
        scheduleStaleWindowCleanup();
    }
}

void Applications::handleTermination(const RunningApplicationPtr& running) {
    if (!hasAccessibilityPermission) {
        return;
    }
    auto pid = running->processIdentifier();
    // What follows in the log may be the cost of its windows going.
    if (auto found = storage.find(pid); found != storage.end()) {
        platform::Log::component("Tracking",
                                 "pid " + std::to_string(pid) + " ended with " +
                                     std::to_string(found->second->windowsStorage.storage.size()) +
                                     " windows");
    }
    removeApplication(pid);
    scheduleRunningApplicationReconciliation();
}

void Applications::refreshActivatedApplication(const ApplicationPtr& activated, std::string label) {
    activated->installObserverIfNeeded();
    activated->scheduleCoalescedWindowRefresh(std::move(label), 0.12);
}

void Applications::handleActivation(const RunningApplicationPtr& running) {
    if (isUsageRecordable(*running)) {
        usageRecorder.recordApplicationActivation(*running);
    }
    if (!hasAccessibilityPermission) {
        return;
    }
    if (isUniversalControlApplication(*running)) {
        clearFocusedApplication();
        scheduleRunningApplicationReconciliation();
        return;
    }
    if (!isAcceptedOwnOrOther(*running) || !shouldTrackApplication(*running)) {
        scheduleRunningApplicationReconciliation();
        return;
    }
    bool wasStored = storage.count(running->processIdentifier()) > 0;
    auto activated = addApplication(running);
    if (wasStored) {
        refreshActivatedApplication(activated, "workspace application activated");
    }
    auto focused = setFocusedApplication(activated);
    if (focused && focused != activated) {
        refreshActivatedApplication(focused, "workspace resolved application activated");
    }
    scheduleStaleWindowCleanup();
    scheduleRunningApplicationReconciliation();
}

void Applications::handleDeactivation(const RunningApplicationPtr& running) {
    if (!hasAccessibilityPermission || !focusedApplication ||
        focusedApplication->runningApplication->processIdentifier() !=
            running->processIdentifier()) {
        return;
    }
    if (!shouldKeepSteamHelperFocus(*running)) {
        setFocusedApplication(nullptr);
    }
    scheduleRunningApplicationReconciliation();
}

} // namespace tarvello
