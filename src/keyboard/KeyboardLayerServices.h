#pragma once

#include "foundation/DockModeScrollIndicatorResolution.h"
#include "foundation/ScrollModeIndicatorPresentation.h"
#include "keyboard/AutomaticScrollEntry.h"
#include "keyboard/DockClickInterception.h"
#include "keyboard/ElementSearchItem.h"
#include "keyboard/HintDisplayRange.h"
#include "keyboard/KeyboardFocusContext.h"
#include "keyboard/ScrollModeCommandLayer.h"
#include "keyboard/WindowCommand.h"
#include "keyboard/WindowCommandSessionToken.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ServiceSlot.h"
#include "platform/desktop/AXElement.h"
#include "platform/desktop/Geometry.h"
#include "platform/desktop/RunningApplication.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarvello {

// Everything the keyboard input calls outside its own unit. Each interface does nothing and
// answers no until its subsystem installs its real part; tests install recorders. The monitor
// calls the workspace, Launcher and scroll-mode parts on the main thread only; the focus
// tracker and the Dock registry may be called from any thread and hand themselves over.
struct KeyboardLayerServices {
    // The keyboard focus context tracker.
    class FocusTracker {
    public:
        virtual ~FocusTracker() = default;
        virtual void start() {}
        virtual void stop() {}
        virtual void reevaluateAutomaticEntry() {}
        virtual void armAutomaticEntry() {}
        virtual void disarmAutomaticEntry() {}
        virtual void automaticEntryAvailabilityDidChange(bool /*isUserDisabled*/) {}
        virtual void refreshFocusContext() {}
        virtual void refreshAfterCommitOrClick() {}
        virtual void refreshAfterEventTapReenable() {}
        // Control-I: scroll mode for that application, bringing it forward first.
        virtual void requestForcedEntry(std::int32_t /*processIdentifier*/) {}
        // Any thread: the contextual tap saw Control-I or Control-Z addressed to that process.
        virtual void reportAnnotatedKeyTarget(std::int32_t /*processIdentifier*/,
                                              std::uint64_t /*lifecycleGeneration*/) {}
    };

    // The workspace's bar badges and keyboard selection.
    class Workspace {
    public:
        virtual ~Workspace() = default;
        // True when the badges are shown.
        virtual bool showBadges() { return false; }
        virtual void hideBadges(bool /*reactivatingOrigin*/) {}
        // Un-hides the bars the user hid; true when one was.
        virtual bool revealHiddenBars() { return false; }
        // The display of the focused window, when one is known.
        virtual std::optional<std::uint32_t> focusedWindowDisplayID() { return std::nullopt; }
        // Clears the keyboard selection of every bar and refreshes their visibility.
        virtual void clearKeyboardSelection() {}
        // Item navigation across the bars; each answers whether it acted.
        virtual bool moveKeyboardSelection(int /*direction*/) { return false; }
        virtual bool moveCurrentWindowItem(int /*direction*/) { return false; }
        virtual bool activateKeyboardSelection() { return false; }
        // The badge layer's keys: moving and confirming the badge selection, showing the other
        // Spaces, a typed label that activates its item or opens its item's menu, and the bar
        // menu. Each answers whether it acted.
        virtual bool moveBadgeSelection(int /*direction*/) { return false; }
        virtual void activateBadgeSelection() {}
        virtual bool expandKeyboardBarSpaces() { return false; }
        virtual bool activateBadge(const std::string& /*label*/) { return false; }
        virtual bool openItemMenuForBadge(const std::string& /*label*/) { return false; }
        virtual bool popUpBarMenuForBadges() { return false; }
        // Puts every scroll-mode indicator and legend back to inactive.
        virtual void resetScrollModePresentation() {}
        // Clears the scroll-action legend and shows the hint range in every bar's legend.
        virtual void presentHintDisplayRange(HintDisplayRange /*range*/) {}
        // Opens the element search field (a bar's, or the search panel) with these items.
        virtual void presentElementSearch(std::vector<ElementSearchItem> /*items*/,
                                          std::function<void(bool)> /*onCancel*/,
                                          std::function<void(const ElementSearchItem*)>
                                          /*onSelectionChange*/) {}
        virtual void endElementSearchRouting() {}
        // What every scroll-mode indicator shows; setting it updates the bars' indicators, the
        // cursor indicator and the Dock-mode indicator.
        virtual ScrollModeIndicatorPresentation scrollModeIndicatorPresentation() {
            return ScrollModeIndicatorPresentation::inactive;
        }
        virtual void setScrollModeIndicatorPresentation(ScrollModeIndicatorPresentation) {}
        // Every bar's legend lists the keys of that scroll-mode layer (no bar in Dock Launcher
        // Only mode); hiding them puts the legends away.
        virtual void presentScrollLegendActions(ScrollModeCommandLayer /*layer*/) {}
        virtual void hideScrollLegends() {}
        // The small indicator beside the mouse pointer.
        virtual void showScrollModeCursorIndicator() {}
        // No bar carries a legend: the run mode is Dock Launcher Only.
        virtual bool isDockLauncherRunMode() { return false; }
    };

