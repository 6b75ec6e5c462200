#include "tracking/ApplicationNotificationStatusMonitor.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/ApplicationNotifications.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/DockService.h"
#include "platform/desktop/Workspace.h"
#include "tracking/Application.h"
#include "tracking/Applications.h"
#include "workspace/core/ModelDidChange.h"
#include "workspace/core/WindowQuery.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace tarvello {

using platform::MainQueue;
using platform::WorkItem;
using Monitor = ApplicationNotificationStatusMonitor;
namespace WorkspaceNames = platform::WorkspaceNotifications;

namespace {

// One observer per name on the main queue, each handing the name to the monitor while it lives.
std::vector<platform::ObserverToken> observeNames(platform::NotificationCenter& center,
                                                  std::initializer_list<const char*> names,
                                                  const void* object,
                                                  const std::weak_ptr<Monitor>& weak,
                                                  void (Monitor::*handler)(const std::string&)) {
    std::vector<platform::ObserverToken> observers;
    for (const char* name : names) {
        observers.push_back(
            center.addObserver(name, object, platform::DispatchQueue::main(),
                               [weak, handler](const platform::Notification& notification) {
                                   if (auto self = weak.lock()) {
                                       ((*self).*handler)(notification.name);
                                   }
                               }));
    }
    return observers;
}

void cancelItem(platform::WorkItemPtr& item) {
    if (auto pending = std::exchange(item, nullptr)) {
        pending->cancel();
    }
}

void cancelItems(std::vector<platform::WorkItemPtr>& items) {
    for (const auto& item : std::exchange(items, {})) {
        item->cancel();
    }
}

template <std::size_t N>
std::vector<double> delays(const std::array<double, N>& list) {
    return {list.begin(), list.end()};
}

std::optional<std::string> lookup(const BadgeTexts& texts, const std::string& key) {
    auto found = texts.find(key);
    return found == texts.end() ? std::nullopt : std::optional(found->second);
}

} // namespace

std::weak_ptr<Monitor> Monitor::weakSelf() {
    return weak_from_this();
}

void Monitor::start() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isStarted) {
        scheduleRefresh("already started", false, refreshDelay);
        return;
    }
    isStarted = true;
    markDockObservationUnhealthy("start");
    installWorkspaceObservers();
    installDefaultCenterObservers();
    installDistributedObservers();
    updateRefreshTimer();
    scheduleBurstRefresh("start", delays(fullBurstDelays));
}

void Monitor::stop() {
    TARVELLO_CHECK_MAIN_THREAD();
    isStarted = false;
    isDockObservationHealthy = false;
    unhealthyWatchdogBackoffIndex = 0;
    cancelItem(pendingRefreshWorkItem);
    pendingRefreshRequested = false;
    pendingRefreshShouldAdvanceCoverageBackoff = false;
    cancelBurstRefreshes();
    cancelIncrementalStatusRefresh();
    cancelRefreshTimer();
    removeObservers();
    removeDockObserver();
    publishSnapshot({}, {});
}

void Monitor::setAccessibilityPermission(bool granted) {
    TARVELLO_CHECK_MAIN_THREAD();
    // Without permission no badge can be trusted.
    switchGate(hasAccessibilityPermission, granted, "accessibility granted", true);
}

void Monitor::setRuntimeActive(bool active) {
    TARVELLO_CHECK_MAIN_THREAD();
    // A pause keeps the last badges.
    switchGate(isRuntimeActive, active, "runtime active", false);
}

void Monitor::switchGate(bool& gate, bool open, const std::string& reason, bool clearsOnClose) {
    if (gate == open) {
        return;
    }
    gate = open;
    if (open) {
        markDockObservationUnhealthy(reason);
        updateRefreshTimer();
        scheduleBurstRefresh(reason, delays(fullBurstDelays));
    } else {
        deactivate(clearsOnClose);
    }
}

void Monitor::deactivate(bool clearSnapshot) {
    isDockObservationHealthy = false;
    dockObservationInvalidationGeneration += 1;
    tileBundles->clear();
    unhealthyWatchdogBackoffIndex = 0;
    cancelItem(pendingRefreshWorkItem);
    pendingRefreshRequested = false;
    pendingRefreshShouldAdvanceCoverageBackoff = false;
    cancelBurstRefreshes();
    cancelIncrementalStatusRefresh();
    cancelRefreshTimer();
    removeDockObserver();
    if (clearSnapshot) {
        publishSnapshot({}, {});
    }
}

