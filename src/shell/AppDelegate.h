#pragma once

#include "foundation/TarvelloRunMode.h"
#include "performance/sampling/PerformanceDetailTab.h"
#include "platform/core/Appearance.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/WorkItem.h"
#include "platform/desktop/InstanceMessages.h"
#include "shell/DockMenu.h"
#include "shell/ProcessIdentity.h"
#include "shell/ShellServices.h"
#include "shell/SoftwareUpdateController.h"
#include "shell/TarvelloRunModeCoordinator.h"
#include "storage/FileManager.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarvello {

// The run of the process from the end of its launch to its termination: the ordered launch
// sequence, single instance and reopen requests, the Accessibility trust flow, sleep, wake and
// session, the launch actions, the Dock reopen and the core runtime. Reached only through the
// application's callbacks, the notifications it observes and the Dock menu. Main thread only.
class AppDelegate final : public std::enable_shared_from_this<AppDelegate> {
    struct Passkey {};

public:
    static constexpr const char* reopenRequestName =
        "co.morvane.Tarvello.existing-instance-reopen-requested";
    static constexpr const char* automaticTerminationReason =
        "Tarvello runs as a persistent desktop overlay.";
    // The waits for a requester's exit, in order.
    static constexpr double existingInstanceExitRetryDelays[] = {0.01, 0.02, 0.04, 0.08, 0.12};
    // The trust polls after a request for trust, in order.
    static constexpr double accessibilityGrantPollDelays[] = {
        0.5, 1, 1, 1.5, 2, 2, 3, 3, 5, 5, 8, 8, 13, 13, 21, 21, 34, 34, 55, 55};
    static constexpr double accessibilityTrustWatchdogInterval = 30.0;
    // The checks again while the desktop has not answered the trust test, in order; a desktop
    // still silent after the last counts as refusing.
    static constexpr double accessibilityTrustAnswerWaitDelays[] = {0.5, 0.5, 1, 1, 2,
                                                                    2,   4,   4, 8, 8};
    static constexpr double accessibilityGrantRelaunchDelay = 0.8;
    static constexpr double launchActionDelay = 0.8;

    struct ExistingInstanceReopenRequest {
        std::string identifier;
        RunningProcessIdentity requesterIdentity;
    };

    struct RequestReopen {
        RunningProcessIdentity target;
    };
    struct RefuseAmbiguous {
        std::int64_t count = 0;
    };
    struct Proceed {};
    using ExistingInstanceLaunchDecision = std::variant<RequestReopen, RefuseAmbiguous, Proceed>;

    struct Dependencies {
        ShellServices services;
        std::shared_ptr<TarvelloRunModeCoordinator> coordinator;
        std::shared_ptr<SoftwareUpdateController> updates;
        std::shared_ptr<FileManager> files;
        // Outside demo mode, once per launch: the Launcher index cache migration and then the
        // usage decay, queued off the main thread. Empty does nothing.
        std::function<void()> scheduleLauncherIndexCacheMigration;
        // This process; tests run several delegates in one.
        std::int32_t processIdentifier = 0;
    };

    // The program's own migration step: on its queue, asks the settings database for the usage
    // decay when due.
    static std::function<void()> standardLauncherIndexCacheMigration();

    static std::shared_ptr<AppDelegate> make(Dependencies dependencies);
    AppDelegate(Passkey, Dependencies dependencies);

    // The application's callbacks.
    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    void applicationDidBecomeActive();
    void applicationDidResignActive();
    // Always false: the application adds nothing of its own to a Dock reopen.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    std::optional<DockMenu> applicationDockMenu() const;
    void performDockMenuAction(DockMenuAction action);

    // Launch (runs at most once) and first-run setup.
    void finishLaunching();
    void presentInitialSetup();
    // The setup page's finish button. False when setup stays open.
    bool handleInitialSetupCompletion(TarvelloRunMode requestedMode);

    // Single instance.
    ExistingInstanceLaunchDecision resolveExistingInstanceLaunch();
    void postExistingInstanceReopenRequest(RunningProcessIdentity target);
    void observeExistingInstanceReopenRequests();
    void handleExistingInstanceReopenRequest(const platform::InstanceMessage& message);
    void processPendingExistingInstanceReopenRequest();
    void performExistingInstanceReopen();
    void terminateOlderInstances();

    // Accessibility trust.
    void checkAccessibilityPermission(bool prompt);
    void observeAccessibilitySettings();
    void armRelaunchAfterAccessibilityGrant();
    void scheduleAccessibilityGrantPoll();
    bool relaunchAfterAccessibilityGrant();
    void scheduleAccessibilityTrustWatchdog();

    // Sleep, wake, session and appearance.
    void installSystemObservers();
    void updateBackgroundRuntimeActivity();
    void handleSystemAppearanceChange(platform::Appearance appearance);
    void applySystemAppearanceChange();

