#include "tracking/Application.h"

#include "launcher/catalog/LauncherFolderHelpers.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/desktop/Workspace.h"
#include "platform/fs/StandardFolders.h"
#include "platform/text/Trimming.h"
#include "tracking/ApplicationFilters.h"
#include "tracking/OwnWindows.h"
#include "tracking/Window.h"
#include "workspace/core/ModelDidChange.h"
#include "workspace/core/WindowQuery.h"
#include "workspace/core/WorkspaceCore.h"

namespace tarvello {

namespace AXNotification = platform::AXNotification;
using platform::AXError;
using platform::Clock;
using platform::MainQueue;

namespace {

constexpr double messagingTimeout = 1.0;
constexpr const char* steamHelperBundleIdentifier = "com.valvesoftware.steam.helper";
constexpr const char* steamClientBundleIdentifier = "com.valvesoftware.steam";

// The icon of applications whose bundle is not opened.
platform::ApplicationIconRef applicationSymbol() {
    static const auto symbol = std::make_shared<const platform::ApplicationIcon>(
        platform::ApplicationIcon{platform::ApplicationIcon::Kind::symbol, "app"});
    return symbol;
}

std::optional<std::string> trimmed(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    auto result = platform::trimmingWhitespaceAndNewlines(*text);
    return result.empty() ? std::nullopt : std::optional(result);
}

bool isOwnProgramFocused() {
    return platform::OwnWindowRegistry::shared().isActive() && isOwnSettingsWindowKey();
}

} // namespace

std::shared_ptr<Application> Application::make(platform::RunningApplicationPtr running) {
    auto application = std::make_shared<Application>(Passkey{}, std::move(running));
    std::weak_ptr<Application> weak = application;
    application->activationPolicyObservation =
        application->runningApplication->observeActivationPolicy(
            [weak](std::optional<platform::ActivationPolicy> oldPolicy,
                   std::optional<platform::ActivationPolicy> newPolicy) {
                if (!oldPolicy || !newPolicy || *oldPolicy == *newPolicy) {
                    return;
                }
                MainQueue::async([weak] {
                    auto self = weak.lock();
                    if (self && !self->runningApplication->isTerminated()) {
                        scheduleModelDidChangeNotification();
                    }
                });
            });
    return application;
}

Application::Application(Passkey, platform::RunningApplicationPtr running)
    : runningApplication(std::move(running)),
      axUIElement(platform::Accessibility::current().applicationElement(
          runningApplication->processIdentifier())) {
    auto& clock = Clock::current();
    auto launchDate = runningApplication->launchDate();
    auto remaining = launchDate ? launchDate->addingSeconds(applicationLaunchReadinessGracePeriod)
                                      .secondsSince(clock.now())
                                : applicationLaunchReadinessGracePeriod;
    launchReadinessDeadline = clock.uptime() + remaining;
    isBundlelessWineWindowOwner = isWineWindowOwnerProcess(*runningApplication);
    platform::Accessibility::current().setMessagingTimeout(axUIElement, messagingTimeout);
    isFocused = isOwnApplication(*runningApplication) ? isOwnProgramFocused()
                                                      : runningApplication->isActive();
}

Application::~Application() {
    activationPolicyObservation.reset();
    auto& workspace = WorkspaceCore::shared();
    for (const auto& item : {pendingBootstrapRefreshWorkItem, pendingWindowRefreshWorkItem,
                             pendingCoalescedWindowRefreshWorkItem, pendingWindowRetryWorkItem}) {
        if (item) {
            item->cancel();
        }
    }
    workspace.endWindowOrderRecoveryActivity(pendingWindowRefreshRecoveryActivity);
    workspace.endWindowOrderRecoveryActivity(pendingCoalescedWindowRefreshRecoveryActivity);
    for (const auto& token : pendingWindowCreatedRecoveryActivities) {
        workspace.endWindowOrderRecoveryActivity(token);
    }
    if (observer) {
        for (const auto& notification : applicationAccessibilityNotifications()) {
            observer->removeNotification(axUIElement, notification);
        }
        if (isObserverRunLoopSourceInstalled) {
            observer->removeRunLoopSourceFromMainRunLoop();
        }
    }
}

std::weak_ptr<Application> Application::weakSelf() {
    return std::static_pointer_cast<Application>(shared_from_this());
}

bool Application::isLaunchReady() const {
    return runningApplication->isFinishedLaunching() ||
           Clock::current().uptime() >= launchReadinessDeadline;
}

void Application::installObserverIfNeeded() {
    if (observer || isObserverRefreshInFlight || !isLaunchReady() ||
        runningApplication->activationPolicy() == platform::ActivationPolicy::prohibited) {
        return;
    }
    isObserverRefreshInFlight = true;
    auto weak = weakSelf();
    AccessibilityNotificationHandler* refcon = this;
    performWindowQuery(makeAXQueryQueue(), [weak, refcon, element = axUIElement,
                                            pid = runningApplication->processIdentifier()] {
        if (weak.expired()) {
            return;
        }
        auto registration = createApplicationObserver(pid, element, refcon);
        MainQueue::async([weak, registration] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->isObserverRefreshInFlight = false;
            if (self->observer || !registration) {
                return;
            }
            self->observer = registration->observer;
            self->observer->addRunLoopSourceToMainRunLoop();
            self->isObserverRunLoopSourceInstalled = true;
            self->cancelBootstrapRefresh();
        });
    });
}