    // The Launcher panel's badges.
    class LauncherPanel {
    public:
        virtual ~LauncherPanel() = default;
        virtual void hideBadges() {}
        // Opens or closes the panel, preferably on that display.
        virtual void toggleFromKeyboard(std::optional<std::uint32_t> /*displayID*/) {}
        // Opens the panel with its badge letters shown.
        virtual void presentShowingBadges(std::optional<std::uint32_t> /*displayID*/) {}
        // Redraws the visible panel, which shows its badges while the context is the Launcher's.
        virtual void refreshVisibleContent() {}
        // Its badge keys: the entry of a typed label, and the selected entry.
        virtual bool activateBadge(const std::string& /*label*/) { return false; }
        virtual void activateSelectedEntry() {}
        struct KeyboardState {
            bool isVisible = false;
            bool isBadgeModeActive = false;
        };
        // Main thread.
        virtual KeyboardState keyboardState() { return {}; }
        // Checks on the Dock-icon resolver's queue whether the press of a pass-through close lies
        // on the program's Dock tile and hands the answer to the Dock launcher.
        virtual void
        validateDockIconHit(const DockLauncherPassThroughCloseValidationRequest& /*request*/) {}
    };

    // The Dock launcher's click-interception registry (any thread, under its own lock).
    class DockRegistry {
    public:
        virtual ~DockRegistry() = default;
        virtual void updateFrontmostProcessIdentifier(std::optional<std::int32_t> /*process*/) {}
        // The settings window's number while it is this program's focused window, else none.
        virtual void updateFocusedSettingsWindowID(std::optional<std::uint32_t> /*windowID*/) {}
        // 0 no refresh started, 1 started, 2 started with a deferred request.
        virtual int invalidateForEventTapInterruption() { return 0; }
        virtual void resetForEventTapLifecycle() {}
        // Removes the tap's own hold on automatic scroll entry; true when that changed whether
        // anything holds it.
        virtual bool removeInterceptedMouseCycleOwner() { return false; }
        // A motion token when the pointer moved over the program's Dock tile and a refresh may
        // start.
        virtual std::optional<std::uint64_t> hitTestDock(double /*x*/, double /*y*/) {
            return std::nullopt;
        }
        // Whether anything holds automatic scroll entry back (any thread).
        virtual bool hasAutomaticScrollBoundaryOwners() { return false; }
        // Adds the tap's hold; true when that made the holders non-empty.
        virtual bool addInterceptedMouseCycleOwner() { return false; }

        // Each of these runs under the registry's lock.
        // A press ends a pending Dock geometry cycle as a release does; true when that
        // invalidated the snapshot.
        virtual bool endDockGeometryCycleForPress() { return false; }
        // Starts every press afresh and classifies it.
        virtual DockLauncherMouseDownClaim claimMouseDown(const DockMouseEvent& /*press*/) {
            return {};
        }
        // True (and cleared) when a snapshot refresh waited for an owned cycle that is over.
        virtual bool takeDeferredSnapshotRefresh() { return false; }
        virtual bool markMotionRefreshNeeded(std::optional<std::int32_t> /*process*/) {
            return false;
        }
        virtual bool
        validatePassThroughVisibleClose(const DockLauncherPassThroughCloseValidationRequest&) {
            return false;
        }
        // True when a drag or release of a pending geometry cycle started a refresh.
        virtual bool requestMotionRefresh(bool /*isRelease*/, std::uint64_t /*now*/) {
            return false;
        }
        // Moves the owned cycle on with `advanceOwnedDockCycle` against the registry's origins;
        // a release ends it.
        virtual DockOwnedCycleStep advanceOwnedCycle(const DockMouseEvent& /*event*/) { return {}; }
        // Moves the pass-through cycle on (a drag or release that leaves the press no longer
        // qualifies) and resolves it; a proof clears it.
        virtual DockPassThroughStep advancePassThroughCycle(const DockMouseEvent& /*event*/) {
            return {};
        }
    };

