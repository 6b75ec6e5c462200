#pragma once

#include "keyboard/AutomaticScrollEntry.h"
#include "keyboard/ContextualKeyboardHIDEventStateRegistry.h"
#include "keyboard/ElementHintTapState.h"
#include "keyboard/ItemNavigation.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/KeyboardTapSettings.h"
#include "keyboard/ModifierTriggers.h"
#include "keyboard/ScrollModeBarIndicatorHitRegionRegistry.h"
#include "keyboard/TriggerKeyReservation.h"
#include "platform/core/CancellableSync.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceSlot.h"
#include "platform/core/WorkItem.h"
#include "platform/desktop/EventTaps.h"
#include "platform/desktop/RunningApplication.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarvello {

// Which keyboard layer was active when the current badge-trigger press began.
enum class BadgeTriggerKeyboardLayerOrigin { none, hint, scroll };

// The token a delayed start of the Launcher's temporary badge mode compares before it acts.
struct ShortcutPressTokenState {
    std::uint64_t generation = 0;
};

// After the frontmost application changed during a modifier press, or while modifier
// shortcuts are off, no modifier shortcut starts until every modifier key is up.
struct ModifierShortcutRoutingBoundaryState {
    bool isAwaitingModifierIdle = false;
};

// The Launcher panel holds the keyboard: a text field has focus, or another control.
enum class ContextualKeyboardLocalTargetState { none, launcherNonText, launcherEditableText };

// The one process-wide object that sees the keyboard and mouse input of every application and
// the state the event-tap thread shares with the keyboard layers on the main thread. Every
// field is guarded by the lock its accessors name; the nesting order is event handling, then
// contextual keyboard state, then the hit-region registry; the badge-context lock before the
// hint state's lock. No lock is held while calling out or posting.
class GlobalKeyEventMonitor final : public std::enable_shared_from_this<GlobalKeyEventMonitor> {
    struct Passkey {};

public:
    // Which badge layer owns the badge trigger: the bars' badges or the Launcher's.
    enum class BadgeContext { workspace, launcher };

    struct InitialKeyDown {
        std::uint64_t inputSourceGeneration = 0;
        std::uint64_t sequence = 0;
    };

    struct ModifierShortcutExclusion {
        bool isFrontmostApplicationDisablingModifierShortcuts = true;
        std::optional<std::int32_t> frontmostProcessIdentifier;
        std::uint64_t routingGeneration = 0;
        // When the frontmost application became frontmost, on the input events' clock.
        std::optional<std::uint64_t> frontmostActivationTimestamp;
    };

    // The user data of the key presses scroll mode posts itself; they pass both taps unrouted.
    static constexpr std::int64_t syntheticEventMarker = 0x515656494D424E44;
    static constexpr std::uint64_t hidTapEventMask = 0x1C6E;
    static constexpr std::uint64_t contextualTapEventMask = 0xC46;
    static constexpr const char* tapThreadName = "co.morvane.Tarvello.GlobalKeyEventTap";
    // A badge-trigger press held this long with the Launcher open shows the Launcher's badges.
    static constexpr double launcherTemporaryBadgeDelay = 0.2;

    static std::shared_ptr<GlobalKeyEventMonitor> make();
    explicit GlobalKeyEventMonitor(Passkey);
    ~GlobalKeyEventMonitor();
    GlobalKeyEventMonitor(const GlobalKeyEventMonitor&) = delete;
    GlobalKeyEventMonitor& operator=(const GlobalKeyEventMonitor&) = delete;

    // Created on first use and kept for the life of the process.
    static GlobalKeyEventMonitor& shared() { return serviceSlot().get(); }
    static platform::ServiceSlot<GlobalKeyEventMonitor>& serviceSlot();

