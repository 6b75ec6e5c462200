#include "keyboard/GlobalKeyEventMonitor.h"

#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "keyboard/KeyboardLayoutCache.h"
#include "keyboard/SequenceCounter.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/Workspace.h"

#include <stdexcept>
#include <utility>

namespace tarvello {

using platform::EventTapLocation;

namespace {

bool isAccessibilityTrusted() {
    try {
        return platform::Accessibility::current().isProcessTrusted();
    } catch (const std::logic_error&) {
        return false;
    }
}

KeyboardLayerServices& services() {
    return KeyboardLayerServices::current();
}

} // namespace

GlobalKeyEventMonitor::~GlobalKeyEventMonitor() {
    if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
    }
    endEventTapThread();
}

void GlobalKeyEventMonitor::endEventTapThread() {
    mainQueueReads_.cancel();
    std::shared_ptr<platform::RunLoop> loop;
    {
        std::lock_guard lock(eventHandlingLock_);
        isEventHandlingEnabled_ = false;
        loop = runLoop_;
    }
    if (loop) {
        loop->stop();
    }
    joinFinishedThread();
}

bool GlobalKeyEventMonitor::isEventHandlingEnabled() const {
    std::lock_guard lock(eventHandlingLock_);
    return isEventHandlingEnabled_;
}

void GlobalKeyEventMonitor::joinFinishedThread() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void GlobalKeyEventMonitor::start() {
    if (eventTap_) {
        bool enabled = isEventHandlingEnabled();
        if (isEventTapTeardownPending_ || !enabled) {
            shouldRestartAfterEventTapTeardown_ = true;
        }
        return;
    }
    if (!isAccessibilityTrusted()) {
        std::lock_guard lock(eventHandlingLock_);
        isEventHandlingEnabled_ = false;
        return;
    }
    updateFrontmostModifierShortcutState(std::nullopt, true);
    KeyboardLayoutCache::shared().startObserving();
    std::uint64_t generation;
    {
        std::lock_guard lock(eventHandlingLock_);
        generation = nextSequence(eventTapLifecycleGeneration_);
        eventTapLifecycleGeneration_ = generation;
        isEventHandlingEnabled_ = false;
    }
    auto& taps = platform::EventTaps::current();
    auto tap = taps.createTap(
        EventTapLocation::hid, hidTapEventMask,
        [this](std::uint32_t type, platform::InputEvent& event, std::uint64_t userInfo) {
            return handleTapEvent(type, event, userInfo);
        },
        generation);
    if (!tap) {
        platform::Log::line("[EventTap] failed to create event tap");
        return;
    }
    auto source = taps.createRunLoopSource(tap);
    if (!source) {
        platform::Log::line("[EventTap] failed to create run loop source");
        tap->invalidate();
        return;
    }
    auto contextualTap = taps.createTap(
        EventTapLocation::annotatedSession, contextualTapEventMask,
        [this](std::uint32_t type, platform::InputEvent& event, std::uint64_t userInfo) {
            return handleContextualTapEvent(type, event, userInfo);
        },
        generation);
    auto contextualSource = contextualTap ? taps.createRunLoopSource(contextualTap) : nullptr;
    if (!contextualSource) {
        platform::Log::line("[EventTap] failed to create annotated contextual-keyboard event tap");
        if (contextualTap) {
            contextualTap->invalidate();
            contextualTap.reset();
        }
    }
    {
        std::lock_guard lock(eventHandlingLock_);
        eventTap_ = tap;
        runLoopSource_ = source;
        contextualKeyboardEventTap_ = contextualTap;
        contextualKeyboardRunLoopSource_ = contextualSource;
    }
    installFrontmostApplicationObservers();
    {
        std::lock_guard lock(eventHandlingLock_);
        if (eventTapLifecycleGeneration_ == generation) {
            isEventHandlingEnabled_ = true;
        }
    }
    if (contextualTap) {
        services().focusTracker->start();
    } else {
        services().focusTracker->stop();
    }
    joinFinishedThread();
    mainQueueReads_.reopen();
    thread_ = std::thread(runEventTapThread, weak_from_this(), source, contextualSource, tap,
                          contextualTap, generation);
    postToMain([](GlobalKeyEventMonitor&) { services().dockInterceptor->refreshResolution(); });
}