    // The Dock launcher's main-thread click interceptor.
    class DockInterceptor {
    public:
        virtual ~DockInterceptor() = default;
        virtual bool isStarted() { return false; }
        virtual void refreshResolution() {}
        virtual void invalidateDockSnapshot() {}
        virtual void setStructureMutationQuietDeadline(std::uint64_t /*uptimeNanoseconds*/) {}
        virtual void scheduleSettledRefresh(int /*retryBudget*/, double /*delay*/) {}
        virtual void handleDockStructureChange(std::uint64_t /*motionToken*/) {}
        virtual void handleOwnedDockClick(const DockOwnedCycle& /*cycle*/) {}
        virtual void handleResolvedDockEvent(const DockLauncherResolvedDockEvent& /*event*/) {}
    };

    // The scroll mode controller (main thread).
    class ScrollMode {
    public:
        virtual ~ScrollMode() = default;
        virtual void activate(std::int32_t /*processIdentifier*/) {}
        virtual void deactivate() {}
        virtual std::optional<std::int32_t> activeProcessIdentifier() const { return std::nullopt; }
        // Leaves scroll mode for hint mode in that application.
        virtual void handOverToHintMode(std::optional<std::int32_t> /*processIdentifier*/) {}
        virtual void handleKey(std::optional<char32_t> /*character*/, std::uint16_t /*keyCode*/,
                               bool /*isShifted*/, bool /*isRepeat*/) {}
        virtual void forgetPendingDocumentJumpPrefix() {}
        virtual void releaseHeldScrollModeKey(std::uint16_t /*keyCode*/) {}
        virtual void dismissManually(std::uint64_t /*activationGeneration*/) {}
        // Leaves scroll mode when it still runs under that activation generation.
        virtual void deactivateFromIndicator(std::uint64_t /*activationGeneration*/) {}
        // A click on the Dock-mode status item: ends scroll mode and keeps automatic entry from
        // starting it again for that window.
        virtual void dismissFromIndicator() {}

        // Automatic entry (with the focus that invited it) or Control-I (forced, none).
        virtual void activateAutomatically(
            std::int32_t /*processIdentifier*/, bool /*forced*/,
            const std::optional<FocusedKeyboardContextAXCandidate>& /*candidate*/) {}
        virtual void cancelPendingActivation() {}
        virtual bool isActivating() { return false; }
        virtual std::optional<PendingScrollEntryTrigger> pendingEntryTrigger() {
            return std::nullopt;
        }
        // The window the user dismissed scroll mode from by hand, by element and by identity.
        virtual std::optional<platform::AXElement> suppressedAutomaticEntryFocusedWindow() {
            return std::nullopt;
        }
        virtual AutomaticScrollEntryManualDismissalState automaticEntryManualDismissalState() {
            return {};
        }
        virtual void forgetManualDismissal() {}
    };

    // Hint mode and search by label (main thread).
    class HintMode {
    public:
        virtual ~HintMode() = default;
        virtual void deactivate() {}
        virtual void deactivateSearchByLabel(bool /*reactivatingOrigin*/) {}
        // The Workspace's badge task: targets the application and restores its range first.
        virtual HintDisplayRange
        restoreDisplayRange(const platform::RunningApplicationPtr& /*application*/) {
            return HintDisplayRange::standard;
        }
        virtual void activate(const std::vector<char>& /*firstLetters*/) {}
        // Mode 0 default action, 1 Command-click, 2 right click, 3 copy text.
        virtual void handleTypedLetter(char /*letter*/, std::uint8_t /*mode*/) {}
        virtual void stepDisplayRange(int /*delta*/) {}
        // The "." key flipped whether hints stay open: show the range with that state.
        virtual void presentDisplayRangeStatus() {}
        // The "/" key: search the frontmost application's elements by their text.
        virtual void activateSearchByLabel() {}
        // The application search by label started from, while it is active.
        virtual std::optional<std::int32_t> searchByLabelOriginProcessIdentifier() {
            return std::nullopt;
        }
        // The badge trigger went down where a tap would bring labels; the tap is undecided.
        virtual void beginEarlyScan() {}
        // That press ended as no tap.
        virtual void dropEarlyScan() {}
    };