    // Lifecycle (main thread). Start is idempotent and needs accessibility trust; every start
    // raises the lifecycle generation. Callers outside the monitor stop with (0, true).
    void start();
    void stop(std::uint64_t generation, bool force);
    // Ends the taps and waits until the tap thread has returned. Its last steps post to the main
    // queue and read services, so the program's end calls this before it releases them: the
    // thread must not outlive them, nor be the one that drops the monitor.
    void endEventTapThread();
    bool isEventHandlingEnabled(std::uint64_t generation) const;
    bool isEventHandlingEnabled() const;
    std::uint64_t eventTapLifecycleGeneration() const;
    bool isEventTapTeardownPending() const { return isEventTapTeardownPending_; }
    bool hasEventTap() const { return eventTap_ != nullptr; }
    bool hasContextualKeyboardEventTap() const { return contextualKeyboardEventTap_ != nullptr; }
    // The tap thread's routing boundary; read elsewhere only while no event is being routed.
    bool isAwaitingModifierIdle() const {
        return modifierShortcutRoutingBoundaryState_.isAwaitingModifierIdle;
    }
    // Marks handling on (or off) for a generation without taps, for tests of the state alone.
    void setEventHandlingForTesting(bool enabled, std::uint64_t generation);

    // The tap callbacks (tap thread): the event to pass it on, or null to swallow it.
    platform::InputEvent* handleTapEvent(std::uint32_t type, platform::InputEvent& event,
                                         std::uint64_t userInfo);
    platform::InputEvent* handleContextualTapEvent(std::uint32_t type, platform::InputEvent& event,
                                                   std::uint64_t userInfo);
    platform::InputEvent* routeEvent(std::uint32_t type, platform::InputEvent& event,
                                     std::uint64_t generation);

    // The one-unit character the key typed, if any (not a surrogate).
    static std::optional<char32_t> typedCharacter(const platform::InputEvent& event);
    // The first character a layout gives the key pressed alone.
    static std::optional<char32_t> translateKeyCode(const platform::KeyboardLayout& layout,
                                                    std::uint16_t keyCode);
    // Any thread; off the main thread it waits for the main queue.
    KeyboardLayerServices::LauncherPanel::KeyboardState launcherPanelKeyboardState();
    // Tap thread: posts leaving the badge layers and scroll mode's activation in that process.
    void handOverHintToScrollMode(std::int32_t processIdentifier);
    // Main thread: the modifier-shortcut exclusion for the application (else the frontmost).
    void refreshModifierShortcutExclusion(platform::RunningApplicationPtr application);

    // Any thread: a keyboard layer other than scroll mode holds the keys (element search, a
    // badge context, the detail panel, the Launcher's temporary badges), so automatic scroll
    // entry stays off.
    bool blocksAutomaticScrollEntry() const;

    // Layer state shared with the tap thread.
    ElementHintTapState& elementHintState() { return elementHintState_; }
    ScrollModeBarIndicatorHitRegionRegistry& scrollModeBarIndicatorHitRegions() {
        return scrollModeBarIndicatorHitRegions_;
    }

    // Any thread: takes the keyboard from the applications while the bar's badges, hint mode
    // or scroll mode own the keys, and gives it back when they end; a layer that cannot have it
    // ends.
    void refreshKeyboardCapture();
    // Tap thread: reserves the keys the badge trigger's shortcuts swallow when the settings
    // that name them have changed.
    void refreshTriggerKeyReservation();
    void releaseTriggerKeyReservation();

    // Badge context (any thread).
    std::optional<BadgeContext> activeBadgeContext() const;
    void setActiveBadgeContext(std::optional<BadgeContext> context,
                               std::optional<std::int32_t> processIdentifier);
    void clearActiveBadgeContext(bool reactivatingOrigin);
    void clearLauncherBadgeContext();
    void clearWorkspaceBadgeContext();
    // Main thread: scroll mode's f key hands over to the bar badges.
    void exitScrollModeToBadges(std::optional<std::int32_t> processIdentifier);
    // Main thread: takes every badge layer down, the bar badges re-activating their origin
    // application or not.
    void leaveBadgeLayers(bool reactivatingOrigin);

    // Main thread: whether a modifier shortcut decided under that routing generation still
    // applies (the frontmost application neither changed nor excludes the shortcuts). Given the
    // time its press began, a change of the frontmost application before that press counts as
    // none: the press was made under the application frontmost now.
    bool isModifierShortcutRoutingCurrent(std::uint64_t routingGeneration,
                                          std::optional<EventTimestamp> pressedAt = std::nullopt);
    // The trigger presses as the tap thread last left them; read only while no event is routed.
    const IsolatedModifierPressTracker& badgeTriggerPress() const { return badgeTriggerPress_; }
    const IsolatedModifierPressTracker& launcherShortcutPress() const {
        return launcherShortcutPress_;
    }
    const LauncherBadgeShortcutRecognizer& launcherBadgeShortcut() const {
        return launcherBadgeShortcut_;
    }