void GlobalKeyEventMonitor::runEventTapThread(
    std::weak_ptr<GlobalKeyEventMonitor> weak,
    std::shared_ptr<platform::EventTapRunLoopSource> source,
    std::shared_ptr<platform::EventTapRunLoopSource> contextualSource,
    std::shared_ptr<platform::EventTapPort> tap,
    std::shared_ptr<platform::EventTapPort> contextualTap, std::uint64_t generation) {
    platform::setCurrentThreadName("KeyEventTap");
    auto loop = platform::RunLoop::make();
    bool registered;
    {
        auto monitor = weak.lock();
        if (!monitor) {
            return;
        }
        registered = monitor->registerEventTapRunLoop(loop, generation);
        if (registered) {
            monitor->refreshTriggerKeyReservation();
        }
    }
    if (registered) {
        source->addToRunLoop(loop);
        if (contextualSource) {
            contextualSource->addToRunLoop(loop);
        }
        if (contextualSource && contextualTap) {
            contextualTap->enable(true);
        }
        tap->enable(true);
    }
    // Only now are keys seen: the shortcuts are reserved and the tap reads the stream.
    bool listening = registered && tap->isEnabled() && !loop->isStopped();
    platform::Log::line(listening
                            ? "[EventTap] started, generation " + std::to_string(generation)
                            : "[EventTap] failed to start, generation " +
                                  std::to_string(generation) + ": stopped before it listened");
    if (registered) {
        loop->run();
    }
    if (auto monitor = weak.lock()) {
        monitor->releaseTriggerKeyReservation();
        monitor->eventTapThreadDidExit(generation);
    }
}

bool GlobalKeyEventMonitor::registerEventTapRunLoop(const std::shared_ptr<platform::RunLoop>& loop,
                                                    std::uint64_t generation) {
    std::lock_guard lock(eventHandlingLock_);
    if (!isHandlingLocked(generation)) {
        return false;
    }
    runLoop_ = loop;
    return true;
}

void GlobalKeyEventMonitor::eventTapThreadDidExit(std::uint64_t generation) {
    {
        std::lock_guard lock(eventHandlingLock_);
        if (isHandlingLocked(generation)) {
            isEventHandlingEnabled_ = false;
        }
    }
    postToMain([generation](GlobalKeyEventMonitor& monitor) {
        monitor.completeEventTapTeardown(generation);
    });
}

void GlobalKeyEventMonitor::releaseInterceptedMouseCycle() {
    if (services().dockRegistry->removeInterceptedMouseCycleOwner()) {
        services().focusTracker->disarmAutomaticEntry();
    }
}

void GlobalKeyEventMonitor::resetPressState() {
    modifierShortcutRoutingBoundaryState_ = {};
    badgeTriggerPress_.reset();
    launcherShortcutPress_.reset();
    launcherBadgeShortcut_.reset();
    badgeTriggerSpaceShortcutState_ = {};
    badgeTriggerItemNavigationPressState_ = {};
}

void GlobalKeyEventMonitor::resetLocalTarget() {
    {
        std::lock_guard lock(contextualKeyboardLocalTargetLock_);
        if (contextualKeyboardLocalTargetState_ == ContextualKeyboardLocalTargetState::none) {
            return;
        }
        contextualKeyboardLocalTargetState_ = ContextualKeyboardLocalTargetState::none;
    }
    services().focusTracker->armAutomaticEntry();
}

