#include "keyboard/GlobalKeyEventMonitor.h"

#include "foundation/TarvelloSettingsKeys.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/SequenceCounter.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"

#include <stdexcept>

namespace tarvello {

namespace {

constexpr std::size_t keyCodeCount = 65536;

platform::EventTaps* currentEventTaps() {
    try {
        return &platform::EventTaps::current();
    } catch (const std::logic_error&) {
        // No desktop.
        return nullptr;
    }
}

} // namespace

std::shared_ptr<GlobalKeyEventMonitor> GlobalKeyEventMonitor::make() {
    auto monitor = std::make_shared<GlobalKeyEventMonitor>(Passkey{});
    std::weak_ptr<GlobalKeyEventMonitor> weak = monitor;
    monitor->automaticScrollEntryEnabledObserver_ =
        platform::NotificationCenter::defaultCenter().addObserver(
            tarvelloAutomaticScrollEntryEnabledDidChange, [weak](const platform::Notification&) {
                if (auto strong = weak.lock()) {
                    strong->automaticScrollEntrySettingDidChange();
                }
            });
    return monitor;
}

GlobalKeyEventMonitor::GlobalKeyEventMonitor(Passkey)
    : latestContextualKeyboardInitialHIDEventSequenceByKeyCode_(keyCodeCount, 0),
      keyboardInputSourceBoundaryQueue_("co.morvane.Tarvello.KeyboardInputSourceBoundary",
                                        platform::DispatchQueue::Kind::serial,
                                        platform::QualityOfService::userInteractive) {
    elementHintState_.setLayerListener([this] { refreshKeyboardCapture(); });
}

void GlobalKeyEventMonitor::refreshKeyboardCapture() {
    std::lock_guard lock(keyboardCaptureLock_);
    bool wanted = activeBadgeContext() == BadgeContext::workspace ||
                  ElementHintTapState::ownsKeys(elementHintState_.snapshot());
    if (wanted == isKeyboardCaptured_) {
        return;
    }
    bool captured = false;
    try {
        captured = platform::EventTaps::current().captureKeyboard(wanted);
    } catch (const std::logic_error&) {
        // No desktop: nothing to capture.
    }
    isKeyboardCaptured_ = wanted && captured;
    if (wanted && !captured) {
        // A layer whose keys would reach the application anyway is no layer: it ends.
        postToMain([](GlobalKeyEventMonitor& monitor) {
            monitor.leaveBadgeLayers(false);
            KeyboardLayerServices::current().scrollMode->deactivate();
        });
    }
}

void GlobalKeyEventMonitor::refreshTriggerKeyReservation() {
    const auto& settings = tapSettings_.current();
    if (!triggerKeyReservation_.isCurrent(settings)) {
        triggerKeyReservation_.refresh(settings, currentEventTaps());
    } else if (triggerKeyReservation_.hasTakenKeys()) {
        triggerKeyReservation_.retryTakenKeys(currentEventTaps(),
                                              platform::Clock::current().uptime());
    }
}

void GlobalKeyEventMonitor::releaseTriggerKeyReservation() {
    triggerKeyReservation_.release(currentEventTaps());
}

platform::ServiceSlot<GlobalKeyEventMonitor>& GlobalKeyEventMonitor::serviceSlot() {
    static platform::ServiceSlot<GlobalKeyEventMonitor> slot([] { return make(); });
    return slot;
}

void GlobalKeyEventMonitor::automaticScrollEntrySettingDidChange() {
    {
        std::lock_guard lock(contextualKeyboardStateLock_);
        automaticScrollEntryControlState_.isAutomaticEntryAllowedForRun = true;
    }
    KeyboardLayerServices::current().focusTracker->automaticEntryAvailabilityDidChange(false);
}

bool GlobalKeyEventMonitor::isHandlingLocked(std::uint64_t generation) const {
    return isEventHandlingEnabled_ && generation == eventTapLifecycleGeneration_;
}

bool GlobalKeyEventMonitor::isEventHandlingEnabled(std::uint64_t generation) const {
    std::lock_guard lock(eventHandlingLock_);
    return isHandlingLocked(generation);
}

std::uint64_t GlobalKeyEventMonitor::eventTapLifecycleGeneration() const {
    std::lock_guard lock(eventHandlingLock_);
    return eventTapLifecycleGeneration_;
}

void GlobalKeyEventMonitor::setEventHandlingForTesting(bool enabled, std::uint64_t generation) {
    std::lock_guard lock(eventHandlingLock_);
    isEventHandlingEnabled_ = enabled;
    eventTapLifecycleGeneration_ = generation;
}

bool GlobalKeyEventMonitor::blocksAutomaticScrollEntry() const {
    if (elementHintState_.snapshot().isElementSearchActiveFlag || activeBadgeContext() ||
        isTarvelloDetailPanelKeyboardTargetActive() || isLauncherTemporaryBadgeModeActive.load()) {
        return true;
    }
    return isLauncherTemporaryBadgePressActive.load() &&
           badgeTriggerKeyboardLayerOrigin() != BadgeTriggerKeyboardLayerOrigin::scroll;
}

void GlobalKeyEventMonitor::reevaluateAutomaticEntry() {
    KeyboardLayerServices::current().focusTracker->reevaluateAutomaticEntry();
}

// Modifier-shortcut exclusion

GlobalKeyEventMonitor::ModifierShortcutExclusion
GlobalKeyEventMonitor::modifierShortcutExclusion() const {
    std::lock_guard lock(modifierShortcutExclusionLock_);
    return modifierShortcutExclusion_;
}

void GlobalKeyEventMonitor::updateFrontmostModifierShortcutState(
    std::optional<std::int32_t> processIdentifier, bool disabling,
    std::optional<std::uint64_t> activationTimestamp) {
    {
        std::lock_guard lock(modifierShortcutExclusionLock_);
        auto& exclusion = modifierShortcutExclusion_;
        // Another activation time is a change too: another application was frontmost between.
        // A time told late for the same activation is none.
        auto was = exclusion.frontmostActivationTimestamp;
        if (exclusion.frontmostProcessIdentifier != processIdentifier ||
            exclusion.isFrontmostApplicationDisablingModifierShortcuts != disabling ||
            (was && activationTimestamp && was != activationTimestamp)) {
            exclusion.routingGeneration = nextSequence(exclusion.routingGeneration);
        }
        exclusion.frontmostProcessIdentifier = processIdentifier;
        exclusion.isFrontmostApplicationDisablingModifierShortcuts = disabling;
        exclusion.frontmostActivationTimestamp = activationTimestamp;
    }
    KeyboardLayerServices::current().dockRegistry->updateFrontmostProcessIdentifier(
        processIdentifier);
}

// Detail panel and Launcher keyboard targets

bool GlobalKeyEventMonitor::isTarvelloDetailPanelKeyboardTargetActive() const {
    std::lock_guard lock(tarvelloDetailPanelKeyboardTargetLock_);
    return tarvelloDetailPanelKeyboardTargetActive_;
}

void GlobalKeyEventMonitor::setTarvelloDetailPanelKeyboardTargetActive(bool active) {
    {
        std::lock_guard lock(tarvelloDetailPanelKeyboardTargetLock_);
        if (tarvelloDetailPanelKeyboardTargetActive_ == active) {
            return;
        }
        tarvelloDetailPanelKeyboardTargetActive_ = active;
    }
    auto& tracker = *KeyboardLayerServices::current().focusTracker;
    tracker.refreshFocusContext();
    tracker.reevaluateAutomaticEntry();
}

ContextualKeyboardLocalTargetState
GlobalKeyEventMonitor::contextualKeyboardLocalTargetState() const {
    std::lock_guard lock(contextualKeyboardLocalTargetLock_);
    return contextualKeyboardLocalTargetState_;
}

void GlobalKeyEventMonitor::setContextualKeyboardLocalTargetState(
    ContextualKeyboardLocalTargetState state) {
    {
        std::lock_guard lock(contextualKeyboardLocalTargetLock_);
        if (contextualKeyboardLocalTargetState_ == state) {
            return;
        }
        contextualKeyboardLocalTargetState_ = state;
    }
    KeyboardLayerServices::current().focusTracker->armAutomaticEntry();
}

} // namespace tarvello
