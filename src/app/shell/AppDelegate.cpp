#include "app/shell/AppDelegate.h"

#include "app/runtime/LaunchSwitches.h"
#include "app/shell/InitialSetupPhase.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardInputSourceMonitor.h"
#include "launcher/catalog/LauncherApplicationIndexCacheStore.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "platform/fs/StandardFolders.h"
#include "storage/FileManager.h"
#include "storage/database/TarvelloSettingsDatabase.h"

namespace tarvello {

using platform::UserDefaults;

std::shared_ptr<AppDelegate> AppDelegate::make(Dependencies dependencies) {
    return std::make_shared<AppDelegate>(Passkey{}, std::move(dependencies));
}

AppDelegate::AppDelegate(Passkey, Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

std::function<void()> AppDelegate::standardLauncherIndexCacheMigration() {
    return [] {
        static auto queue = std::make_shared<platform::DispatchQueue>(
            "co.morvane.Tarvello.launcher-application-index-cache-migration");
        queue->async([] {
            // Loading migrates an older index cache file early; the records are not needed.
            if (auto store = LauncherApplicationIndexCacheStore::makeDefault(
                    FileManager::defaultManager(),
                    std::string(platform::StandardFolders::bundleIdentifier))) {
                store->loadRecords();
            }
            TarvelloSettingsDatabase::shared()->decayUsageCountsIfDue(
                platform::Clock::current().now());
        });
    };
}

void AppDelegate::applicationDidFinishLaunching() {
    TARVELLO_CHECK_MAIN_THREAD();
    // Read before the run mode is applied: a refused activation policy stores Bar, and that
    // write must not make a new user look like an existing one.
    wasExistingInstallationAtLaunch_ =
        isExistingInstallation(UserDefaults::standard(), *dependencies_.files);
    dependencies_.coordinator->applyRunModeAtLaunch();
    KeyboardInputSourceMonitor::shared().start();
    // Does nothing until the process is trusted for accessibility.
    GlobalKeyEventMonitor::shared().start();
    finishLaunching();
}

void AppDelegate::finishLaunching() {
    if (didFinishApplicationLaunch_) {
        return;
    }
    didFinishApplicationLaunch_ = true;
    bool demo = isDemoModeEnabled();
    TarvelloSettings::applyInterfaceStyle();

    auto& defaults = UserDefaults::standard();
    bool completed =
        wasExistingInstallationAtLaunch_
            ? resolveInitialSetupPhaseAtLaunch(defaults, *wasExistingInstallationAtLaunch_)
            : resolveInitialSetupPhaseAtLaunch(defaults, *dependencies_.files);
    isInitialSetupPending_ = !completed;
    if (isInitialSetupPending_) {
        bool trusted = dependencies_.isAccessibilityTrusted();
        wasAccessibilityTrustedWhenInitialSetupBegan_ = trusted;
        hasAccessibilityPermission_ = trusted;
    }

    if (!demo && dependencies_.scheduleLauncherIndexCacheMigration) {
        dependencies_.scheduleLauncherIndexCacheMigration();
    }

    if (!demo) {
        dependencies_.updates->startIfConfigured();
    }

    std::weak_ptr<AppDelegate> weak = weak_from_this();
    platform::MainQueue::async([weak] {
        auto delegate = weak.lock();
        if (!delegate) {
            return;
        }
        delegate->isApplicationReopenReady_ = true;
        if (!delegate->isInitialSetupPending_ && !isDemoModeEnabled()) {
            delegate->armDockReopening();
            delegate->startCoreRuntime();
        }
    });
}

void AppDelegate::startCoreRuntime() {
    if (dependencies_.runClipboardHistory) {
        dependencies_.runClipboardHistory(true);
    }
}

void AppDelegate::armDockReopening() {
    dependencies_.coordinator->setDockReopenArmed(true);
    dependencies_.services.application->removeMainMenu();
    dependencies_.services.dockLauncher->startClickInterceptor();
}

bool AppDelegate::handleInitialSetupCompletion(TarvelloRunMode requestedMode) {
    TARVELLO_CHECK_MAIN_THREAD();
    bool trusted = dependencies_.isAccessibilityTrusted();
    if (!isInitialSetupPending_ || !completeInitialSetup(requestedMode, trusted)) {
        dependencies_.services.settingsWindow->refreshContent();
        dependencies_.services.application->beep();
        return false;
    }
    isInitialSetupPending_ = false;
    hasAccessibilityPermission_ = trusted;
    dependencies_.services.settingsWindow->showSettingsWindow();
    if (isApplicationReopenReady_ && !isDemoModeEnabled()) {
        armDockReopening();
        startCoreRuntime();
    }
    return true;
}

std::optional<DockMenu> AppDelegate::applicationDockMenu() const {
    if (isInitialSetupPending_) {
        return std::nullopt;
    }
    return dependencies_.coordinator->makeDockMenu();
}

void AppDelegate::applicationWillTerminate() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (dependencies_.runClipboardHistory) {
        dependencies_.runClipboardHistory(false);
    }
    dependencies_.coordinator->stop();
    GlobalKeyEventMonitor::shared().stop(0, true);
    KeyboardInputSourceMonitor::shared().stop();
}

} // namespace tarvello
