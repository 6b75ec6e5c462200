#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/RepeatingTimer.h"
#include "platform/core/ServiceSlot.h"
#include "platform/core/WorkItem.h"
#include "platform/desktop/AXElement.h"
#include "platform/desktop/AXObserver.h"
#include "platform/desktop/RunningApplication.h"
#include "tracking/DockBadgeReading.h"
#include "tracking/DockTileBundleCache.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// The Dock's badge texts: by the bundle identifier of the application a Dock item points at,
// and by that application's normalised path. Only items with a badge appear.
struct ApplicationNotificationBadgeSnapshot {
    BadgeTexts badgeTextByBundleIdentifier;
    BadgeTexts badgeTextByApplicationPath;

    bool operator==(const ApplicationNotificationBadgeSnapshot&) const = default;
};

// One notification registered on the Dock observer for one element.
struct ApplicationNotificationObservedAXRegistration {
    platform::AXElement element;
    std::string notification;

    bool operator==(const ApplicationNotificationObservedAXRegistration&) const = default;
};

// Keeps the Dock's badge texts and pushes them onto the running applications. Fresh through
// three paths at once: the Dock's own Accessibility notifications (incremental reads of changed
// items, full reads on structural changes), bursts of full reads on system notifications, and a
// watchdog timer (300 s while the Dock observation covers everything, a 30/60/120/300 s back-off
// while it does not). Reads run on the ax-query queue; everything else on the main thread.
class ApplicationNotificationStatusMonitor final
    : public std::enable_shared_from_this<ApplicationNotificationStatusMonitor> {
public:
    static constexpr std::array<double, 3> fullBurstDelays{0, 0.35, 1.2};
    static constexpr std::array<double, 2> shortBurstDelays{0, 0.35};
    static constexpr std::array<double, 2> incrementalPassDelays{0, 0.35};
    static constexpr std::array<double, 4> unhealthyWatchdogIntervals{30, 60, 120, 300};
    static constexpr double healthyWatchdogInterval = 300;
    static constexpr double healthyWatchdogLeeway = 45;
    static constexpr double unhealthyWatchdogLeeway = 6;
    static constexpr double refreshDelay = 0.05;

    bool isStarted = false;
    bool isRuntimeActive = true;
    bool hasAccessibilityPermission = false;
    ApplicationNotificationBadgeSnapshot snapshot;
    platform::AXObserverPtr dockObserver;
    std::optional<int> dockObserverProcessIdentifier;
    std::vector<ApplicationNotificationObservedAXRegistration> observedDockRegistrations;
    std::vector<ApplicationNotificationObservedAXRegistration> unsupportedDockRegistrations;
    std::vector<platform::ObserverToken> workspaceObservers;
    std::vector<platform::ObserverToken> defaultCenterObservers;
    std::vector<platform::ObserverToken> distributedObservers;
    platform::WorkItemPtr pendingRefreshWorkItem;
    std::vector<platform::WorkItemPtr> pendingBurstRefreshWorkItems;
    std::vector<platform::AXElement> pendingIncrementalStatusElements;
    std::vector<platform::WorkItemPtr> pendingIncrementalStatusWorkItems;
    std::int64_t incrementalStatusGeneration = 0;
    std::int64_t incrementalStatusQuerySequence = 0;
    std::int64_t latestAppliedIncrementalStatusQuerySequence = 0;
    std::int64_t latestAppliedIncrementalStatusGeneration = 0;
    std::int64_t latestAppliedIncrementalStatusSnapshotRevision = 0;
    std::shared_ptr<platform::RepeatingTimer> refreshTimer;
    std::optional<double> scheduledRefreshInterval;
    bool isRefreshInFlight = false;
    bool pendingRefreshRequested = false;
    bool pendingRefreshShouldAdvanceCoverageBackoff = false;
    bool isDockObservationHealthy = false;
    std::int64_t dockObservationInvalidationGeneration = 0;
    // Emptied whenever the Dock observation is invalidated, as when its tiles change.
    std::shared_ptr<DockTileBundleCache> tileBundles = std::make_shared<DockTileBundleCache>();
    std::int64_t unhealthyWatchdogBackoffIndex = 0;
    std::int64_t snapshotRevision = 0;

    // Public operations, main thread.
    void start();
    void stop();
    void setAccessibilityPermission(bool granted);
    void setRuntimeActive(bool active);
    std::optional<std::string>
    badgeTextForRunningApplication(const platform::RunningApplication& application) const;
    // By the file URL (or path) of an application bundle.
    std::optional<std::string> badgeText(const platform::URL& applicationLocation) const;

    // Started, running and permitted: nothing else does work.
    bool isActive() const { return isStarted && isRuntimeActive && hasAccessibilityPermission; }

    // Scheduling, refreshes and publishing.
    void markDockObservationUnhealthy(const std::string& reason);
    void updateRefreshTimer();
    void cancelRefreshTimer();
    void scheduleBurstRefresh(const std::string& reason, const std::vector<double>& delays);
    void cancelBurstRefreshes();
    void scheduleRefresh(const std::string& reason, bool advanceBackoff, double delay);
    void performRefresh(const std::string& reason, bool advanceBackoff);
    void publishSnapshot(BadgeTexts byBundleIdentifier, BadgeTexts byApplicationPath);
    void propagateBadgeTextsToApplications();

    // Notification handlers.
    void handleWorkspaceNotification(const std::string& name);
    void handleApplicationNotification(const std::string& name);
    void handleStatusLabelNotification();
    void handleRefreshTimer();
    void handleDockNotification(const platform::AXElement& element,
                                const std::string& notification);

    // The Dock observer and its registrations.
    struct DockObserverState {
        bool isReady = false;
        bool hasStructuralRegistration = false;
        std::optional<platform::AXElement> dockApplicationElement;
    };
    // The Dock's process, its element and, when this program has no observer of that process, a
    // new one with the element's notifications registered (those it took and those it refused):
    // each a message to the Dock, read on the query queue.
    struct DockProcessRead {
        std::optional<int> processIdentifier;
        platform::AXElement applicationElement;
        std::optional<platform::AXObserverCreation> creation;
        std::vector<std::string> registered;
        std::vector<std::string> unsupported;
    };
    static DockProcessRead readDockProcess(std::optional<int> observedProcessIdentifier,
                                           void* refcon);
    void continueRefresh(const std::string& reason, bool advanceBackoff,
                         const DockProcessRead& dock);
    DockObserverState ensureDockObserver(const DockProcessRead& dock);
    void removeDockObserver();
    std::vector<std::string> registerDockNotifications(const platform::AXElement& element,
                                                       const std::vector<std::string>& names);
    struct DockCoverage {
        bool lists = false;
        bool items = false;
    };
    DockCoverage registerDockElementObservations(
        int dockProcessIdentifier,
        const std::vector<ApplicationNotificationDockObservedElement>& elements);
    void
    pruneDockRegistrations(int dockProcessIdentifier,
                           const platform::AXElement& dockApplicationElement,
                           const std::vector<ApplicationNotificationDockObservedElement>& elements);
    static bool isDockRegistrationWanted(
        const ApplicationNotificationObservedAXRegistration& registration,
        const platform::AXElement& dockApplicationElement,
        const std::vector<ApplicationNotificationDockObservedElement>& elements);
    static void dockObserverCallback(platform::AXObserver& observer,
                                     const platform::AXElement& element,
                                     const std::string& notification, void* refcon);

    // Incremental reads of changed Dock items.
    void scheduleIncrementalStatusRefresh(const platform::AXElement& element,
                                          const std::string& reason);
    void cancelIncrementalStatusRefresh();

    // The Dock's notification lists.
    static const std::vector<std::string>& structuralDockNotifications();
    static const std::vector<std::string>& valueDockNotifications();

    static ApplicationNotificationStatusMonitor& shared();
    static platform::ServiceSlot<ApplicationNotificationStatusMonitor>& serviceSlot();

private:
    struct RefreshStart {
        int dockProcessIdentifier = 0;
        std::int64_t invalidationGeneration = 0;
        std::int64_t snapshotRevision = 0;
        DockObserverState observer;
        std::string reason;
        bool advanceBackoff = false;
        bool wasHealthy = false;
    };
    struct IncrementalQuery {
        std::int64_t generation = 0;
        std::int64_t invalidationGeneration = 0;
        int dockProcessIdentifier = 0;
        std::int64_t sequence = 0;
        std::int64_t snapshotRevision = 0;
        std::vector<platform::AXElement> elements;
        std::string reason;
    };

    std::weak_ptr<ApplicationNotificationStatusMonitor> weakSelf();
    void installWorkspaceObservers();
    void installDefaultCenterObservers();
    void installDistributedObservers();
    void removeObservers();
    void applyRefreshResult(const RefreshStart& start, const DockBadgeRead& read);
    // A refresh asked for while one was on its way.
    void finishPendingRefresh();
    void burstByHealth(const std::string& reason);
    void runIncrementalPass(std::int64_t generation, std::size_t index,
                            const std::vector<platform::AXElement>& elements,
                            const std::string& reason);
    void startIncrementalStatusQuery(const std::vector<platform::AXElement>& elements,
                                     std::int64_t generation, const std::string& reason);
    void applyIncrementalStatusResults(const IncrementalQuery& query,
                                       const DockIncrementalRead& read);
    void fallBackToFullBurst(const std::string& reason);
    // An opened gate starts over with a full burst; a closed one stops every refresh.
    void switchGate(bool& gate, bool open, const std::string& reason, bool clearsOnClose);
    void deactivate(bool clearSnapshot);
};

} // namespace tarvello