    // The window-command layer: the accessibility work behind scroll mode's window layer, on a
    // queue of its own. Entries are called on the main thread and return at once; completions
    // come on the main queue.
    class WindowLayer {
    public:
        virtual ~WindowLayer() = default;
        // Finishes what an earlier activation left pending for the application, then calls
        // `completion` with whether nothing was left.
        virtual void prepareScrollModeActivation(std::int32_t /*processIdentifier*/,
                                                 std::function<void(bool clean)> completion) {
            platform::MainQueue::async([completion = std::move(completion)] { completion(true); });
        }
        // Prepares the layer generation scroll mode has just opened; a request found stale
        // (closed generation, cancelled token) completes never.
        virtual void enterWindowLayer(std::int32_t /*processIdentifier*/,
                                      std::uint64_t /*layerGeneration*/,
                                      WindowCommandSessionTokenPtr /*token*/,
                                      bool /*disablesEnhancedInterface*/,
                                      std::function<void(bool prepared)> completion) {
            platform::MainQueue::async([completion = std::move(completion)] { completion(true); });
        }
        // Undoes what entering changed, after scroll mode closed the generation; `completion`
        // (may be empty) hears whether the application's state was restored.
        virtual void leaveWindowLayer(std::uint64_t /*layerGeneration*/,
                                      WindowCommandSessionTokenPtr /*token*/,
                                      std::function<void(bool restored)> completion) {
            if (completion) {
                platform::MainQueue::async(
                    [completion = std::move(completion)] { completion(true); });
            }
        }
        virtual void performCommand(WindowCommand /*command*/, std::int32_t /*processIdentifier*/,
                                    std::uint64_t /*scrollGeneration*/,
                                    std::uint64_t /*layerGeneration*/,
                                    WindowCommandSessionTokenPtr /*token*/) {}
    };

    // What the keyboard command guide labels, in screen coordinates.
    struct CommandGuideRequest {
        // The current scroll target; none without a valid one.
        std::optional<platform::ScreenRect> targetFrame;
        ScrollModeCommandLayer layer = ScrollModeCommandLayer::scroll;
        bool isDockLauncherMode = false;
        // The usable frame of the window's display.
        platform::ScreenRect placementArea;
        platform::ScreenRect windowFrame;
    };

    // The "?" guide: key labels over every display (main thread). Showing while visible
    // redraws it in place.
    class CommandGuide {
    public:
        virtual ~CommandGuide() = default;
        virtual void show(const CommandGuideRequest& /*request*/) { visible_ = true; }
        virtual void hide() { visible_ = false; }
        virtual bool isVisible() const { return visible_; }

    private:
        bool visible_ = false;
    };

    // The border that flashes over a newly chosen scroll target (screen coordinates).
    class TargetHighlight {
    public:
        virtual ~TargetHighlight() = default;
        virtual void show(const platform::ScreenRect& /*frame*/) {}
        virtual void hide() {}
    };

    // The marker that shows where the selected search result is (none hides it).
    class ElementSearchPositionIndicator {
    public:
        virtual ~ElementSearchPositionIndicator() = default;
        virtual void show(std::optional<platform::ScreenRect> /*targetFrame*/) {}
        // Hides the marker and orders its panel out.
        virtual void hide() {}
    };

    // The hint labels on screen. Frames are global with y growing up.
    class HintOverlay {
    public:
        virtual ~HintOverlay() = default;
        // Lays out one label per element (the lists are cut to the shortest) and returns each
        // label's final frame in order. Each role picks its label's colour and glyph.
        virtual std::vector<platform::ScreenRect>
        show(const std::vector<platform::ScreenRect>& /*frames*/,
             const std::vector<std::string>& /*labels*/, const std::vector<std::string>& /*roles*/,
             const std::vector<bool>& /*isMenuBarExtra*/,
             std::optional<platform::ScreenRect> /*clipFrame*/,
             std::optional<HintDisplayRange> /*displayRange*/) {
            return {};
        }
        virtual void updateVisibleLabels(int /*typedPrefixLength*/,
                                         const std::set<std::size_t>& /*visibleIndices*/) {}
        virtual void hide() {}
        // Shows the range pill on every display, or hides it.
        virtual void updateDisplayRangeStatus(std::optional<HintDisplayRange> /*range*/) {}
        // Makes the windows and views the first labels need ahead of them.
        virtual void prepare() {}
    };

    // Shows the facts of the element under a resting pointer while labels are up.
    class AccessibilityInspector {
    public:
        virtual ~AccessibilityInspector() = default;
        // Label frames (global, y up) paired with their elements.
        virtual void
        start(const std::vector<std::pair<platform::ScreenRect, platform::AXElement>>& /*t*/) {}
        virtual void stop() {}
    };