void GlobalKeyEventMonitor::stop(std::uint64_t generation, bool force) {
    {
        std::lock_guard lock(eventHandlingLock_);
        if (!force && generation != eventTapLifecycleGeneration_) {
            return;
        }
        isEventHandlingEnabled_ = false;
    }
    mainQueueReads_.cancel();
    shouldRestartAfterEventTapTeardown_ = false;
    scrollModeBarIndicatorHitRegions_.reset();
    services().dockRegistry->resetForEventTapLifecycle();
    releaseInterceptedMouseCycle();
    services().focusTracker->stop();
    if (!eventTap_ || isEventTapTeardownPending_) {
        return;
    }
    isEventTapTeardownPending_ = true;
    // The tap thread may still be inside a handler that uses its press state: that is reset
    // once the thread has ended, when the teardown completes.
    resetSessionStateOutsideTheTap();
    postToMain([](GlobalKeyEventMonitor& monitor) { monitor.resetKeyboardLayersAfterStop(); });
    if (contextualKeyboardEventTap_) {
        contextualKeyboardEventTap_->invalidate();
    }
    eventTap_->invalidate();
    std::shared_ptr<platform::RunLoop> loop;
    {
        std::lock_guard lock(eventHandlingLock_);
        loop = runLoop_;
    }
    if (loop) {
        loop->perform(
            [loop, source = runLoopSource_, contextual = contextualKeyboardRunLoopSource_] {
                source->removeFromRunLoop();
                if (contextual) {
                    contextual->removeFromRunLoop();
                }
                loop->stop();
            });
        loop->stop();
    }
}

// What one tap session leaves behind: presses, targets, hints and badge contexts.
void GlobalKeyEventMonitor::resetTapSessionState() {
    resetPressState();
    resetSessionStateOutsideTheTap();
}

void GlobalKeyEventMonitor::resetSessionStateOutsideTheTap() {
    resetContextualKeyboardState();
    resetLocalTarget();
    elementHintState_.resetAll();
    endLauncherTemporaryBadgeMode(false);
    setBadgeTriggerKeyboardLayerOrigin(BadgeTriggerKeyboardLayerOrigin::none);
    removeFrontmostApplicationObservers();
    setActiveBadgeContext(std::nullopt, std::nullopt);
}

void GlobalKeyEventMonitor::resetKeyboardLayersAfterStop() {
    auto& all = services();
    all.workspace->hideBadges(true);
    all.workspace->clearKeyboardSelection();
    all.launcherPanel->hideBadges();
    all.hintMode->deactivate();
    all.scrollMode->deactivate();
}

void GlobalKeyEventMonitor::completeEventTapTeardown(std::uint64_t generation) {
    {
        std::lock_guard lock(eventHandlingLock_);
        if (generation != eventTapLifecycleGeneration_ || isEventHandlingEnabled_) {
            return;
        }
    }
    scrollModeBarIndicatorHitRegions_.setOwnsLeftMouseCycle(false);
    auto& all = services();
    all.dockRegistry->resetForEventTapLifecycle();
    releaseInterceptedMouseCycle();
    all.focusTracker->stop();
    resetTapSessionState();
    all.hintMode->deactivateSearchByLabel(false);
    all.hintMode->deactivate();
    all.scrollMode->deactivate();
    all.workspace->hideBadges(true);
    all.workspace->clearKeyboardSelection();
    all.workspace->resetScrollModePresentation();
    all.launcherPanel->hideBadges();

    if (contextualKeyboardEventTap_) {
        contextualKeyboardEventTap_->invalidate();
    }
    if (eventTap_) {
        eventTap_->invalidate();
    }
    {
        std::lock_guard lock(eventHandlingLock_);
        eventTap_.reset();
        runLoopSource_.reset();
        contextualKeyboardEventTap_.reset();
        contextualKeyboardRunLoopSource_.reset();
        runLoop_.reset();
    }
    joinFinishedThread();
    bool restart = std::exchange(shouldRestartAfterEventTapTeardown_, false);
    isEventTapTeardownPending_ = false;
    if (restart) {
        start();
    }
}

