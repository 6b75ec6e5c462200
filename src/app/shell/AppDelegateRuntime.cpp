#include "app/shell/AppDelegate.h"

#include "app/runtime/LaunchSwitches.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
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
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    MainQueue::async([weak] {
        auto delegate = weak.lock();
        if (!delegate || !delegate->isCoreRuntimeStarted_) {
            return;
        }
        StashClipboardHistoryStore::shared().startCoreRuntime();
        delegate->runCoreServices();
    });
}

// The core runtime's services after the clipboard history: run by its start and once more by
// the deferred launch actions.
void AppDelegate::runCoreServices() {
    // Spaces skips the refresh while displays settle, its generation left as it was.
    Spaces::shared().refresh();
    dependencies_.services.badgeMonitor->start();
    Applications::shared().coreRuntimeDidStart();
    dependencies_.services.launcherPanel->prewarm();
    checkAccessibilityPermission(false);
}

void AppDelegate::stopCoreRuntime() {
    TARVELLO_CHECK_MAIN_THREAD();
    GlobalKeyEventMonitor::shared().stop(0, true);
    StashClipboardHistoryStore::shared().stopCoreRuntime();
    if (!isCoreRuntimeStarted_) {
        return;
    }
    Applications::shared().coreRuntimeDidStop();
    dependencies_.services.badgeMonitor->stop();
    Spaces::shared().cancelFocusRecencyValidation();
    isCoreRuntimeStarted_ = false;
}

void AppDelegate::performDeferredLaunchActions() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isDemoModeEnabled()) {
        if (!didPerformDeferredLaunchActions_) {
            didPerformDeferredLaunchActions_ = true;
            performLaunchSwitchActions();
        }
        return;
    }
    if (isInitialSetupPending_ || didPerformDeferredLaunchActions_) {
        return;
    }
    didPerformDeferredLaunchActions_ = true;
    runCoreServices();
    performLaunchSwitchActions();
}

} // namespace tarvello
