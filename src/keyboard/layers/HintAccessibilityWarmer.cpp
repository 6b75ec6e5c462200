#include "keyboard/layers/HintAccessibilityWarmer.h"

#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "foundation/TarvelloSettingsKeyboard.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/layers/HintApplicationRules.h"
#include "keyboard/layers/HintModeController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Workspace.h"
#include "workspace/core/WindowQuery.h"

#include <stdexcept>

namespace tarvello {

namespace {

constexpr double warmingMessagingTimeout = 1.0;

bool isWarmingAllowed() {
    return TarvelloSettings::isHintModeEnabled() &&
           platform::Accessibility::current().isProcessTrusted();
}

void readStatusItems(const std::vector<platform::RunningApplicationPtr>& applications,
                     int ownProcess) {
    auto& ax = platform::Accessibility::current();
    for (const auto& application : applications) {
        const int processIdentifier = application->processIdentifier();
        if (processIdentifier < 1 || processIdentifier == ownProcess ||
            TarvelloSettings::isHintModeExcluded(*application)) {
            continue;
        }
        auto element = ax.applicationElement(processIdentifier);
        ax.setMessagingTimeout(element, warmingMessagingTimeout);
        if (auto extras =
                platform::copyElementAttribute(ax, element, platform::AXAttribute::extrasMenuBar)) {
            ax.setMessagingTimeout(*extras, warmingMessagingTimeout);
            ax.copyAttributeValue(*extras, platform::AXAttribute::children);
        }
    }
}

} // namespace

platform::ServiceSlot<HintAccessibilityWarmer>& HintAccessibilityWarmer::serviceSlot() {
    static platform::ServiceSlot<HintAccessibilityWarmer> slot(
        [] { return std::make_shared<HintAccessibilityWarmer>(); });
    return slot;
}

void HintAccessibilityWarmer::start() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (activationObserver_) {
        return;
    }
    platform::Workspace* installed = nullptr;
    try {
        installed = &platform::Workspace::current();
    } catch (const std::logic_error&) {
        return; // no desktop, nothing to warm
    }
    auto& workspace = *installed;
    if (TarvelloSettings::isHintModeEnabled()) {
        // Its own turn: the start stays short.
        platform::MainQueue::async([] { KeyboardLayerServices::current().hintOverlay->prepare(); });
        // Once the start's own reads are done.
        platform::MainQueue::asyncAfter(scanWarmingDelay, [weak = weak_from_this()] {
            if (auto warmer = weak.lock(); warmer && warmer->isStarted()) {
                HintModeController::shared().warmUp();
            }
        });
    }
    warmApplication(workspace.frontmostApplication());
    warmMenuBarExtras(workspace.runningApplications());
    std::weak_ptr<HintAccessibilityWarmer> weak = weak_from_this();
    auto& center = workspace.notificationCenter();
    activationObserver_ = center.addObserver(
        platform::WorkspaceNotifications::didActivateApplication, nullptr,
        platform::DispatchQueue::main(), [weak](const platform::Notification& notification) {
            if (weak.lock()) {
                warmApplication(platform::applicationFromNotification(notification));
            }
        });
    launchObserver_ = center.addObserver(
        platform::WorkspaceNotifications::didLaunchApplication, nullptr,
        platform::DispatchQueue::main(), [weak](const platform::Notification& notification) {
            auto application = platform::applicationFromNotification(notification);
            if (!application) {
                return;
            }
            platform::MainQueue::asyncAfter(launchWarmingDelay, [weak, application] {
                if (weak.lock()) {
                    warmMenuBarExtras({application});
                }
            });
        });
}

void HintAccessibilityWarmer::stop() {
    TARVELLO_CHECK_MAIN_THREAD();
    activationObserver_.reset();
    launchObserver_.reset();
}

void HintAccessibilityWarmer::warmApplication(const platform::RunningApplicationPtr& application) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!application || !TarvelloSettings::isHintModeEnabled() ||
        TarvelloSettings::isHintModeExcluded(*application) ||
        !platform::Accessibility::current().isProcessTrusted()) {
        return;
    }
    const int processIdentifier = application->processIdentifier();
    auto bundleIdentifier = application->bundleIdentifier();
    if (processIdentifier == platform::ProcessInfo::current().processIdentifier() ||
        isWebEngineBrowserBundleIdentifier(bundleIdentifier)) {
        return;
    }
    performWindowQuery(makeAXQueryQueue(), [processIdentifier, bundleIdentifier] {
        enableManualAccessibility(processIdentifier, bundleIdentifier);
    });
}

void HintAccessibilityWarmer::enableManualAccessibility(
    int processIdentifier, const std::optional<std::string>& bundleIdentifier) {
    auto& ax = platform::Accessibility::current();
    auto element = ax.applicationElement(processIdentifier);
    ax.setMessagingTimeout(element, warmingMessagingTimeout);
    ax.setAttributeValue(element, platform::AXAttribute::manualAccessibility, true);
    if (isEnhancedInterfaceBundleIdentifier(bundleIdentifier)) {
        ax.setAttributeValue(element, platform::AXAttribute::enhancedUserInterface, true);
    }
}

void HintAccessibilityWarmer::warmMenuBarExtras(
    const std::vector<platform::RunningApplicationPtr>& applications) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isWarmingAllowed()) {
        return;
    }
    performWindowQuery(
        makeAXQueryQueue(),
        [applications, ownProcess = platform::ProcessInfo::current().processIdentifier()] {
            readStatusItems(applications, ownProcess);
        });
}

} // namespace tarvello
