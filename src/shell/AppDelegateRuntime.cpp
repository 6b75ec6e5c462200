#include "shell/AppDelegate.h"

#include "keyboard/GlobalKeyEventMonitor.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "runtime/LaunchSwitches.h"
#include "stash/StashClipboardHistoryStore.h"
#include "tracking/Applications.h"
#include "workspace/core/Spaces.h"

namespace tarvello {

using platform::MainQueue;

void AppDelegate::startWorkspacePresentation(bool promptForAccessibility) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isDemoModeEnabled()) {
        presentWorkspace();
        grantWorkspace(true);
        stopCoreRuntime();
        return;
    }
    if (isInitialSetupPending_) {
        stopCoreRuntime();
        GlobalKeyEventMonitor::shared().stop(0, true);
        return;
    }
    presentWorkspace();
    startCoreRuntime();
    checkAccessibilityPermission(promptForAccessibility);
}

void AppDelegate::presentWorkspace() {
    if (isWorkspacePresentationStarted_) {
        return;
    }
    isWorkspacePresentationStarted_ = true;
    auto& coordinator = *dependencies_.coordinator;
    dependencies_.services.workspace->startPresentation(coordinator.activeRunMode());
    coordinator.setWorkspacePresentationStarted(true);
}

void AppDelegate::startCoreRuntime() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isCoreRuntimeStarted_) {
        return;
    }
    isCoreRuntimeStarted_ = true;
    queueLaunchSteps(whileCoreRuns<&AppDelegate::startClipboardHistoryAndCoreServices>());
}

void AppDelegate::startClipboardHistoryAndCoreServices() {
    if (isCoreRuntimeStarted_) {
        StashClipboardHistoryStore::shared().startCoreRuntime();
        runCoreServices();
    }
}

// The core runtime's services after the clipboard history: run by its start and once more by
// the deferred launch actions. Each is a step of its own: on a big desktop each takes a while.
void AppDelegate::runCoreServices() {
    queueLaunchSteps(whileCoreRuns<&AppDelegate::refreshSpacesAtLaunch>(),
                     whileCoreRuns<&AppDelegate::startBadgeMonitorAtLaunch>(),
                     whileCoreRuns<&AppDelegate::trackRunningApplicationsAtLaunch>(),
                     whileCoreRuns<&AppDelegate::prewarmLauncherAtLaunch>(),
                     whileCoreRuns<&AppDelegate::recheckAccessibilityAtLaunch>());
}

// Spaces skips the refresh while displays settle, its generation left as it was.
void AppDelegate::refreshSpacesAtLaunch() {
    Spaces::shared().refresh();
}

void AppDelegate::startBadgeMonitorAtLaunch() {
    dependencies_.services.badgeMonitor->start();
}

void AppDelegate::trackRunningApplicationsAtLaunch() {
    Applications::shared().coreRuntimeDidStart();
}

void AppDelegate::prewarmLauncherAtLaunch() {
    dependencies_.services.launcherPanel->prewarm();
}

void AppDelegate::recheckAccessibilityAtLaunch() {
    checkAccessibilityPermission(false);
}

void AppDelegate::queueLaunchTasks(std::vector<std::function<void()>> tasks) {
    if (isRunningLaunchStep_) {
        auto at = pendingLaunchSteps_.begin() + static_cast<std::ptrdiff_t>(launchStepInsertion_);
        pendingLaunchSteps_.insert(at, tasks.begin(), tasks.end());
        launchStepInsertion_ += tasks.size();
    } else {
        pendingLaunchSteps_.insert(pendingLaunchSteps_.end(), tasks.begin(), tasks.end());
    }
    postLaunchStep();
}

// One step per task, so that input and painting get their turns between the steps. The task is
// the step's own, so that the watchdog names the step.
void AppDelegate::postLaunchStep() {
    // A running step's own steps are posted once it has returned, the next in line first.
    if (isLaunchStepPosted_ || isRunningLaunchStep_ || pendingLaunchSteps_.empty()) {
        return;
    }
    isLaunchStepPosted_ = true;
    auto task = std::move(pendingLaunchSteps_.front());
    pendingLaunchSteps_.pop_front();
    MainQueue::async(std::move(task));
}

void AppDelegate::runLaunchStep(const std::function<void()>& step) {
    isLaunchStepPosted_ = false;
    isRunningLaunchStep_ = true;
    launchStepInsertion_ = 0;
    step();
    isRunningLaunchStep_ = false;
    postLaunchStep();
}

void AppDelegate::stopCoreRuntime() {
    TARVELLO_CHECK_MAIN_THREAD();
    GlobalKeyEventMonitor::shared().stop(0, true);
    StashClipboardHistoryStore::shared().stopCoreRuntime();
    if (!isCoreRuntimeStarted_) {
        return;
    }
    coreRuntimeStopCount_ += 1;
    Applications::shared().coreRuntimeDidStop();
    dependencies_.services.badgeMonitor->stop();
    Spaces::shared().cancelFocusRecencyValidation();
    isCoreRuntimeStarted_ = false;
}

void AppDelegate::performDeferredLaunchActions(std::function<void()> then) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isDemoModeEnabled()) {
        if (!didPerformDeferredLaunchActions_) {
            didPerformDeferredLaunchActions_ = true;
            performLaunchSwitchActions();
        }
    } else if (!isInitialSetupPending_ && !didPerformDeferredLaunchActions_) {
        didPerformDeferredLaunchActions_ = true;
        runCoreServices();
        queueLaunchSteps(call<&AppDelegate::performLaunchSwitchActions>());
        if (then) {
            deferredLaunchCompletions_.push_back(std::move(then));
            queueLaunchSteps(call<&AppDelegate::completeDeferredLaunchActions>());
        }
        return;
    }
    if (then) {
        then();
    }
}

void AppDelegate::completeDeferredLaunchActions() {
    if (deferredLaunchCompletions_.empty()) {
        return;
    }
    auto then = std::move(deferredLaunchCompletions_.front());
    deferredLaunchCompletions_.pop_front();
    then();
}

} // namespace tarvello