    // The badge layers as a whole (the bars' badges, the Launcher's, hint mode).
    class BadgeLayers {
    public:
        virtual ~BadgeLayers() = default;
        virtual void leaveBadgeLayers(bool /*reactivatingOrigin*/) {}
    };

    // The scroll-mode indicator beside the pointer (main thread; `hide` from any thread).
    class ScrollModeCursorIndicator {
    public:
        virtual ~ScrollModeCursorIndicator() = default;
        virtual void setPresentation(ScrollModeIndicatorPresentation /*presentation*/) {}
        virtual void show(platform::ScreenPoint /*pointer*/) {}
        virtual void hide(platform::ScreenPoint /*pointer*/) {}
        virtual void redraw() {}
    };

    // The menu-bar indicator of Dock Launcher Only mode (main thread).
    class DockModeScrollIndicatorPresenter {
    public:
        virtual ~DockModeScrollIndicatorPresenter() = default;
        virtual void setPresentation(DockModeScrollIndicatorResolution resolution) {
            resolution_ = resolution;
        }
        virtual void updateStatusItem(ScrollModeIndicatorPresentation /*presentation*/) {}
        DockModeScrollIndicatorResolution resolution() const { return resolution_; }

    private:
        DockModeScrollIndicatorResolution resolution_;
    };

    // The panel that shows element search where no bar is (main thread).
    class ElementSearchPanelController {
    public:
        virtual ~ElementSearchPanelController() = default;
        virtual bool isPresented() const { return false; }
        // On the display of that identifier, else the main one.
        virtual void present(std::vector<ElementSearchItem> /*items*/,
                             std::optional<std::uint32_t> /*displayID*/,
                             ElementSearchCancelHandler /*onCancel*/,
                             ElementSearchSelectionHandler /*onSelectionChange*/) {}
        virtual void dismiss(bool /*cancelled*/) {}
    };

    class Beep {
    public:
        virtual ~Beep() = default;
        virtual void beep() {}
    };

    std::shared_ptr<FocusTracker> focusTracker = std::make_shared<FocusTracker>();
    std::shared_ptr<Workspace> workspace = std::make_shared<Workspace>();
    std::shared_ptr<LauncherPanel> launcherPanel = std::make_shared<LauncherPanel>();
    std::shared_ptr<DockRegistry> dockRegistry = std::make_shared<DockRegistry>();
    std::shared_ptr<DockInterceptor> dockInterceptor = std::make_shared<DockInterceptor>();
    std::shared_ptr<ScrollMode> scrollMode = std::make_shared<ScrollMode>();
    std::shared_ptr<HintMode> hintMode = std::make_shared<HintMode>();
    std::shared_ptr<HintOverlay> hintOverlay = std::make_shared<HintOverlay>();
    std::shared_ptr<AccessibilityInspector> inspector = std::make_shared<AccessibilityInspector>();
    std::shared_ptr<ElementSearchPositionIndicator> elementSearchPositionIndicator =
        std::make_shared<ElementSearchPositionIndicator>();
    std::shared_ptr<BadgeLayers> badgeLayers = std::make_shared<BadgeLayers>();
    std::shared_ptr<WindowLayer> windowLayer = std::make_shared<WindowLayer>();
    std::shared_ptr<CommandGuide> commandGuide = std::make_shared<CommandGuide>();
    std::shared_ptr<TargetHighlight> targetHighlight = std::make_shared<TargetHighlight>();
    std::shared_ptr<Beep> beep = std::make_shared<Beep>();
    std::shared_ptr<DockModeScrollIndicatorPresenter> dockModeScrollIndicatorPresenter =
        std::make_shared<DockModeScrollIndicatorPresenter>();
    // Made on first need by the workspace, which keeps what they make.
    std::function<std::shared_ptr<ScrollModeCursorIndicator>()> makeScrollModeCursorIndicator = [] {
        return std::make_shared<ScrollModeCursorIndicator>();
    };
    std::function<std::shared_ptr<ElementSearchPanelController>()>
        makeElementSearchPanelController =
            [] { return std::make_shared<ElementSearchPanelController>(); };

    // The installed services: the focus tracker, and the rest inactive until the program
    // installs its own.
    static KeyboardLayerServices& current() { return serviceSlot().get(); }
    static platform::ServiceSlot<KeyboardLayerServices>& serviceSlot();
};

} // namespace tarvello
