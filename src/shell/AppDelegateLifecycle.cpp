#include "shell/AppDelegate.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardInputSourceMonitor.h"
#include "performance/sampling/PerformanceMonitor.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Workspace.h"
#include "runtime/LaunchSwitches.h"
#include "stash/StashClipboardHistoryStore.h"
#include "tracking/Applications.h"
#include "workspace/core/Spaces.h"

#include <any>

namespace tarvello {

using platform::MainQueue;
namespace Names = platform::WorkspaceNotifications;

namespace {

platform::Appearance currentAppearance() {
    return platform::ApplicationAppearance::current().effectiveAppearance();
}

} // namespace

void AppDelegate::observeSystemNotification(const char* name, platform::ObserverToken& field,
                                            void (AppDelegate::*handler)()) {
    field = platform::Desktop::current().workspace().notificationCenter().addObserver(
        name, nullptr, platform::DispatchQueue::main(),
        [block = weakly(handler)](const platform::Notification&) { block(); });
}

void AppDelegate::installSystemObservers() {
    TARVELLO_CHECK_MAIN_THREAD();
    lastObservedSystemAppearanceIsDark_ = TarvelloPalette::isDarkAppearance(currentAppearance());
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    effectiveAppearanceObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::effectiveAppearanceDidChangeNotification, nullptr, std::nullopt,
        [weak](const platform::Notification& notification) {
            auto found = notification.userInfo.find(platform::appearanceKey);
            if (found == notification.userInfo.end()) {
                return;
            }
            const auto* appearance = std::any_cast<platform::Appearance>(&found->second);
            auto delegate = weak.lock();
            if (appearance && delegate) {
                delegate->handleSystemAppearanceChange(*appearance);
            }
        });
    observeSystemNotification(Names::didWake, systemAppearanceWakeObservation_,
                              &AppDelegate::systemDidWake);
    observeSystemNotification(Names::willSleep, systemSleepObservation_,
                              &AppDelegate::systemWillSleep);
    observeSystemNotification(Names::screensDidSleep, screensSleepObservation_,
                              &AppDelegate::screensDidSleep);
    observeSystemNotification(Names::screensDidWake, screensWakeObservation_,
                              &AppDelegate::screensDidWake);
    observeSystemNotification(Names::sessionDidResignActive, sessionInactiveObservation_,
                              &AppDelegate::sessionDidResignActive);
    observeSystemNotification(Names::sessionDidBecomeActive, sessionActiveObservation_,
                              &AppDelegate::sessionDidBecomeActive);
}

void AppDelegate::systemWillSleep() {
    isSystemAsleep_ = true;
    updateBackgroundRuntimeActivity();
}

void AppDelegate::screensDidSleep() {
    areScreensAsleep_ = true;
    updateBackgroundRuntimeActivity();
}

void AppDelegate::sessionDidResignActive() {
    isSessionInactive_ = true;
    updateBackgroundRuntimeActivity();
}

void AppDelegate::sessionDidBecomeActive() {
    isSessionInactive_ = false;
    updateBackgroundRuntimeActivity();
}

void AppDelegate::systemDidWake() {
    handleWake(false);
}

void AppDelegate::screensDidWake() {
    handleWake(true);
}

void AppDelegate::handleWake(bool isScreensWake) {
    (isScreensWake ? areScreensAsleep_ : isSystemAsleep_) = false;
    updateBackgroundRuntimeActivity();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    MainQueue::async([weak, isScreensWake] {
        auto delegate = weak.lock();
        if (!delegate) {
            return;
        }
        if (isScreensWake && delegate->hasPendingAppearanceRefresh_) {
            delegate->hasPendingAppearanceRefresh_ = false;
            TarvelloSettings::applyInterfaceStyle();
            if (delegate->isWorkspacePresentationStarted_ && !delegate->isInitialSetupPending_) {
                delegate->dependencies_.services.workspace->refreshInterfaceAppearance();
            }
            return;
        }
        delegate->handleSystemAppearanceChange(currentAppearance());
    });
}

void AppDelegate::updateBackgroundRuntimeActivity() {
    TARVELLO_CHECK_MAIN_THREAD();
    bool active = !isSystemAsleep_ && !areScreensAsleep_ && !isSessionInactive_;
    if (active == isBackgroundRuntimeActive_) {
        return;
    }
    isBackgroundRuntimeActive_ = active;
    StashClipboardHistoryStore::shared().setRuntimeActive(active);
    PerformanceMonitor::shared().setRuntimeActive(active);
    dependencies_.services.badgeMonitor->setRuntimeActive(active);
    if (!active) {
        cancelAccessibilityTrustWatchdog();
        return;
    }
    if (hasAccessibilityPermission_ && isCoreRuntimeStarted_) {
        // Trust lost during sleep is seen now, not at the next watchdog.
        if (platform::Desktop::current().accessibility().isProcessTrusted() ==
            hasAccessibilityPermission_) {
            scheduleAccessibilityTrustWatchdog();
        } else {
            checkAccessibilityPermission(false);
        }
    }
}

void AppDelegate::handleSystemAppearanceChange(platform::Appearance appearance) {
    bool dark = TarvelloPalette::isDarkAppearance(appearance);
    if (lastObservedSystemAppearanceIsDark_ != dark &&
        TarvelloSettings::interfaceStyle() == TarvelloSettings::InterfaceStyle::followSystem) {
        MainQueue::async(weakly(&AppDelegate::applySystemAppearanceChange));
    }
    lastObservedSystemAppearanceIsDark_ = dark;
}

void AppDelegate::applySystemAppearanceChange() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (TarvelloSettings::interfaceStyle() != TarvelloSettings::InterfaceStyle::followSystem) {
        return;
    }
    if (areScreensAsleep_) {
        hasPendingAppearanceRefresh_ = true;
        return;
    }
    TarvelloSettings::applyInterfaceStyle();
    if (isWorkspacePresentationStarted_ && !isInitialSetupPending_) {
        dependencies_.services.workspace->refreshInterfaceAppearance();
    }
}

void AppDelegate::applicationWillTerminate() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (existingInstanceReopenWorkItem_) {
        existingInstanceReopenWorkItem_->cancel();
        existingInstanceReopenWorkItem_.reset();
    }
    existingInstanceReopenObserver_.reset();
    if (isSecondaryInstanceWithoutRuntimeOwnership_) {
        return;
    }
    if (!isDemoModeEnabled()) {
        dependencies_.services.diagnostics->clearRunningSessionMarker();
    }
    effectiveAppearanceObservation_.reset();
    systemAppearanceWakeObservation_.reset();
    systemSleepObservation_.reset();
    screensWakeObservation_.reset();
    screensSleepObservation_.reset();
    sessionActiveObservation_.reset();
    sessionInactiveObservation_.reset();
    accessibilitySettingsObservation_.reset();
    cancelAccessibilityGrantPoll();
    shouldRelaunchAfterAccessibilityGrant_ = false;
    cancelAccessibilityTrustWatchdog();
    cancelAccessibilityTrustAnswerWait();
    StashClipboardHistoryStore::shared().stopCoreRuntime();
    GlobalKeyEventMonitor::shared().stop(0, true);
    KeyboardInputSourceMonitor::shared().stop();
    dependencies_.services.hintWarmer->stop();
    dependencies_.coordinator->stop();
    dependencies_.services.workspace->stopPresentation();
    Applications::shared().coreRuntimeDidStop();
    dependencies_.services.badgeMonitor->stop();
    Spaces::shared().cancelFocusRecencyValidation();
}

} // namespace tarvello
