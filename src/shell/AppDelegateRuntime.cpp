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
    auto& coordinator = *dependencies_.coordinator;
    auto startPresentation = [&] {
        if (isWorkspacePresentationStarted_) {
            return;
        }
        isWorkspacePresentationStarted_ = true;
        dependencies_.services.workspace->startPresentation(coordinator.activeRunMode());
        coordinator.setWorkspacePresentationStarted(true);
    };
    if (isDemoModeEnabled()) {
        startPresentation();
        grantWorkspace(true);
        stopCoreRuntime();
        return;
    }
    if (isInitialSetupPending_) {
        stopCoreRuntime();
        GlobalKeyEventMonitor::shared().stop(0, true);
        return;
    }
    startPresentation();
    startCoreRuntime();
    checkAccessibilityPermission(promptForAccessibility);
}

void AppDelegate::startCoreRuntime() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isCoreRuntimeStarted_) {
        return;
    }
    isCoreRuntimeStarted_ = true;
    queueLaunchSteps({[this, stops = coreRuntimeStopCount_] {
        if (!isCoreRuntimeStarted_ || stops != coreRuntimeStopCount_) {
            return;
        }
        StashClipboardHistoryStore::shared().startCoreRuntime();
        runCoreServices();
    }});
}

// The core runtime's services after the clipboard history: run by its start and once more by
// the deferred launch actions. Each is a step of its own: on a big desktop each takes a while.
void AppDelegate::runCoreServices() {
    auto unlessStopped = [this, stops = coreRuntimeStopCount_](std::function<void()> service) {
        return [this, stops, service = std::move(service)] {
            if (stops == coreRuntimeStopCount_) {
                service();
            }
        };
    };
    queueLaunchSteps({
        // Spaces skips the refresh while displays settle, its generation left as it was.
        unlessStopped([] { Spaces::shared().refresh(); }),
        unlessStopped([this] { dependencies_.services.badgeMonitor->start(); }),
        unlessStopped([] { Applications::shared().coreRuntimeDidStart(); }),
        unlessStopped([this] { dependencies_.services.launcherPanel->prewarm(); }),
        unlessStopped([this] { checkAccessibilityPermission(false); }),
    });
}

void AppDelegate::queueLaunchSteps(std::vector<std::function<void()>> steps) {
    if (isRunningLaunchStep_) {
        auto at = pendingLaunchSteps_.begin() + static_cast<std::ptrdiff_t>(launchStepInsertion_);
        pendingLaunchSteps_.insert(at, steps.begin(), steps.end());
        launchStepInsertion_ += steps.size();
    } else {
        pendingLaunchSteps_.insert(pendingLaunchSteps_.end(), steps.begin(), steps.end());
    }
    postLaunchStep();
}

// One step per task, so that input and painting get their turns between the steps.
void AppDelegate::postLaunchStep() {
    if (isLaunchStepPosted_ || pendingLaunchSteps_.empty()) {
        return;
    }
    isLaunchStepPosted_ = true;
    MainQueue::async(weakly(&AppDelegate::runNextLaunchStep));
}

void AppDelegate::runNextLaunchStep() {
    isLaunchStepPosted_ = false;
    if (pendingLaunchSteps_.empty()) {
        return;
    }
    auto step = std::move(pendingLaunchSteps_.front());
    pendingLaunchSteps_.pop_front();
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
        std::vector<std::function<void()>> after{[this] { performLaunchSwitchActions(); }};
        if (then) {
            after.push_back(std::move(then));
        }
        queueLaunchSteps(std::move(after));
        return;
    }
    if (then) {
        then();
    }
}

} // namespace tarvello