    BadgeTriggerKeyboardLayerOrigin badgeTriggerKeyboardLayerOrigin() const;
    void setBadgeTriggerKeyboardLayerOrigin(BadgeTriggerKeyboardLayerOrigin origin);

    // The Launcher's temporary badge mode. The flags are read and written on the tap thread and
    // by main-thread completions, so they are atomics; the pending start sits under the token
    // lock.
    std::atomic<bool> isLauncherTemporaryBadgePressActive{false};
    std::atomic<bool> isLauncherTemporaryBadgeModeActive{false};
    std::atomic<bool> didUseLauncherTemporaryBadgeAction{false};
    std::uint64_t launcherTemporaryBadgePressGeneration() const;
    // Replaces the pending start (cancelling the one it replaces) and returns the press token.
    std::uint64_t scheduleLauncherTemporaryBadgeWorkItem(platform::WorkItemPtr item);
    void endLauncherTemporaryBadgeMode(bool clearingLauncherContext);

    // The frontmost application's exclusion from modifier shortcuts.
    ModifierShortcutExclusion modifierShortcutExclusion() const;
    void updateFrontmostModifierShortcutState(
        std::optional<std::int32_t> processIdentifier, bool disabling,
        std::optional<std::uint64_t> activationTimestamp = std::nullopt);

    // Written by the detail panel host whenever its state may have changed.
    bool isTarvelloDetailPanelKeyboardTargetActive() const;
    void setTarvelloDetailPanelKeyboardTargetActive(bool active);

    // Written by the Launcher panel whenever it may have gained or lost the keyboard.
    ContextualKeyboardLocalTargetState contextualKeyboardLocalTargetState() const;
    void setContextualKeyboardLocalTargetState(ContextualKeyboardLocalTargetState state);

    // Matching a press across the taps. Each does nothing (none, false) unless handling is on
    // for the generation.
    std::optional<InitialKeyDown> recordInitialKeyDown(std::uint64_t timestamp,
                                                       std::uint16_t keyCode,
                                                       std::int64_t keyboardType, bool isRepeat,
                                                       std::uint64_t generation);
    void discardInitialKeyDown(std::uint64_t timestamp, std::uint16_t keyCode,
                               std::int64_t keyboardType, bool isRepeat, std::uint64_t generation);
    // For a fresh key down the contextual tap sees.
    std::optional<ContextualKeyboardHIDEventState>
    takeInitialKeyDownState(const ContextualKeyboardEventSignature& signature,
                            std::uint64_t generation);
    bool isLatestInitialKeyDown(std::uint64_t sequence, std::uint16_t keyCode,
                                std::uint64_t generation) const;
    bool isCurrentInputSourceGeneration(std::uint64_t inputSourceGeneration,
                                        std::uint64_t generation) const;
    void addActiveCommandKey(std::uint16_t keyCode, std::uint64_t generation);
    void removeActiveCommandKey(std::uint16_t keyCode, std::uint64_t generation);
    bool consumeActiveCommandKey(std::uint32_t eventType, std::uint16_t keyCode,
                                 std::uint64_t generation);
    // Any thread: forgets the pending presses and taken keys; keeps the input-source state.
    void resetContextualKeyboardState();
    AutomaticScrollEntryControlState automaticScrollEntryControlState() const;
    void setAutomaticEntryAllowedForRun(bool allowed);