std::optional<std::string>
Monitor::badgeTextForRunningApplication(const platform::RunningApplication& application) const {
    if (auto identifier = application.bundleIdentifier()) {
        if (auto text = lookup(snapshot.badgeTextByBundleIdentifier, *identifier)) {
            return text;
        }
    }
    if (auto path = application.bundlePath()) {
        return badgeText(platform::URL::fileURL(*path, true));
    }
    return std::nullopt;
}

std::optional<std::string> Monitor::badgeText(const platform::URL& applicationLocation) const {
    auto location = tileBundles->location(applicationLocation);
    if (auto text = lookup(snapshot.badgeTextByApplicationPath, location.applicationPath)) {
        return text;
    }
    // Opening a bundle is of no use while no badge is known by identifier.
    if (snapshot.badgeTextByBundleIdentifier.empty() || location.isInDefaultUserFolder) {
        return std::nullopt;
    }
    auto identifier = tileBundles->bundleIdentifier(applicationLocation);
    return identifier ? lookup(snapshot.badgeTextByBundleIdentifier, *identifier) : std::nullopt;
}

void Monitor::markDockObservationUnhealthy(const std::string& /*reason*/) {
    dockObservationInvalidationGeneration += 1;
    tileBundles->clear();
    unhealthyWatchdogBackoffIndex = 0;
    cancelIncrementalStatusRefresh();
    if (isDockObservationHealthy) {
        isDockObservationHealthy = false;
        updateRefreshTimer();
    }
}

void Monitor::installWorkspaceObservers() {
    if (!workspaceObservers.empty()) {
        return;
    }
    auto& workspace = platform::Workspace::current();
    workspaceObservers = observeNames(
        workspace.notificationCenter(),
        {WorkspaceNames::didLaunchApplication, WorkspaceNames::didTerminateApplication,
         WorkspaceNames::didActivateApplication, WorkspaceNames::didDeactivateApplication,
         WorkspaceNames::didHideApplication, WorkspaceNames::didUnhideApplication,
         WorkspaceNames::didWake, WorkspaceNames::screensDidWake},
        static_cast<const void*>(&workspace), weakSelf(), &Monitor::handleWorkspaceNotification);
}

void Monitor::installDefaultCenterObservers() {
    if (!defaultCenterObservers.empty()) {
        return;
    }
    defaultCenterObservers =
        observeNames(platform::NotificationCenter::defaultCenter(),
                     {platform::ApplicationNotifications::didBecomeActive,
                      platform::ApplicationNotifications::didResignActive},
                     nullptr, weakSelf(), &Monitor::handleApplicationNotification);
}

void Monitor::installDistributedObservers() {
    if (!distributedObservers.empty()) {
        return;
    }
    distributedObservers.push_back(
        platform::Desktop::current().distributedNotificationCenter().addObserver(
            platform::dockStatusLabelEnabledChangeNotification, nullptr,
            platform::DispatchQueue::main(), [weak = weakSelf()](const platform::Notification&) {
                if (auto self = weak.lock()) {
                    self->handleStatusLabelNotification();
                }
            }));
}

void Monitor::removeObservers() {
    workspaceObservers.clear();
    defaultCenterObservers.clear();
    distributedObservers.clear();
}

void Monitor::handleWorkspaceNotification(const std::string& name) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isRuntimeActive) {
        return;
    }
    auto reason = "workspace notification " + name;
    if (name == WorkspaceNames::didLaunchApplication ||
        name == WorkspaceNames::didTerminateApplication || name == WorkspaceNames::didWake ||
        name == WorkspaceNames::screensDidWake) {
        markDockObservationUnhealthy(reason);
        scheduleBurstRefresh(reason, delays(fullBurstDelays));
        return;
    }
    cancelIncrementalStatusRefresh();
    burstByHealth(reason);
}

void Monitor::handleApplicationNotification(const std::string& name) {
    TARVELLO_CHECK_MAIN_THREAD();
    cancelIncrementalStatusRefresh();
    burstByHealth("application notification " + name);
}

void Monitor::handleStatusLabelNotification() {
    TARVELLO_CHECK_MAIN_THREAD();
    cancelIncrementalStatusRefresh();
    burstByHealth("distributed status label notification");
}

void Monitor::handleRefreshTimer() {
    scheduleRefresh("refresh timer", true, refreshDelay);
}

