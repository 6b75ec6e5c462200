#include "settings/SettingsWindowController.h"

#include "keyboard/KeyboardLayerServices.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/desktop/Workspace.h"
#include "platform/ui/OwnWindowTracker.h"
#include "settings/InitialSetupPresentation.h"
#include "settings/InitialSetupViewController.h"
#include "settings/PreferencesTabViewController.h"
#include "settings/PreferencesTabs.h"
#include "settings/SettingsAppearance.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsKeyCommands.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowMode.h"
#include "shell/InitialSetupPhase.h"
#include "tracking/Applications.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace tarvello {

using platform::MainQueue;

namespace {

constexpr QSize preferencesMinimum{500, 536};
constexpr QSize preferencesMaximum{500, 562};

std::int32_t ownProcessIdentifier() {
    return platform::ProcessInfo::current().processIdentifier();
}

bool isOwnProcessFrontmost() {
    try {
        auto frontmost = platform::Workspace::current().frontmostApplication();
        return frontmost && frontmost->processIdentifier() == ownProcessIdentifier();
    } catch (const std::logic_error&) {
        return false;
    }
}

void activateOwnApplication() {
    try {
        platform::Workspace::current().activateApplication(
            ownProcessIdentifier(), platform::ApplicationActivationOptions::allWindows);
    } catch (const std::logic_error&) {
        // No desktop installed: only the toolkit activates.
    }
}

KeyboardLayerServices::DockRegistry& dockRegistry() {
    return *KeyboardLayerServices::current().dockRegistry;
}

} // namespace

std::shared_ptr<SettingsWindowController>
SettingsWindowController::make(SettingsServices services) {
    auto pages = makeSettingsPages(services);
    return make(std::move(services), std::move(pages));
}

std::shared_ptr<SettingsWindowController> SettingsWindowController::make(SettingsServices services,
                                                                         SettingsPageList pages) {
    auto controller = std::make_shared<SettingsWindowController>(Passkey{}, std::move(services),
                                                                 std::move(pages));
    controller->wireWindow();
    return controller;
}

SettingsWindowController::SettingsWindowController(Passkey, SettingsServices services,
                                                   SettingsPageList pages)
    : services_(std::move(services)), window_(std::make_unique<SettingsWindow>()),
      preferences_(std::make_unique<PreferencesTabViewController>(std::move(pages))),
      initialSetup_(std::make_unique<InitialSetupViewController>(services_)) {}

SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::wireWindow() {
    std::weak_ptr<SettingsWindowController> weak = weak_from_this();
    applyInterfaceStyleAppearance(*window_);
    preferences_->setWindow(window_.get());
    initialSetup_->onSelectedRunModeChange = [](TarvelloRunMode mode) {
        storeSetupRunModeSelection(mode);
    };
    initialSetup_->onFinishRequested = [weak](TarvelloRunMode mode) {
        if (auto controller = weak.lock()) {
            controller->forwardSetupFinishRequest(mode);
        }
    };
    window_->performTabShortcut = [weak](const platform::KeyInput& key) {
        auto controller = weak.lock();
        return controller && isSettingsPreferencesMode() &&
               controller->preferences_->handleTabShortcut(key);
    };
    auto call = [weak](void (SettingsWindowController::*member)()) {
        return [weak, member] {
            if (auto controller = weak.lock()) {
                ((*controller).*member)();
            }
        };
    };
    window_->delegate.shouldClose = [weak] {
        auto controller = weak.lock();
        return !controller || controller->windowShouldClose();
    };
    window_->delegate.didBecomeKey = call(&SettingsWindowController::windowDidBecomeKey);
    window_->delegate.didResignKey = call(&SettingsWindowController::windowDidResignKey);
    window_->delegate.willClose = call(&SettingsWindowController::windowWillClose);
    window_->delegate.didMiniaturize = call(&SettingsWindowController::windowDidMiniaturize);
    window_->delegate.didDeminiaturize = call(&SettingsWindowController::windowDidDeminiaturize);
    if (isSettingsPreferencesMode()) {
        showPreferencesContent();
    } else {
        showInitialSetupContent();
    }
    window_->center();
}

void SettingsWindowController::forwardSetupFinishRequest(TarvelloRunMode mode) {
    if (initialSetupCompletionHandler) {
        initialSetupCompletionHandler(mode);
    }
}

void SettingsWindowController::showSettingsWindow() {
    TARVELLO_CHECK_MAIN_THREAD();
    std::weak_ptr<SettingsWindowController> weak = weak_from_this();
    if (isSettingsPreferencesMode()) {
        showPreferencesContent();
        presentWindow([weak] {
            if (auto controller = weak.lock()) {
                controller->preferences_->refreshAllTabs();
            }
        });
        return;
    }
    showInitialSetupContent();
    initialSetup_->setSelectedRunMode(storedInitialSetupRunMode());
    presentWindow([weak] {
        if (auto controller = weak.lock()) {
            controller->refreshInitialSetupContent();
        }
    });
}