    // Presentation, core runtime and deferred launch actions.
    void startWorkspacePresentation(bool promptForAccessibility);
    void startCoreRuntime();
    void stopCoreRuntime();
    // `then` runs once the actions (queued as launch steps) are done, or at once when none run.
    void performDeferredLaunchActions(std::function<void()> then = {});
    void performLaunchSwitchActions();
    // Then the named preferences tab, if one is named.
    void openSettingsForLaunchAction(const std::optional<std::string>& tab);
    void openLauncherForLaunchAction(std::optional<std::uint32_t> displayID, bool filesTab,
                                     bool pinned);
    void openStashForLaunchAction(std::optional<std::uint32_t> displayID);
    void openPerformanceForLaunchAction(std::optional<std::uint32_t> displayID, bool pinned);
    void openPerformancePageForLaunchAction(std::optional<std::uint32_t> displayID, bool pinned,
                                            PerformanceDetailTab page);

    bool hasAccessibilityPermission() const { return hasAccessibilityPermission_; }
    bool isWorkspacePresentationStarted() const { return isWorkspacePresentationStarted_; }
    bool isCoreRuntimeStarted() const { return isCoreRuntimeStarted_; }
    bool isSystemAsleep() const { return isSystemAsleep_; }
    bool areScreensAsleep() const { return areScreensAsleep_; }
    bool isSessionInactive() const { return isSessionInactive_; }
    bool isBackgroundRuntimeActive() const { return isBackgroundRuntimeActive_; }
    bool hasPendingAppearanceRefresh() const { return hasPendingAppearanceRefresh_; }
    std::optional<bool> lastObservedSystemAppearanceIsDark() const {
        return lastObservedSystemAppearanceIsDark_;
    }
    bool shouldRelaunchAfterAccessibilityGrant() const {
        return shouldRelaunchAfterAccessibilityGrant_;
    }
    bool isAccessibilityGrantRelaunchScheduled() const {
        return isAccessibilityGrantRelaunchScheduled_;
    }
    std::int64_t accessibilityGrantMonitorAttempt() const {
        return accessibilityGrantMonitorAttempt_;
    }
    bool isAccessibilityGrantPollScheduled() const {
        return accessibilityGrantMonitorWorkItem_ != nullptr;
    }
    bool isAccessibilityTrustWatchdogScheduled() const {
        return accessibilityTrustWatchdogWorkItem_ != nullptr;
    }
    bool isAwaitingAccessibilityTrustAnswer() const {
        return accessibilityTrustAnswerWorkItem_ != nullptr;
    }
    bool didFinishApplicationLaunch() const { return didFinishApplicationLaunch_; }
    bool isInitialSetupPending() const { return isInitialSetupPending_; }
    bool wasAccessibilityTrustedWhenInitialSetupBegan() const {
        return wasAccessibilityTrustedWhenInitialSetupBegan_;
    }
    bool isApplicationReopenReady() const { return isApplicationReopenReady_; }
    bool didPerformDeferredLaunchActions() const { return didPerformDeferredLaunchActions_; }
    bool isObservingExistingInstanceReopenRequests() const {
        return existingInstanceReopenObserver_ != nullptr;
    }
    const std::optional<ExistingInstanceReopenRequest>&
    pendingExistingInstanceReopenRequest() const {
        return pendingExistingInstanceReopenRequest_;
    }
    std::int64_t existingInstanceExitRetryAttempt() const {
        return existingInstanceExitRetryAttempt_;
    }
    const std::optional<std::string>& lastAcceptedExistingInstanceRequestIdentifier() const {
        return lastAcceptedExistingInstanceRequestIdentifier_;
    }
    bool isSecondaryInstanceWithoutRuntimeOwnership() const {
        return isSecondaryInstanceWithoutRuntimeOwnership_;
    }

private:
    // A main-queue block that does nothing once the delegate is gone.
    std::function<void()> weakly(void (AppDelegate::*member)());
    void terminateOnNextTurn();
    void armDockReopening();
    // Queues the core services as launch steps; a step after a stop of the runtime is skipped.
    void runCoreServices();
    void startClipboardHistoryAndCoreServices();
    void refreshSpacesAtLaunch();
    void startBadgeMonitorAtLaunch();
    void trackRunningApplicationsAtLaunch();
    void prewarmLauncherAtLaunch();
    void recheckAccessibilityAtLaunch();
    void finishLaunchingWithObservers();
    void startPresentationAtLaunch();
    void startRuntimeAtLaunch();
    void performDeferredLaunchActionsAtLaunch();
    // The bars of the run mode, once.
    void presentWorkspace();
    // What each deferred launch action's caller asked to run after it, in the order asked.
    void completeDeferredLaunchActions();