void Monitor::handleDockNotification(const platform::AXElement& element,
                                     const std::string& notification) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isRuntimeActive) {
        return;
    }
    auto reason = "Dock AX notification " + notification;
    const auto& structural = structuralDockNotifications();
    const auto& value = valueDockNotifications();
    if (std::find(structural.begin(), structural.end(), notification) != structural.end()) {
        markDockObservationUnhealthy("Dock AX structural notification " + notification);
        scheduleBurstRefresh(reason, delays(fullBurstDelays));
    } else if (std::find(value.begin(), value.end(), notification) != value.end()) {
        scheduleIncrementalStatusRefresh(element, reason);
    } else {
        cancelIncrementalStatusRefresh();
        burstByHealth(reason);
    }
}

void Monitor::burstByHealth(const std::string& reason) {
    scheduleBurstRefresh(reason, isDockObservationHealthy ? delays(shortBurstDelays)
                                                          : delays(fullBurstDelays));
}

void Monitor::scheduleBurstRefresh(const std::string& reason, const std::vector<double>& after) {
    if (!isActive()) {
        return;
    }
    cancelBurstRefreshes();
    for (double delay : after) {
        auto item = WorkItem::make(
            [weak = weakSelf(), reason] {
                if (auto self = weak.lock()) {
                    self->scheduleRefresh(reason, false, refreshDelay);
                }
            },
            "Dock badge burst");
        pendingBurstRefreshWorkItems.push_back(item);
        MainQueue::asyncAfter(delay, item);
    }
}

void Monitor::cancelBurstRefreshes() {
    cancelItems(pendingBurstRefreshWorkItems);
}

void Monitor::scheduleRefresh(const std::string& reason, bool advanceBackoff, double delay) {
    if (!isActive()) {
        return;
    }
    cancelItem(pendingRefreshWorkItem);
    pendingRefreshWorkItem = WorkItem::make(
        [weak = weakSelf(), reason, advanceBackoff] {
            if (auto self = weak.lock()) {
                self->performRefresh(reason, advanceBackoff);
            }
        },
        "Dock badge refresh");
    MainQueue::asyncAfter(delay, pendingRefreshWorkItem);
}

void Monitor::updateRefreshTimer() {
    if (!isActive()) {
        cancelRefreshTimer();
        return;
    }
    double interval =
        isDockObservationHealthy
            ? healthyWatchdogInterval
            : unhealthyWatchdogIntervals[static_cast<std::size_t>(unhealthyWatchdogBackoffIndex)];
    if (refreshTimer && scheduledRefreshInterval == interval) {
        return;
    }
    if (refreshTimer) {
        refreshTimer->cancel();
    }
    double leeway = isDockObservationHealthy ? healthyWatchdogLeeway : unhealthyWatchdogLeeway;
    refreshTimer = platform::RepeatingTimer::schedule(platform::DispatchQueue::main(), interval,
                                                      interval, leeway, [weak = weakSelf()] {
                                                          if (auto self = weak.lock()) {
                                                              self->handleRefreshTimer();
                                                          }
                                                      });
    scheduledRefreshInterval = interval;
}

void Monitor::cancelRefreshTimer() {
    if (auto timer = std::exchange(refreshTimer, nullptr)) {
        timer->cancel();
    }
    scheduledRefreshInterval.reset();
}

void Monitor::performRefresh(const std::string& reason, bool advanceBackoff) {
    TARVELLO_CHECK_MAIN_THREAD();
    pendingRefreshWorkItem = nullptr;
    if (!isActive()) {
        return;
    }
    if (isRefreshInFlight) {
        pendingRefreshRequested = true;
        pendingRefreshShouldAdvanceCoverageBackoff =
            pendingRefreshShouldAdvanceCoverageBackoff || advanceBackoff;
        return;
    }
    isRefreshInFlight = true;
    // The Dock's process and observer are messages to the Dock, which a busy desktop answers
    // slowly: read on the query queue like the badges.
    auto observed = dockObserver ? dockObserverProcessIdentifier : std::nullopt;
    performWindowQuery(makeAXQueryQueue(), [weak = weakSelf(), refcon = static_cast<void*>(this),
                                            observed, reason, advanceBackoff] {
        auto dock = readDockProcess(observed, refcon);
        MainQueue::async([weak, reason, advanceBackoff, dock = std::move(dock)] {
            if (auto self = weak.lock()) {
                self->continueRefresh(reason, advanceBackoff, dock);
            }
        });
    });
}