void SettingsWindowController::refreshContent() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isSettingsPreferencesMode()) {
        preferences_->refreshAllTabs();
        return;
    }
    initialSetup_->setSelectedRunMode(storedInitialSetupRunMode());
    refreshInitialSetupContent();
}

void SettingsWindowController::showInitialSetupContent() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (window_->content() == &initialSetup_->view()) {
        return;
    }
    const QSize size = SettingsContentView::initialSetupSize;
    window_->setWindowTitle(QString::fromUtf8(InitialSetupPresentation::windowTitle.data(),
                                              InitialSetupPresentation::windowTitle.size()));
    window_->setMiniaturizable(false);
    window_->setContent(&initialSetup_->view());
    window_->setContentMinSize(size);
    window_->setContentMaxSize(size);
    window_->setContentSize(size);
}

void SettingsWindowController::showPreferencesContent() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (window_->content() == &preferences_->pageArea()) {
        return;
    }
    window_->setWindowTitle(QStringLiteral("Settings"));
    window_->setMiniaturizable(true);
    window_->setContent(&preferences_->pageArea(), &preferences_->toolbar());
    window_->setContentMinSize(preferencesMinimum);
    window_->setContentMaxSize(preferencesMaximum);
    preferences_->refreshAllTabs();
}

void SettingsWindowController::presentWindow(std::function<void()> prepare) {
    TARVELLO_CHECK_MAIN_THREAD();
    std::weak_ptr<SettingsWindowController> weak = weak_from_this();
    MainQueue::async([weak, prepare = std::move(prepare)] {
        auto controller = weak.lock();
        if (!controller) {
            return;
        }
        if (prepare) {
            prepare();
        }
        if (controller->window_->isMiniaturized()) {
            controller->window_->deminiaturize();
        }
        controller->activateAndOrderFront();
        auto& applications = Applications::shared();
        applications.refreshFocusedApplication();
        applications.scheduleRunningApplicationReconciliation();
        MainQueue::async([weak] {
            if (auto again = weak.lock()) {
                again->activateAndOrderFront();
                Applications::shared().refreshFocusedApplication();
            }
        });
    });
}

void SettingsWindowController::activateAndOrderFront() {
    services_.application->activateIgnoringOtherApps();
    activateOwnApplication();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void SettingsWindowController::refreshInitialSetupContent() {
    initialSetup_->refresh();
}

bool SettingsWindowController::selectPreferencesTab(const std::string& name) {
    auto tab = preferencesTabNamed(name);
    if (!tab || !isShowingPreferences()) {
        return false;
    }
    preferences_->selectTab(indexOfPreferencesTab(*tab));
    return true;
}

bool SettingsWindowController::isWindowVisible() const {
    return window_->isVisible() && !window_->isMiniaturized();
}

bool SettingsWindowController::isShowingPreferences() const {
    return window_->content() == &preferences_->pageArea();
}

// Closing the first-run page quits: after this event, on the next turn.
bool SettingsWindowController::windowShouldClose() {
    if (isSettingsPreferencesMode()) {
        return true;
    }
    std::weak_ptr<ApplicationControl> application = services_.application;
    MainQueue::async([application] {
        if (auto control = application.lock()) {
            control->terminate();
        }
    });
    return false;
}

void SettingsWindowController::windowDidBecomeKey() {
    reportFocusedSettingsWindow();
    auto& applications = Applications::shared();
    applications.refreshFocusedApplication();
    applications.scheduleRunningApplicationReconciliation();
}

void SettingsWindowController::windowDidDeminiaturize() {
    windowDidBecomeKey();
}

void SettingsWindowController::windowDidResignKey() {
    dockRegistry().updateFocusedSettingsWindowID(std::nullopt);
}

void SettingsWindowController::windowWillClose() {
    dockRegistry().updateFocusedSettingsWindowID(std::nullopt);
    Applications::shared().scheduleRunningApplicationReconciliation();
}

void SettingsWindowController::windowDidMiniaturize() {
    windowWillClose();
}

void SettingsWindowController::reportFocusedSettingsWindow() {
    auto entry = platform::OwnWindowRegistry::shared().window(platform::ownWindowHandle(*window_));
    auto number = entry ? entry->windowNumber : 0;
    bool focused = window_->isActiveWindow() && window_->isVisible() &&
                   !window_->isMiniaturized() && number >= 1 &&
                   number <= std::numeric_limits<std::uint32_t>::max();
    auto& registry = dockRegistry();
    if (!focused) {
        registry.updateFocusedSettingsWindowID(std::nullopt);
        return;
    }
    if (platform::OwnWindowRegistry::shared().isActive() && isOwnProcessFrontmost()) {
        registry.updateFrontmostProcessIdentifier(ownProcessIdentifier());
    }
    registry.updateFocusedSettingsWindowID(static_cast<std::uint32_t>(number));
}

} // namespace tarvello
