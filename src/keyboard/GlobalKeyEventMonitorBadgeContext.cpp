#include "keyboard/GlobalKeyEventMonitor.h"

#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/SequenceCounter.h"

#include <utility>

namespace tarvello {

std::optional<GlobalKeyEventMonitor::BadgeContext>
GlobalKeyEventMonitor::activeBadgeContext() const {
    std::lock_guard lock(activeBadgeContextLock_);
    return activeBadgeContextStorage_;
}

void GlobalKeyEventMonitor::setActiveBadgeContext(std::optional<BadgeContext> context,
                                                  std::optional<std::int32_t> processIdentifier) {
    std::optional<BadgeContext> previous;
    {
        std::lock_guard lock(activeBadgeContextLock_);
        previous = std::exchange(activeBadgeContextStorage_, context);
        elementHintState_.withLock([&](auto& fields) {
            fields.hintEscapeReturnProcessIdentifier =
                context == BadgeContext::workspace ? processIdentifier : std::nullopt;
        });
    }
    if (previous != context) {
        refreshKeyboardCapture();
        reevaluateAutomaticEntry();
    }
}

void GlobalKeyEventMonitor::clearActiveBadgeContext(bool reactivatingOrigin) {
    std::optional<BadgeContext> previous;
    {
        std::lock_guard lock(activeBadgeContextLock_);
        previous = std::exchange(activeBadgeContextStorage_, std::nullopt);
        elementHintState_.withLock(
            [](auto& fields) { fields.hintEscapeReturnProcessIdentifier.reset(); });
    }
    if (previous) {
        refreshKeyboardCapture();
        reevaluateAutomaticEntry();
    }
    postBadgeHiding(previous, reactivatingOrigin);
}

void GlobalKeyEventMonitor::postBadgeHiding(std::optional<BadgeContext> previous,
                                            bool reactivatingOrigin) {
    if (!previous) {
        return;
    }
    std::weak_ptr<GlobalKeyEventMonitor> weak = weak_from_this();
    platform::MainQueue::async([weak, context = *previous, reactivatingOrigin] {
        if (!weak.lock()) {
            return;
        }
        auto& services = KeyboardLayerServices::current();
        if (context == BadgeContext::launcher) {
            services.launcherPanel->hideBadges();
        } else {
            services.workspace->hideBadges(reactivatingOrigin);
        }
    });
}

namespace {

// Clears the context only while it is `context`; true when it did.
template <class Fields>
bool clearContextIf(std::mutex& lock, std::optional<GlobalKeyEventMonitor::BadgeContext>& storage,
                    GlobalKeyEventMonitor::BadgeContext context, ElementHintTapState& hints) {
    std::lock_guard guard(lock);
    if (storage != context) {
        return false;
    }
    storage.reset();
    hints.withLock([](Fields& fields) { fields.hintEscapeReturnProcessIdentifier.reset(); });
    return true;
}

} // namespace

void GlobalKeyEventMonitor::clearLauncherBadgeContext() {
    if (clearContextIf<ElementHintTapState::Fields>(activeBadgeContextLock_,
                                                    activeBadgeContextStorage_,
                                                    BadgeContext::launcher, elementHintState_)) {
        reevaluateAutomaticEntry();
    }
}

void GlobalKeyEventMonitor::clearWorkspaceBadgeContext() {
    if (clearContextIf<ElementHintTapState::Fields>(activeBadgeContextLock_,
                                                    activeBadgeContextStorage_,
                                                    BadgeContext::workspace, elementHintState_)) {
        refreshKeyboardCapture();
        reevaluateAutomaticEntry();
    }
}

void GlobalKeyEventMonitor::exitScrollModeToBadges(std::optional<std::int32_t> processIdentifier) {
    auto& services = KeyboardLayerServices::current();
    services.scrollMode->deactivate();
    bool wasActive = elementHintState_.withLock(
        [](auto& fields) { return std::exchange(fields.isScrollModeActiveFlag, false); });
    if (wasActive) {
        reevaluateAutomaticEntry();
    }
    if (services.workspace->showBadges()) {
        setActiveBadgeContext(BadgeContext::workspace, processIdentifier);
    } else {
        setActiveBadgeContext(std::nullopt, std::nullopt);
    }
}

BadgeTriggerKeyboardLayerOrigin GlobalKeyEventMonitor::badgeTriggerKeyboardLayerOrigin() const {
    std::lock_guard lock(badgeTriggerKeyboardLayerOriginLock_);
    return badgeTriggerKeyboardLayerOriginStorage_;
}

void GlobalKeyEventMonitor::setBadgeTriggerKeyboardLayerOrigin(
    BadgeTriggerKeyboardLayerOrigin origin) {
    std::lock_guard lock(badgeTriggerKeyboardLayerOriginLock_);
    badgeTriggerKeyboardLayerOriginStorage_ = origin;
}

// Launcher temporary badge mode

std::uint64_t GlobalKeyEventMonitor::launcherTemporaryBadgePressGeneration() const {
    std::lock_guard lock(launcherTemporaryBadgePressTokenLock_);
    return launcherTemporaryBadgePressTokenState_.generation;
}

std::uint64_t
GlobalKeyEventMonitor::scheduleLauncherTemporaryBadgeWorkItem(platform::WorkItemPtr item) {
    platform::WorkItemPtr replaced;
    std::uint64_t token;
    {
        std::lock_guard lock(launcherTemporaryBadgePressTokenLock_);
        replaced = std::exchange(launcherTemporaryBadgeWorkItem_, std::move(item));
        token = launcherTemporaryBadgePressTokenState_.generation;
    }
    if (replaced) {
        replaced->cancel();
    }
    return token;
}

void GlobalKeyEventMonitor::endLauncherTemporaryBadgeMode(bool clearingLauncherContext) {
    platform::WorkItemPtr pending;
    {
        std::lock_guard lock(launcherTemporaryBadgePressTokenLock_);
        auto& token = launcherTemporaryBadgePressTokenState_;
        token.generation = nextSequence(token.generation);
        pending = std::exchange(launcherTemporaryBadgeWorkItem_, nullptr);
    }
    if (pending) {
        pending->cancel();
    }
    bool pressWasActive = isLauncherTemporaryBadgePressActive.exchange(false);
    bool modeWasActive = isLauncherTemporaryBadgeModeActive.exchange(false);
    didUseLauncherTemporaryBadgeAction.store(false);
    if (pressWasActive || modeWasActive) {
        reevaluateAutomaticEntry();
    }
    if (clearingLauncherContext && modeWasActive &&
        activeBadgeContext() == BadgeContext::launcher) {
        clearActiveBadgeContext(false);
    }
}

} // namespace tarvello
