#include "shell/AppDelegate.h"

#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "keyboard/KeyboardInputSourceMonitor.h"
#include "launcher/catalog/LauncherApplicationIndexCacheStore.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Desktop.h"
#include "platform/fs/StandardFolders.h"
#include "runtime/LaunchSwitches.h"
#include "shell/InitialSetupPhase.h"
#include "stash/StashQuickLookPreviewFileStore.h"
#include "storage/database/TarvelloSettingsDatabase.h"
#include "workspace/core/SpaceReaders.h"

#include <string>

namespace tarvello {

using platform::MainQueue;
using platform::UserDefaults;

std::shared_ptr<AppDelegate> AppDelegate::make(Dependencies dependencies) {
    if (dependencies.processIdentifier == 0) {
        dependencies.processIdentifier = platform::ProcessInfo::current().processIdentifier();
    }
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

std::function<void()> AppDelegate::weakly(void (AppDelegate::*member)()) {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    return [weak, member] {
        if (auto delegate = weak.lock()) {
            ((*delegate).*member)();
        }
    };
}

void AppDelegate::terminateOnNextTurn() {
    std::weak_ptr<ApplicationControl> application = dependencies_.services.application;
    MainQueue::async([application] {
        if (auto control = application.lock()) {
            control->terminate();
        }
    });
}

// The runtime guard ran in the program's entry, before anything was created.
void AppDelegate::applicationDidFinishLaunching() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (didFinishApplicationLaunch_ || isSecondaryInstanceWithoutRuntimeOwnership_) {
        return;
    }
    observeExistingInstanceReopenRequests();
    auto decision = resolveExistingInstanceLaunch();
    if (auto* reopen = std::get_if<RequestReopen>(&decision)) {
        isSecondaryInstanceWithoutRuntimeOwnership_ = true;
        platform::Log::component("Shell", "handing this launch to the running copy, process " +
                                              std::to_string(reopen->target.processIdentifier));
        postExistingInstanceReopenRequest(reopen->target);
        terminateOnNextTurn();
        return;
    }
    if (auto* ambiguous = std::get_if<RefuseAmbiguous>(&decision)) {
        isSecondaryInstanceWithoutRuntimeOwnership_ = true;
        platform::Log::system("Refusing ambiguous ordinary Tarvello launch with " +
                              std::to_string(ambiguous->count) +
                              " older same-installation instances");
        terminateOnNextTurn();
        return;
    }
    // Read before the run mode is applied: a refused activation policy stores Bar, and that
    // write must not make a new user look like an existing one.
    wasExistingInstallationAtLaunch_ =
        isExistingInstallation(UserDefaults::standard(), *dependencies_.files);
    dependencies_.coordinator->applyRunModeAtLaunch();
    dependencies_.services.application->disableAutomaticTermination(automaticTerminationReason);
    finishLaunching();
}

// In steps, each a main-queue task of its own: on a busy machine the whole took a while.
void AppDelegate::finishLaunching() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (didFinishApplicationLaunch_) {
        return;
    }
    didFinishApplicationLaunch_ = true;
    KeyboardInputSourceMonitor::shared().start();
    if (!isDemoModeEnabled()) {
        dependencies_.services.diagnostics->applyReportingPreference();
    }
    queueLaunchSteps(call<&AppDelegate::finishLaunchingWithObservers>(),
                     call<&AppDelegate::startPresentationAtLaunch>());
}