    // Input-source boundaries (any thread): numbered, then applied in order on the boundary
    // queue; a new identifier raises the input-source generation.
    void keyboardInputSourceDidChange(const std::string& identifier);
    // Stores the identifier only when none was recorded yet.
    void seedKeyboardInputSourceIdentifier(const std::string& identifier);
    std::uint64_t keyboardInputSourceGeneration() const;
    std::optional<std::string> lastHandledKeyboardInputSourceIdentifier() const;
    const platform::DispatchQueue& keyboardInputSourceBoundaryQueue() const {
        return keyboardInputSourceBoundaryQueue_;
    }

private:
    // Lifecycle
    static void runEventTapThread(std::weak_ptr<GlobalKeyEventMonitor> weak,
                                  std::shared_ptr<platform::EventTapRunLoopSource> source,
                                  std::shared_ptr<platform::EventTapRunLoopSource> contextualSource,
                                  std::shared_ptr<platform::EventTapPort> tap,
                                  std::shared_ptr<platform::EventTapPort> contextualTap,
                                  std::uint64_t generation);
    bool registerEventTapRunLoop(const std::shared_ptr<platform::RunLoop>& loop,
                                 std::uint64_t generation);
    void eventTapThreadDidExit(std::uint64_t generation);
    void completeEventTapTeardown(std::uint64_t generation);
    void handleTapDisabledByTimeout(std::uint64_t generation);
    void handleTapDisabledByUserInput(std::uint64_t generation);
    void releaseInterceptedMouseCycle();
    void resetPressState();
    void resetTapSessionState();
    void resetSessionStateOutsideTheTap();
    void resetLocalTarget();
    void resetKeyboardLayersAfterStop();
    void installFrontmostApplicationObservers();
    void removeFrontmostApplicationObservers();
    void joinFinishedThread();
    // The hand-off to the main thread: the block runs there only while the monitor lives.
    template <class F>
    void postToMain(F&& block) {
        std::weak_ptr<GlobalKeyEventMonitor> weak = weak_from_this();
        platform::MainQueue::async([weak, block = std::forward<F>(block)]() mutable {
            if (auto monitor = weak.lock()) {
                block(*monitor);
            }
        });
    }

    // Routing
    platform::InputEvent* routeKeyEvent(std::uint32_t type, platform::InputEvent& event,
                                        std::uint64_t generation);
    void cancelModifierShortcutSessions();
    void reconcileModifierPressesWithFlags(const platform::InputEvent& event);
    void refreshFocusAfterCommitOrClick(std::uint32_t type, const platform::InputEvent& event);
    void performKeyboardLayerReset(std::uint64_t routingGeneration, bool hadBadgeContext,
                                   bool hadLayer, bool hadTemporaryBadge);
    std::optional<platform::InputEvent*> routeScrollModeRepeat(platform::InputEvent& event,
                                                               std::uint16_t keyCode,
                                                               bool isScrollModeActive);
    platform::InputEvent* routeScrollModeLayer(std::uint32_t type, platform::InputEvent& event);
    platform::InputEvent* handleScrollModeKey(platform::InputEvent& event);
    void postLeaveScrollMode();
    void postForgetPendingDocumentJumpPrefix();
    bool applyAwaitingModifierIdleRule(bool disabling, bool heldAny, bool isModifierKey);

    // Hooks of the modifier triggers, badge layers and item navigation, which pass events until
    // those layers exist.
    platform::InputEvent* routeBadgeLayerKey(std::uint32_t type, platform::InputEvent& event,
                                             std::uint64_t routingGeneration);
    void handleModifierFlagsChanged(const platform::InputEvent& event,
                                    std::uint64_t routingGeneration);

    // Modifier triggers (tap thread, apart from the main-thread ends).
    void handleLauncherTriggerPress(ModifierKeyChange change, EventTimestamp now,
                                    std::uint64_t routingGeneration);
    void handleBadgeTriggerPress(ModifierKeyChange change, EventTimestamp now,
                                 std::uint64_t routingGeneration);
    bool handleBadgeTriggerRelease(EventTimestamp now, std::uint64_t routingGeneration);
    void beginLauncherTemporaryBadgePress(std::uint64_t routingGeneration);
    bool completeLauncherBadgeShortcut(EventTimestamp now, std::uint64_t routingGeneration);
    // As isModifierShortcutRoutingCurrent, from the tap thread, by what the main one last knew.
    bool isRoutingStillCurrentOnTap(std::uint64_t routingGeneration,
                                    std::optional<EventTimestamp> pressedAt = std::nullopt);
    void breakModifierIsolation(bool isLauncherKey, bool isBadgeKey);
    void dropModifierPresses();
    void enterLauncherTemporaryBadgeMode(std::uint64_t token, std::uint64_t routingGeneration);
    void performLauncherTriggerTap(std::uint64_t routingGeneration, EventTimestamp pressedAt);
    void performLauncherShortcutAction(std::uint64_t routingGeneration, bool showingBadges,
                                       std::optional<EventTimestamp> pressedAt);
    void exitScrollModeForLauncherTrigger(std::uint64_t routingGeneration);
    void performBadgeTriggerTap(std::uint64_t routingGeneration,
                                BadgeTriggerKeyboardLayerOrigin origin,
                                std::optional<EventTimestamp> pressedAt);
    void showLauncherBadgesFromBadgeTrigger(std::uint64_t routingGeneration,
                                            std::optional<EventTimestamp> pressedAt);
    void hideLauncherBadgesFromBadgeTrigger(std::uint64_t routingGeneration,
                                            std::optional<EventTimestamp> pressedAt);
    // A Space that reaches the application in the badge layer: 0 hides the bar badges, 1
    // forgets scroll mode's pending g, 2 leaves scroll mode, 3 nothing.
    void applyBadgeSpacePassThroughAction(int mode);
    int spacePassThroughMode(std::uint32_t type, std::uint64_t flags);
    // Control-I and Control-Z for automatic scroll entry on the contextual tap.
    std::optional<std::int32_t>
    targetProcessIdentifier(const platform::InputEvent& event,
                            ContextualKeyboardLocalTargetState localTarget) const;
    platform::InputEvent* applyContextualCommandKey(platform::InputEvent& event, bool isControlI,
                                                    std::optional<std::int32_t> process,
                                                    std::uint64_t inputSourceGeneration,
                                                    std::uint64_t generation);

