#include "shell/TarvelloRunModeCoordinator.h"

#include "foundation/TarvelloSettingsKeys.h"
#include "foundation/TarvelloSettingsRunMode.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "runtime/LaunchSwitches.h"

#include <string>

namespace tarvello {

using platform::ActivationPolicy;

std::shared_ptr<TarvelloRunModeCoordinator>
TarvelloRunModeCoordinator::make(ShellServices services) {
    return std::make_shared<TarvelloRunModeCoordinator>(Passkey{}, std::move(services));
}

TarvelloRunModeCoordinator& TarvelloRunModeCoordinator::shared() {
    return serviceSlot().get();
}

platform::ServiceSlot<TarvelloRunModeCoordinator>& TarvelloRunModeCoordinator::serviceSlot() {
    static platform::ServiceSlot<TarvelloRunModeCoordinator> instance(
        [] { return TarvelloRunModeCoordinator::make(ShellServices::inactive()); });
    return instance;
}

TarvelloRunModeCoordinator::TarvelloRunModeCoordinator(Passkey, ShellServices services)
    : services_(std::move(services)) {}

bool TarvelloRunModeCoordinator::requestAccessoryPolicy() {
    auto& application = *services_.application;
    return application.activationPolicy() == ActivationPolicy::accessory ||
           application.setActivationPolicy(ActivationPolicy::accessory);
}

TarvelloRunMode TarvelloRunModeCoordinator::applyRunModeAtLaunch() {
    TARVELLO_CHECK_MAIN_THREAD();
    isDockReopenArmed_ = false;
    services_.dockLauncher->cancelPendingResolution();

    bool demo = isDemoModeEnabled();
    auto mode = demo ? TarvelloRunMode::bar : TarvelloSettings::runMode();
    if (!requestAccessoryPolicy()) {
        if (services_.application->activationPolicy() != ActivationPolicy::accessory) {
            services_.application->setActivationPolicy(ActivationPolicy::accessory);
        }
        if (!demo) {
            TarvelloSettings::setRunMode(TarvelloRunMode::bar);
        }
        platform::Log::system("Failed to apply Tarvello run mode " + std::string(rawValue(mode)) +
                              " at launch; using Bar");
        mode = TarvelloRunMode::bar;
    }
    activeRunMode_ = mode;
    services_.application->removeMainMenu();
    services_.dockLauncher->startExternalFocusTracker();

    if (!runModeObserver_) {
        std::weak_ptr<TarvelloRunModeCoordinator> weak = weak_from_this();
        runModeObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
            tarvelloRunModeDidChange, nullptr, platform::DispatchQueue::main(),
            [weak](const platform::Notification&) {
                if (auto coordinator = weak.lock()) {
                    coordinator->applyRunModeChange();
                }
            });
    }
    return mode;
}

void TarvelloRunModeCoordinator::applyRunModeChange() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isDemoModeEnabled() || isApplyingTransition_) {
        return;
    }
    auto requested = TarvelloSettings::runMode();
    if (requested == activeRunMode_) {
        return;
    }
    isApplyingTransition_ = true;
    services_.dockLauncher->cancelPendingResolution();
    services_.launcherPanel->cancelPendingKeyboardDockPresentation();

    if (!requestAccessoryPolicy()) {
        if (requested == TarvelloRunMode::bar &&
            services_.application->activationPolicy() != ActivationPolicy::accessory) {
            services_.application->setActivationPolicy(ActivationPolicy::accessory);
        }
        refuseTransition();
        return;
    }
    if (isWorkspacePresentationStarted_) {
        services_.workspace->applyRunMode(requested == TarvelloRunMode::dockLauncher);
    }
    activeRunMode_ = requested;
    services_.application->removeMainMenu();
    if (isDockReopenArmed_) {
        services_.dockLauncher->startClickInterceptor();
    } else {
        services_.dockLauncher->stopClickInterceptor();
    }
    services_.settingsWindow->refreshContent();
    isApplyingTransition_ = false;
}

void TarvelloRunModeCoordinator::refuseTransition() {
    // Its change notification finds the stored mode equal to the active one.
    TarvelloSettings::setRunMode(activeRunMode_);
    services_.application->removeMainMenu();
    services_.settingsWindow->refreshContent();
    auto presentation = services_.settingsWindow->isWindowVisible()
                            ? AlertPresenter::Presentation::sheetOnSettingsWindow
                            : AlertPresenter::Presentation::modal;
    services_.alerts->present(
        Alert{Alert::Style::warning, refusedChangeMessage, refusedChangeInformation, {"OK"}},
        presentation);
    isApplyingTransition_ = false;
}