    // A launch step's task, of a type of its own: a stall line names the step it ran.
    template <typename Step>
    struct LaunchStep {
        std::weak_ptr<AppDelegate> delegate;
        Step step;
        void operator()() {
            if (auto self = delegate.lock()) {
                self->runLaunchStep(step);
            }
        }
    };
    // A step that is one of the delegate's own functions.
    template <void (AppDelegate::*Run)()>
    struct Call {
        AppDelegate* self;
        void operator()() const { (self->*Run)(); }
    };
    // The same, skipped once the core runtime stopped after it was queued.
    template <void (AppDelegate::*Run)()>
    struct WhileCoreRuns {
        AppDelegate* self;
        std::int64_t stops;
        void operator()() const {
            if (stops == self->coreRuntimeStopCount_) {
                (self->*Run)();
            }
        }
    };
    template <void (AppDelegate::*Run)()>
    Call<Run> call() {
        return {this};
    }
    template <void (AppDelegate::*Run)()>
    WhileCoreRuns<Run> whileCoreRuns() {
        return {this, coreRuntimeStopCount_};
    }
    // Launch work runs one step per main-queue task, in the order queued.
    // A step queuing steps has them run next, as though it ran them itself.
    template <typename... Steps>
    void queueLaunchSteps(Steps... steps) {
        std::weak_ptr<AppDelegate> weak = weak_from_this();
        queueLaunchTasks({std::function<void()>(LaunchStep<Steps>{weak, std::move(steps)})...});
    }
    void queueLaunchTasks(std::vector<std::function<void()>> tasks);
    void postLaunchStep();
    void runLaunchStep(const std::function<void()>& step);
    void withdrawRealModels();
    void grantWorkspace(bool granted);
    void recordTrustRefused();
    void cancelAccessibilityGrantPoll();
    void cancelAccessibilityTrustWatchdog();
    void awaitAccessibilityTrustAnswer(bool prompt);
    void cancelAccessibilityTrustAnswerWait();
    void applyAccessibilityTrust(bool trusted, bool prompt);
    void handleWake(bool isScreensWake);
    void observeSystemNotification(const char* name, platform::ObserverToken& field,
                                   void (AppDelegate::*handler)());
    void systemDidWake();
    void systemWillSleep();
    void screensDidSleep();
    void screensDidWake();
    void sessionDidResignActive();
    void sessionDidBecomeActive();
    void scheduleLaunchAction(std::function<void()> action);
    std::optional<ExistingInstanceLaunchDecision> decideExistingInstanceLaunch(bool listAgain);

    Dependencies dependencies_;
    // Whether earlier data was there before this launch wrote anything.
    std::optional<bool> wasExistingInstallationAtLaunch_;
    // The copies of this program's executable that the launch decision listed, for the older
    // instances' ending to take instead of listing every process again.
    std::optional<std::vector<std::int32_t>> ownExecutableProcessesAtLaunch_;

    bool hasAccessibilityPermission_ = false;
    bool isWorkspacePresentationStarted_ = false;
    bool isCoreRuntimeStarted_ = false;
    std::int64_t coreRuntimeStopCount_ = 0;
    std::deque<std::function<void()>> pendingLaunchSteps_;
    bool isLaunchStepPosted_ = false;
    bool isRunningLaunchStep_ = false;
    std::size_t launchStepInsertion_ = 0;
    std::deque<std::function<void()>> deferredLaunchCompletions_;
    platform::ObserverToken effectiveAppearanceObservation_;
    platform::ObserverToken systemAppearanceWakeObservation_;
    platform::ObserverToken systemSleepObservation_;
    platform::ObserverToken screensWakeObservation_;
    platform::ObserverToken screensSleepObservation_;
    platform::ObserverToken sessionActiveObservation_;
    platform::ObserverToken sessionInactiveObservation_;
    bool isSystemAsleep_ = false;
    bool areScreensAsleep_ = false;
    bool isSessionInactive_ = false;
    bool isBackgroundRuntimeActive_ = true;
    bool hasPendingAppearanceRefresh_ = false;
    platform::ObserverToken accessibilitySettingsObservation_;
    std::optional<bool> lastObservedSystemAppearanceIsDark_;
    bool shouldRelaunchAfterAccessibilityGrant_ = false;
    bool isAccessibilityGrantRelaunchScheduled_ = false;
    std::int64_t accessibilityGrantMonitorAttempt_ = 0;
    platform::WorkItemPtr accessibilityGrantMonitorWorkItem_;
    platform::WorkItemPtr accessibilityTrustWatchdogWorkItem_;
    // While the trust test has no answer: whether a check that asked to prompt met no answer,
    // whether any check was ever answered, and the waits for the answer.
    bool isAccessibilityTrustPromptPending_ = false;
    bool wasAccessibilityTrustAnswered_ = false;
    std::int64_t accessibilityTrustAnswerAttempt_ = 0;
    platform::WorkItemPtr accessibilityTrustAnswerWorkItem_;
    bool didFinishApplicationLaunch_ = false;
    bool isInitialSetupPending_ = false;
    bool wasAccessibilityTrustedWhenInitialSetupBegan_ = false;
    bool isApplicationReopenReady_ = false;
    bool didPerformDeferredLaunchActions_ = false;
    platform::ObserverToken existingInstanceReopenObserver_;
    platform::WorkItemPtr existingInstanceReopenWorkItem_;
    std::optional<ExistingInstanceReopenRequest> pendingExistingInstanceReopenRequest_;
    std::int64_t existingInstanceExitRetryAttempt_ = 0;
    std::optional<std::string> lastAcceptedExistingInstanceRequestIdentifier_;
    bool isSecondaryInstanceWithoutRuntimeOwnership_ = false;
};

} // namespace tarvello