    // The badge layers' and hint mode's keys (tap thread, apart from the main-thread ends).
    platform::InputEvent* beginBadgeSpaceShortcut(platform::InputEvent& event,
                                                  std::uint64_t routingGeneration, bool isOwned);
    bool isLauncherTemporaryBadgeLayerVisible();
    platform::InputEvent* handleLauncherTemporaryBadgeKey(std::uint32_t type,
                                                          platform::InputEvent& event,
                                                          std::uint64_t routingGeneration);
    void activateLauncherTemporaryBadge(std::uint64_t routingGeneration, const std::string& label);
    platform::InputEvent* handleHintModeKey(std::uint32_t type, platform::InputEvent& event);
    std::optional<platform::InputEvent*> handleHintCommandCharacter(char32_t typed);
    std::optional<char> hintLetter(const platform::InputEvent& event, bool isKeyDown);
    std::optional<platform::InputEvent*> handleControlBadgeKey(platform::InputEvent& event,
                                                               std::uint16_t keyCode);
    // Every key here is the layer's: none reaches the application.
    platform::InputEvent* handlePlainBadgeKey(std::uint16_t keyCode, std::optional<char32_t> typed);
    static std::optional<std::string> badgeLabelText(std::optional<char32_t> typed);
    void activateBadgeLabelOnMain(std::optional<BadgeContext> context, const std::string& label);

    // Item navigation (tap thread, apart from the main-thread ends).
    bool handleScrollModeItemNavigationKey(const platform::InputEvent& event,
                                           std::uint64_t routingGeneration);
    std::optional<platform::InputEvent*>
    routeItemNavigationCycle(std::uint32_t type, platform::InputEvent& event, bool isRepeat);
    void endItemNavigationSelectionSession();
    bool consumeItemNavigationTriggerRelease(std::uint64_t routingGeneration);
    static bool isItemNavigationAvailable();
    void postItemNavigation(std::uint64_t routingGeneration, bool fromScrollMode,
                            TarvelloItemNavigationShortcutAction action);
    void performItemNavigation(std::uint64_t routingGeneration, bool fromScrollMode,
                               TarvelloItemNavigationShortcutAction action);
    void performItemNavigationCommit(std::uint64_t routingGeneration);
    void clearKeyboardItemSelection();
    platform::InputEvent* handleContextualKeyEvent(std::uint32_t type, platform::InputEvent& event,
                                                   std::uint64_t generation);

    // Dock clicks on the contextual tap.
    platform::InputEvent* handleContextualDockMouseEvent(std::uint32_t type,
                                                         platform::InputEvent& event,
                                                         std::uint64_t generation);
    void scheduleDockClickInterceptorRefresh(bool needed);
    void beginOwnedDockPress(std::uint64_t generation);
    void releaseDockScrollBoundary();
    void refreshDockGeometryAfterMotion();

    void applyKeyboardInputSourceBoundary(const std::string& identifier, std::uint64_t sequence);
    bool isHandlingLocked(std::uint64_t generation) const;
    void reevaluateAutomaticEntry();
    void postBadgeHiding(std::optional<BadgeContext> previous, bool reactivatingOrigin);
    void automaticScrollEntrySettingDidChange();