bool TarvelloRunModeCoordinator::isLauncherShownOrPending() const {
    return services_.dockLauncher->isResolutionPending() ||
           services_.launcherPanel->hasPendingKeyboardDockPresentation() ||
           services_.launcherPanel->isPanelVisible();
}

std::optional<DockMenu> TarvelloRunModeCoordinator::makeDockMenu() const {
    if (activeRunMode_ != TarvelloRunMode::dockLauncher || isDemoModeEnabled()) {
        return std::nullopt;
    }
    using Action = DockMenuAction;
    return DockMenu{"Tarvello",
                    {
                        {isLauncherShownOrPending() ? "Close Launcher" : "Open Launcher",
                         Action::toggleLauncherFromDockMenu, isDockReopenArmed_},
                        {"Settings…", Action::openSettings},
                        {"", std::nullopt, true, true},
                        {"Quit Tarvello", Action::quitApplication},
                    }};
}

void TarvelloRunModeCoordinator::perform(DockMenuAction action) {
    TARVELLO_CHECK_MAIN_THREAD();
    switch (action) {
    case DockMenuAction::toggleLauncherFromDockMenu:
        toggleLauncherFromDockMenu();
        break;
    case DockMenuAction::openSettings:
        openSettings();
        break;
    case DockMenuAction::quitApplication:
        quitApplication();
        break;
    case DockMenuAction::continueInitialSetup:
    case DockMenuAction::quitFromInitialSetupDockMenu:
        break; // the setup menu's, handled by the application delegate
    }
}

void TarvelloRunModeCoordinator::toggleLauncherFromDockMenu() {
    TARVELLO_CHECK_MAIN_THREAD();
    services_.dockLauncher->handleDockActivation(isDockReopenArmed_ && !isDemoModeEnabled(), false);
}

void TarvelloRunModeCoordinator::openSettings() {
    TARVELLO_CHECK_MAIN_THREAD();
    services_.dockLauncher->cancelPendingResolution();
    services_.launcherPanel->cancelPendingKeyboardDockPresentation();
    if (services_.launcherPanel->isPanelVisible()) {
        services_.launcherPanel->dismiss(false);
    }
    services_.settingsWindow->showSettingsWindow();
}

void TarvelloRunModeCoordinator::quitApplication() {
    TARVELLO_CHECK_MAIN_THREAD();
    services_.application->terminate();
}

void TarvelloRunModeCoordinator::changeDockMenuScrollBoundary(bool insert) {
    bool emptinessChanged = insert ? services_.dockLauncher->insertDockMenuScrollBoundaryOwner()
                                   : services_.dockLauncher->removeDockMenuScrollBoundaryOwner();
    if (emptinessChanged) {
        services_.keyboardFocus->disarmAutomaticEntry();
    }
}

void TarvelloRunModeCoordinator::menuWillOpen() {
    TARVELLO_CHECK_MAIN_THREAD();
    ++dockMenuInteractionGeneration_;
    services_.launcherPanel->setDockMenuInteractionActive(true);
    changeDockMenuScrollBoundary(true);
}

void TarvelloRunModeCoordinator::menuDidClose() {
    TARVELLO_CHECK_MAIN_THREAD();
    auto generation = ++dockMenuInteractionGeneration_;
    std::weak_ptr<TarvelloRunModeCoordinator> weak = weak_from_this();
    // An item's action runs after the close; the interaction stays marked until then.
    platform::MainQueue::async([weak, generation] {
        auto coordinator = weak.lock();
        if (coordinator && coordinator->dockMenuInteractionGeneration_ == generation) {
            coordinator->endDockMenuInteraction();
        }
    });
}

void TarvelloRunModeCoordinator::endDockMenuInteraction() {
    services_.launcherPanel->setDockMenuInteractionActive(false);
    changeDockMenuScrollBoundary(false);
}

void TarvelloRunModeCoordinator::stop() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (runModeObserver_) {
        runModeObserver_->remove();
        runModeObserver_.reset();
    }
    isWorkspacePresentationStarted_ = false;
    isDockReopenArmed_ = false;
    services_.dockLauncher->cancelPendingResolution();
    services_.launcherPanel->cancelPendingKeyboardDockPresentation();
    services_.dockLauncher->stopClickInterceptor();
    ++dockMenuInteractionGeneration_;
    endDockMenuInteraction();
    services_.dockLauncher->stopExternalFocusTracker();
}

} // namespace tarvello