void GlobalKeyEventMonitor::handleTapDisabledByTimeout(std::uint64_t generation) {
    std::shared_ptr<platform::EventTapPort> tap;
    std::shared_ptr<platform::EventTapPort> contextualTap;
    int interruption = 0;
    {
        std::lock_guard lock(eventHandlingLock_);
        if (!isHandlingLocked(generation) || !eventTap_) {
            return;
        }
        tap = eventTap_;
        contextualTap = contextualKeyboardEventTap_;
        resetContextualKeyboardState();
        scrollModeBarIndicatorHitRegions_.setOwnsLeftMouseCycle(false);
        interruption = services().dockRegistry->invalidateForEventTapInterruption();
        releaseInterceptedMouseCycle();
    }
    if (contextualTap) {
        contextualTap->enable(true);
    }
    tap->enable(true);
    {
        std::lock_guard lock(eventHandlingLock_);
        if (!isHandlingLocked(generation)) {
            return;
        }
    }
    services().focusTracker->refreshAfterEventTapReenable();
    postToMain([interruption](GlobalKeyEventMonitor& monitor) {
        if (interruption == 0) {
            services().dockInterceptor->refreshResolution();
        } else if (interruption == 1) {
            monitor.refreshDockGeometryAfterMotion();
        }
    });
}

void GlobalKeyEventMonitor::handleTapDisabledByUserInput(std::uint64_t generation) {
    {
        std::lock_guard lock(eventHandlingLock_);
        if (!isHandlingLocked(generation)) {
            return;
        }
        isEventHandlingEnabled_ = false;
    }
    postToMain([generation](GlobalKeyEventMonitor& monitor) {
        platform::Log::line("[EventTap] disabled by user input; the keyboard layers stay off until "
                            "the next start");
        monitor.stop(generation, false);
    });
}

// Frontmost-application observers

void GlobalKeyEventMonitor::installFrontmostApplicationObservers() {
    if (!platform::MainQueue::isMainThread()) {
        postToMain(
            [](GlobalKeyEventMonitor& monitor) { monitor.installFrontmostApplicationObservers(); });
        return;
    }
    std::weak_ptr<GlobalKeyEventMonitor> weak = weak_from_this();
    if (!frontmostApplicationObserver_) {
        frontmostApplicationObserver_ =
            platform::Workspace::current().notificationCenter().addObserver(
                platform::WorkspaceNotifications::didActivateApplication, nullptr,
                platform::DispatchQueue::main(), [weak](const platform::Notification& note) {
                    if (auto monitor = weak.lock()) {
                        monitor->refreshModifierShortcutExclusion(
                            platform::applicationFromNotification(note));
                    }
                });
    }
    if (!hintModeExcludedApplicationsObserver_) {
        hintModeExcludedApplicationsObserver_ =
            platform::NotificationCenter::defaultCenter().addObserver(
                tarvelloHintModeExcludedApplicationsDidChange, nullptr,
                platform::DispatchQueue::main(), [weak](const platform::Notification&) {
                    if (auto monitor = weak.lock()) {
                        monitor->refreshModifierShortcutExclusion(nullptr);
                    }
                });
    }
    refreshModifierShortcutExclusion(nullptr);
}

void GlobalKeyEventMonitor::removeFrontmostApplicationObservers() {
    if (!platform::MainQueue::isMainThread()) {
        postToMain(
            [](GlobalKeyEventMonitor& monitor) { monitor.removeFrontmostApplicationObservers(); });
        return;
    }
    frontmostApplicationObserver_.reset();
    hintModeExcludedApplicationsObserver_.reset();
    updateFrontmostModifierShortcutState(std::nullopt, true);
}

void GlobalKeyEventMonitor::refreshModifierShortcutExclusion(
    platform::RunningApplicationPtr application) {
    if (!application) {
        application = platform::Workspace::current().frontmostApplication();
    }
    if (!application) {
        // No application is active on an empty workspace or after a click on the desktop: the
        // Launcher has to open there, so nothing turns the shortcuts off.
        updateFrontmostModifierShortcutState(std::nullopt, false);
        return;
    }
    bool disabling = application->bundleIdentifier() == "com.apple.universalcontrol" ||
                     TarvelloSettings::isHintModeExcluded(*application);
    updateFrontmostModifierShortcutState(application->processIdentifier(), disabling,
                                         application->activationTimestamp());
}

} // namespace tarvello