    mutable std::mutex eventHandlingLock_;
    bool isEventHandlingEnabled_ = false;
    std::uint64_t eventTapLifecycleGeneration_ = 0;

    std::mutex keyboardCaptureLock_;
    bool isKeyboardCaptured_ = false;

    mutable std::mutex modifierShortcutExclusionLock_;
    ModifierShortcutExclusion modifierShortcutExclusion_;

    mutable std::mutex contextualKeyboardStateLock_;
    std::uint64_t keyboardInputSourceGeneration_ = 0;
    std::optional<std::string> lastHandledKeyboardInputSourceIdentifier_;
    std::uint64_t lastAppliedKeyboardInputSourceBoundarySequence_ = 0;
    AutomaticScrollEntryControlState automaticScrollEntryControlState_;
    ContextualKeyboardHIDEventStateRegistry contextualKeyboardHIDEventStateRegistry_;
    std::uint64_t nextContextualKeyboardInitialHIDEventSequence_ = 0;
    // Indexed by key code; allocated once so that recording a press never allocates.
    std::vector<std::uint64_t> latestContextualKeyboardInitialHIDEventSequenceByKeyCode_;

    std::mutex keyboardInputSourceBoundarySequenceLock_;
    std::uint64_t nextKeyboardInputSourceBoundarySequence_ = 0;
    platform::DispatchQueue keyboardInputSourceBoundaryQueue_;

    mutable std::mutex contextualKeyboardLocalTargetLock_;
    ContextualKeyboardLocalTargetState contextualKeyboardLocalTargetState_ =
        ContextualKeyboardLocalTargetState::none;

    mutable std::mutex tarvelloDetailPanelKeyboardTargetLock_;
    bool tarvelloDetailPanelKeyboardTargetActive_ = false;

    ScrollModeBarIndicatorHitRegionRegistry scrollModeBarIndicatorHitRegions_;
    ElementHintTapState elementHintState_;

    mutable std::mutex launcherTemporaryBadgePressTokenLock_;
    ShortcutPressTokenState launcherTemporaryBadgePressTokenState_;
    platform::WorkItemPtr launcherTemporaryBadgeWorkItem_;

    mutable std::mutex activeBadgeContextLock_;
    std::optional<BadgeContext> activeBadgeContextStorage_;

    mutable std::mutex badgeTriggerKeyboardLayerOriginLock_;
    BadgeTriggerKeyboardLayerOrigin badgeTriggerKeyboardLayerOriginStorage_ =
        BadgeTriggerKeyboardLayerOrigin::none;

    platform::ObserverToken automaticScrollEntryEnabledObserver_;
    platform::ObserverToken frontmostApplicationObserver_;
    platform::ObserverToken hintModeExcludedApplicationsObserver_;

    // Taps, their sources and the tap thread: written on the main thread.
    std::shared_ptr<platform::EventTapPort> eventTap_;
    std::shared_ptr<platform::EventTapRunLoopSource> runLoopSource_;
    std::shared_ptr<platform::EventTapPort> contextualKeyboardEventTap_;
    std::shared_ptr<platform::EventTapRunLoopSource> contextualKeyboardRunLoopSource_;
    std::thread thread_;
    std::shared_ptr<platform::RunLoop> runLoop_; // under eventHandlingLock
    // The tap thread's reads of main-thread state; a stop cancels them, so that neither waits
    // for the other.
    platform::CancellableSync mainQueueReads_;
    bool isEventTapTeardownPending_ = false;
    bool shouldRestartAfterEventTapTeardown_ = false;

    // Tap thread only.
    ModifierShortcutRoutingBoundaryState modifierShortcutRoutingBoundaryState_;
    IsolatedModifierPressTracker badgeTriggerPress_;
    // The press asked hint mode for an early scan that no tap has claimed yet.
    bool isEarlyHintScanPending_ = false;
    IsolatedModifierPressTracker launcherShortcutPress_;
    LauncherBadgeShortcutRecognizer launcherBadgeShortcut_;
    BadgeTriggerSpaceShortcutState badgeTriggerSpaceShortcutState_;
    BadgeTriggerItemNavigationPressState badgeTriggerItemNavigationPressState_;
    KeyboardTapSettings tapSettings_;
    TriggerKeyReservation triggerKeyReservation_;
};

} // namespace tarvello
