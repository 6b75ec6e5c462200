#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceSlot.h"
#include "platform/core/WorkItem.h"
#include "platform/desktop/RunningApplication.h"
#include "tracking/Application.h"
#include "tracking/StaleWindowCleanup.h"
#include "workspace/core/WindowOrderRecovery.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// The window-server check of one process's windows: the ids it no longer knows, in the order
// they were asked, and those it gave no answer about (neither kept nor counted as a miss).
struct InvalidApplicationWindowIDsResult {
    int processIdentifier = 0;
    std::vector<std::uint32_t> invalidWindowIDs;
    std::vector<std::uint32_t> unansweredWindowIDs{};
    bool operator==(const InvalidApplicationWindowIDsResult&) const = default;
};

// Asks the window server for exactly each window; blocking, any thread.
InvalidApplicationWindowIDsResult findInvalidWindowIDs(int processIdentifier,
                                                       const std::vector<std::uint32_t>& windowIDs);

// The running applications the program tracks, one `Application` per process, and the focused
// one. Learns of processes from the workspace's notifications and its list of running
// applications; corrects itself through deferred reconciliation passes. Without the
// Accessibility permission it stays empty. Main thread only.
class Applications final : public StaleWindowCleanupScheduler,
                           public std::enable_shared_from_this<Applications> {
public:
    static constexpr double staleWindowCleanupDelay = 3.0;
    static constexpr double quickStaleWindowCleanupDelay = 0.45;
    static constexpr double runningApplicationReconciliationDelay = 0.75;
    static constexpr double displayConfigurationOverlapCheckDelay = 0.45;
    // Applications taken in per main-queue turn when the runtime starts: each is checked
    // against the filters, registers its observer and asks for its windows, tens of
    // milliseconds on a loaded machine, and a busy desktop has dozens.
    static constexpr std::size_t applicationsLoadedPerTurn = 1;

    std::map<int, ApplicationPtr> storage;
    std::vector<platform::ObserverToken> observers;
    platform::ObserverToken runningApplicationsObservation;
    ApplicationPtr focusedApplication;
    bool isInitialized = false;
    bool hasAccessibilityPermission = false;
    platform::WorkItemPtr pendingStaleWindowCleanupWorkItem;
    std::int64_t staleWindowCleanupGeneration = 0;
    std::int64_t runningApplicationLoadGeneration = 0;
    std::vector<platform::WorkItemPtr> pendingSpaceReconciliationWorkItems;
    std::vector<WindowOrderRecoveryActivityToken> pendingSpaceReconciliationRecoveryActivities;
    platform::WorkItemPtr pendingRunningApplicationReconciliationWorkItem;

    // The Dock's badge text of an application, as the badge monitor knows it.
    std::function<std::optional<std::string>(const platform::RunningApplication&)>
        badgeTextForRunningApplication = &Applications::dockBadgeText;
    static std::optional<std::string>
    dockBadgeText(const platform::RunningApplication& application);
    // Where launches and activations of user applications are recorded for the Launcher.
    struct UsageRecorder {
        std::function<void(const platform::RunningApplication&)> recordApplicationUse;
        std::function<void(const platform::RunningApplication&)> recordApplicationActivation;
    };
    UsageRecorder usageRecorder = defaultUsageRecorder();
    static UsageRecorder defaultUsageRecorder();

    static Applications& shared();
    static platform::ServiceSlot<Applications>& serviceSlot();

    // The running-application set.
    void startObserving();
    void stopObserving();
    void loadRunningApplications();
    // The same, a few applications per main-queue turn; a stop or another load ends it.
    void loadRunningApplicationsInTurns();
    ApplicationPtr addApplication(const platform::RunningApplicationPtr& running);
    void removeApplication(int processIdentifier);
    bool removeAll();
    void refreshAllWindows();
    void removeOrphanWindow(std::uint32_t windowID);
    ApplicationPtr application(int processIdentifier) const;
    // The shell's transitions.
    void coreRuntimeDidStart();
    void accessibilityTrustDidChange(bool trusted);
    void coreRuntimeDidStop();

    // Reconciliation and cleanup.
    void scheduleStaleWindowCleanup() override;
    // Replaces the pending cleanup by one that runs sooner.
    void scheduleQuickStaleWindowCleanup();
    void runStaleWindowCleanup();
    void applyInvalidWindowIDs(std::int64_t generation,
                               const std::vector<InvalidApplicationWindowIDsResult>& results,
                               const std::map<int, std::vector<std::uint32_t>>& collected);
    void scheduleRunningApplicationReconciliation();
    void reconcileRunningApplications();
    void scheduleSpaceReconciliation(bool runImmediately);
    void runSpaceReconciliationPass();
    void cancelSpaceReconciliation();
    void scheduleDisplayConfigurationOverlapChecks();
    void cancelPendingRefreshes();

    // Focused application.
    void refreshFocusedApplication();
    ApplicationPtr setFocusedApplication(ApplicationPtr candidate);
    ApplicationPtr preferredSteamHelperApplication() const;
    void markWindowFocused(const WindowPtr& window);
    void clearFocusedApplication();
    bool shouldKeepSteamHelperFocus(const platform::RunningApplication& deactivated) const;
    bool focusedApplicationNeedsRefresh() const;

private:
    void handleLaunch(const platform::RunningApplicationPtr& running);
    void handleTermination(const platform::RunningApplicationPtr& running);
    void handleActivation(const platform::RunningApplicationPtr& running);
    void handleDeactivation(const platform::RunningApplicationPtr& running);
    void refreshActivatedApplication(const ApplicationPtr& application, std::string label);
    void observeWorkspaceNotification(
        const char* name, void (Applications::*handler)(const platform::RunningApplicationPtr&));
    void clearFocus(Application& application);
    void focusApplication(Application& application);
    bool isSettling() const;
    void forgetApplication(int processIdentifier);
    void replaceStaleWindowCleanup(double delay);
    void addIfObserved(const platform::RunningApplicationPtr& running);
    void loadRunningApplicationsFrom(
        std::int64_t generation,
        const std::shared_ptr<const std::vector<platform::RunningApplicationPtr>>& running,
        std::size_t from);
};

} // namespace tarvello