void Monitor::continueRefresh(const std::string& reason, bool advanceBackoff,
                              const DockProcessRead& dock) {
    if (!isActive()) {
        isRefreshInFlight = false;
        return;
    }
    if (!dock.processIdentifier) {
        isRefreshInFlight = false;
        markDockObservationUnhealthy("Dock process unavailable");
        removeDockObserver();
        publishSnapshot({}, {});
        finishPendingRefresh();
        return;
    }
    RefreshStart start;
    start.dockProcessIdentifier = *dock.processIdentifier;
    start.observer = ensureDockObserver(dock);
    start.invalidationGeneration = dockObservationInvalidationGeneration;
    start.snapshotRevision = snapshotRevision;
    start.reason = reason;
    start.advanceBackoff = advanceBackoff;
    performWindowQuery(
        makeAXQueryQueue(),
        [weak = weakSelf(), start, pid = start.dockProcessIdentifier, bundles = tileBundles] {
            auto read = readDockBadgeSnapshot(pid, *bundles);
            MainQueue::async([weak, start, read = std::move(read)] {
                if (auto self = weak.lock()) {
                    self->applyRefreshResult(start, read);
                }
            });
        });
}

void Monitor::applyRefreshResult(const RefreshStart& start, const DockBadgeRead& read) {
    isRefreshInFlight = false;
    if (!isActive()) {
        return;
    }
    bool unchangedObservation =
        start.invalidationGeneration == dockObservationInvalidationGeneration;
    // Both check that the observer still belongs to the Dock that was read.
    auto coverage =
        registerDockElementObservations(start.dockProcessIdentifier, read.observedElements);
    if (read.isComplete && unchangedObservation && start.observer.dockApplicationElement) {
        pruneDockRegistrations(start.dockProcessIdentifier, *start.observer.dockApplicationElement,
                               read.observedElements);
    }
    bool untrusted = !read.isComplete || !start.observer.isReady || !unchangedObservation;
    bool structureObserved = start.observer.hasStructuralRegistration || coverage.lists;
    bool healthyNow = !untrusted && structureObserved && coverage.items;
    bool wasHealthy = isDockObservationHealthy;
    bool trustworthyRead = read.isComplete && unchangedObservation;
    bool advance = false;
    if (trustworthyRead && snapshotRevision == start.snapshotRevision) {
        publishSnapshot(read.badgeTextByBundleIdentifier, read.badgeTextByApplicationPath);
    }
    if (!wasHealthy && start.advanceBackoff && start.observer.isReady && trustworthyRead &&
        structureObserved) {
        advance = !coverage.items;
    }
    if (healthyNow) {
        unhealthyWatchdogBackoffIndex = 0;
        if (!wasHealthy) {
            isDockObservationHealthy = true;
            updateRefreshTimer();
        }
    } else if (wasHealthy) {
        isDockObservationHealthy = false;
        updateRefreshTimer();
    } else if (advance) {
        auto index = std::min<std::int64_t>(unhealthyWatchdogBackoffIndex + 1,
                                            unhealthyWatchdogIntervals.size() - 1);
        if (index != unhealthyWatchdogBackoffIndex) {
            unhealthyWatchdogBackoffIndex = index;
            updateRefreshTimer();
        }
    }
    finishPendingRefresh();
}

void Monitor::finishPendingRefresh() {
    if (pendingRefreshRequested) {
        bool pendingAdvance = pendingRefreshShouldAdvanceCoverageBackoff;
        pendingRefreshRequested = false;
        pendingRefreshShouldAdvanceCoverageBackoff = false;
        scheduleRefresh("pending refresh", pendingAdvance, refreshDelay);
    }
}

void Monitor::publishSnapshot(BadgeTexts byBundleIdentifier, BadgeTexts byApplicationPath) {
    ApplicationNotificationBadgeSnapshot published{std::move(byBundleIdentifier),
                                                   std::move(byApplicationPath)};
    if (published != snapshot) {
        snapshot = std::move(published);
        snapshotRevision += 1;
    }
    propagateBadgeTextsToApplications();
}

void Monitor::propagateBadgeTextsToApplications() {
    bool changed = false;
    for (const auto& [pid, application] : Applications::shared().storage) {
        changed = application->updateNotificationBadgeText(
                      badgeTextForRunningApplication(*application->runningApplication)) ||
                  changed;
    }
    if (changed) {
        scheduleModelDidChangeNotification();
    }
}

Monitor& Monitor::shared() {
    return serviceSlot().get();
}

platform::ServiceSlot<Monitor>& Monitor::serviceSlot() {
    static platform::ServiceSlot<Monitor> slot([] { return std::make_shared<Monitor>(); });
    return slot;
}

} // namespace tarvello