void AppDelegate::finishLaunchingWithObservers() {
    bool demo = isDemoModeEnabled();
    if (!demo) {
        terminateOlderInstances();
    }
    StashQuickLookPreviewFileStore::clearCachedPreviews();
    TarvelloSettings::applyInterfaceStyle();

    auto& defaults = UserDefaults::standard();
    bool completed =
        wasExistingInstallationAtLaunch_
            ? resolveInitialSetupPhaseAtLaunch(defaults, *wasExistingInstallationAtLaunch_)
            : resolveInitialSetupPhaseAtLaunch(defaults, *dependencies_.files);
    isInitialSetupPending_ = !completed;
    if (isInitialSetupPending_) {
        auto trust = platform::Desktop::current().accessibility().processTrust(false);
        wasAccessibilityTrustedWhenInitialSetupBegan_ = trust.value_or(false);
        hasAccessibilityPermission_ = trust.value_or(false);
        if (trust) {
            wasAccessibilityTrustAnswered_ = true;
        } else {
            awaitAccessibilityTrustAnswer(false);
        }
    }
    if (!demo && dependencies_.scheduleLauncherIndexCacheMigration) {
        dependencies_.scheduleLauncherIndexCacheMigration();
    }
    installSystemObservers();
    observeAccessibilitySettings();
    // Read once here, so that queries on other queues find it ready.
    makeSkyLightConnectionID();

    if (isInitialSetupPending_) {
        std::weak_ptr<AppDelegate> weak = weak_from_this();
        dependencies_.services.settingsWindow->setInitialSetupCompletionHandler(
            [weak](TarvelloRunMode mode) {
                if (auto delegate = weak.lock()) {
                    delegate->handleInitialSetupCompletion(mode);
                }
            });
        presentInitialSetup();
    }
}

// The bars in a step of their own, the runtime, the permission check and the updates in the next.
void AppDelegate::startPresentationAtLaunch() {
    if (!isInitialSetupPending_ && !isDemoModeEnabled()) {
        presentWorkspace();
    }
    queueLaunchSteps(call<&AppDelegate::startRuntimeAtLaunch>());
}

void AppDelegate::startRuntimeAtLaunch() {
    startWorkspacePresentation(!isInitialSetupPending_);
    if (!isDemoModeEnabled()) {
        dependencies_.updates->startIfConfigured();
    }
    queueLaunchSteps(call<&AppDelegate::performDeferredLaunchActionsAtLaunch>());
}

void AppDelegate::performDeferredLaunchActionsAtLaunch() {
    performDeferredLaunchActions([this] {
        isApplicationReopenReady_ = true;
        if (!isInitialSetupPending_ && !isDemoModeEnabled()) {
            armDockReopening();
        }
        processPendingExistingInstanceReopenRequest();
    });
}

void AppDelegate::armDockReopening() {
    dependencies_.coordinator->setDockReopenArmed(true);
    dependencies_.services.application->removeMainMenu();
    dependencies_.services.dockLauncher->startClickInterceptor();
}

void AppDelegate::presentInitialSetup() {
    TARVELLO_CHECK_MAIN_THREAD();
    auto& window = *dependencies_.services.settingsWindow;
    window.showInitialSetupContent();
    window.setSelectedRunMode(storedInitialSetupRunMode());
    std::weak_ptr<SettingsWindowControl> weakWindow = dependencies_.services.settingsWindow;
    window.presentWindow([weakWindow] {
        if (auto settings = weakWindow.lock()) {
            settings->refreshSetupState();
        }
    });
}

bool AppDelegate::handleInitialSetupCompletion(TarvelloRunMode requestedMode) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto& settings = *dependencies_.services.settingsWindow;
    bool trusted = platform::Desktop::current().accessibility().isProcessTrusted();
    if (!isInitialSetupPending_ || !completeInitialSetup(requestedMode, trusted)) {
        settings.refreshContent();
        dependencies_.services.application->beep();
        return false;
    }
    isInitialSetupPending_ = false;
    settings.setInitialSetupCompletionHandler(nullptr);
    // The trust just read is this process's own, a grant during the setup too: the bars start
    // here, in the process a terminal or a login script waits for, with nothing to relaunch for.
    hasAccessibilityPermission_ = true;
    shouldRelaunchAfterAccessibilityGrant_ = false;
    cancelAccessibilityGrantPoll();
    settings.showPreferencesContent();
    settings.showSettingsWindow();
    startWorkspacePresentation(false);
    // Before the launch's own deferred block ran, that block arms the reopening.
    performDeferredLaunchActions([this, reopenReady = isApplicationReopenReady_] {
        if (reopenReady) {
            if (!isDemoModeEnabled()) {
                armDockReopening();
            }
            processPendingExistingInstanceReopenRequest();
        }
    });
    return true;
}

} // namespace tarvello