void Application::handleAccessibilityNotification(const std::string& notification) {
    WorkspaceCore::shared().rescheduleWindowOrderRecoveryQuietRelease();
    if (notification == AXNotification::applicationActivated) {
        if (isFocusProxy()) {
            return;
        }
        isFocused = true;
        scheduleCoalescedWindowRefresh("AX application activated", 0.12);
        scheduleRetryWindowRefresh("application activated");
        auto weak = weakSelf();
        auto reconcile = [weak] {
            if (auto self = weak.lock()) {
                self->reconcileFocusedWindow();
            }
        };
        if (!focusedWindowID) {
            performWindowAttributeQuery(WindowAttribute::focused, reconcile);
        } else {
            reconcileFocusedWindow();
        }
    } else if (notification == AXNotification::mainWindowChanged ||
               notification == AXNotification::focusedWindowChanged) {
        if (isFocusProxy()) {
            return;
        }
        auto which = notification == AXNotification::mainWindowChanged ? WindowAttribute::main
                                                                       : WindowAttribute::focused;
        auto weak = weakSelf();
        performWindowAttributeQuery(which, [weak, which] {
            if (auto self = weak.lock()) {
                self->handleFocusedOrMainWindowChanged(which);
            }
        });
    } else if (notification == AXNotification::windowCreated) {
        scheduleCoalescedWindowRefresh("AX window created", 0.05);
        scheduleWindowCreatedRefreshes();
        cancelRetryWindowRefresh();
    } else if (notification == AXNotification::applicationHidden) {
        cancelCoalescedWindowRefresh();
        endWindowCreatedRecoveryActivities();
        windowCreatedRefreshGeneration += 1;
        for (const auto& [id, window] : windowsStorage.storage) {
            hadLauncherWindowBeforeHiding =
                hadLauncherWindowBeforeHiding || isListable(*window, true);
        }
        removeAllWindows();
        setFocusedWindow(nullptr);
    } else if (notification == AXNotification::applicationShown) {
        if (hadLauncherWindowBeforeHiding) {
            hadLauncherWindowBeforeHiding = false;
            scheduleModelDidChangeNotification();
        }
        scheduleCoalescedWindowRefresh("AX application shown", 0.12);
        scheduleRetryWindowRefresh("application shown");
    }
}

bool Application::updateNotificationBadgeText(const std::optional<std::string>& text) {
    auto cleaned = trimmed(text);
    if (cleaned == notificationBadgeText) {
        return false;
    }
    notificationBadgeText = std::move(cleaned);
    return true;
}

void Application::updateUnresponsiveState(AXError error) {
    if (error == AXError::cannotComplete && !isUnresponsive) {
        isUnresponsive = true;
        scheduleModelDidChangeNotification();
    } else if (error == AXError::success && isUnresponsive) {
        isUnresponsive = false;
        scheduleModelDidChangeNotification();
    }
}

platform::ApplicationIconRef Application::resolveIcon() const {
    auto state = runningApplication->state();
    if (state.bundlePath &&
        isInsideDefaultUserFolder(*state.bundlePath, platform::StandardFolders::home())) {
        return applicationSymbol();
    }
    if (trimmed(state.bundleIdentifier) == steamHelperBundleIdentifier) {
        for (const auto& running : platform::Workspace::current().runningApplications()) {
            if (running->bundleIdentifier() == steamClientBundleIdentifier) {
                if (auto icon = running->icon()) {
                    return icon;
                }
                break;
            }
        }
    }
    return state.icon;
}

bool Application::hasLauncherWindow() const {
    if (runningApplication->isHidden()) {
        return hadLauncherWindowBeforeHiding;
    }
    for (const auto& [id, window] : windowsStorage.storage) {
        if (isListable(*window, true)) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<Window> Application::window(std::optional<std::uint32_t> windowID) const {
    if (!windowID) {
        return nullptr;
    }
    auto found = windowsStorage.storage.find(*windowID);
    return found == windowsStorage.storage.end() ? nullptr : found->second;
}

bool Application::isListable(const Window& window, bool lenient) const {
    return !window.exclusionReason(lenient ? WindowExclusionOptions::lenient()
                                           : WindowExclusionOptions::strict());
}

} // namespace tarvello
