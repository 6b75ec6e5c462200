#pragma once

#include "foundation/ScrollModeIndicatorPresentation.h"
#include "foundation/TarvelloRunMode.h"
#include "keyboard/ElementSearchItem.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/ScrollModeCommandLayer.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceSlot.h"
#include "platform/core/WorkItem.h"
#include "platform/desktop/AXObserver.h"
#include "platform/desktop/EventMonitors.h"
#include "platform/desktop/Geometry.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/desktop/ModifierFlags.h"
#include "platform/desktop/RunningApplication.h"
#include "workspace/DemoBarItems.h"
#include "workspace/Screens.h"
#include "workspace/Tarvello.h"
#include "workspace/WorkspaceNeighbours.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvello {

// The display topology at one moment, by display identifier.
struct ScreenTopologyFingerprint {
    struct Display {
        std::uint32_t displayID = 0;
        platform::ScreenRect frame;
        platform::ScreenRect visibleFrame;
        bool operator==(const Display&) const = default;
    };
    std::vector<Display> displays;
    bool operator==(const ScreenTopologyFingerprint&) const = default;

    std::set<std::uint32_t> displayIDs() const;
};

// Counts consecutive equal samples of the topology.
template <class Sample>
struct DisplayTopologyStabilizationPolicy {
    std::optional<Sample> previousSample;
    int consecutiveSampleCount = 0;

    void reset() {
        previousSample.reset();
        consecutiveSampleCount = 0;
    }
    void record(const Sample& sample) {
        if (previousSample == sample) {
            consecutiveSampleCount += 1;
        } else {
            previousSample = sample;
            consecutiveSampleCount = 1;
        }
    }
};

// The coordinator between the displays, the models and the bars: one Screen per display, one
// bar per display in Bar mode, rebuilt at every model change, held back while displays, sleep
// and wake settle. Main thread only, except `readRunModeMirror`.
class Workspace final : public std::enable_shared_from_this<Workspace> {
public:
    static constexpr double topologyCheckInterval = 0.2;
    static constexpr double standaloneSettlingDeadline = 2;
    static constexpr double lifecycleSettlingDeadline = 8;
    static constexpr double lateDisplaySleepBaselineExpiry = 10;
    static constexpr double windowOrderRecoveryFallback = 10;
    // A sleep that no wake follows still ends settling after this much uptime.
    static constexpr double sleepWithoutWakeBackstop = 60;
    // Pointer movement is handled at most this often, with the newest location.
    static constexpr double edgeRevealCoalescing = 0.35;
    // The pointer reveals within this many points of the display's bottom edge...
    static constexpr double edgeRevealHeight = 2;
    // ...and the bar stays until the pointer rises more than this above it.
    static constexpr double edgeRevealDismissHeight = 54;

    Workspace(std::shared_ptr<BarFactory> bars, std::shared_ptr<WorkspaceNeighbours> neighbours,
              std::shared_ptr<DemoBarIconSource> demoIcons = nullptr);
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    Screens screens;
    TarvelloRunMode runMode = TarvelloRunMode::bar;
    std::vector<platform::ObserverToken> observers;

    // Settling.
    platform::WorkItemPtr wakeScreenSynchronizationWorkItem;
    std::optional<double> wakeScreenSynchronizationDeadline; // uptime seconds
    DisplayTopologyStabilizationPolicy<ScreenTopologyFingerprint> wakeScreenStabilizationPolicy;
    std::set<std::uint32_t> lastCommittedDisplayIDs;
    std::optional<std::set<std::uint32_t>> displayRecoveryBaselineDisplayIDs;
    std::optional<std::set<std::uint32_t>> lateDisplaySleepBaselineCandidate;
    platform::WorkItemPtr lateDisplaySleepBaselineExpiryWorkItem;
    platform::WorkItemPtr sleepBackstopWorkItem;
    std::optional<std::set<std::uint32_t>> expectedWakeDisplayIDs;
    bool isDisplayLifecycleRecovery = false;
    bool isStandaloneDisplayTopologyChange = false;
    bool hasObservedScreensSleep = false;
    bool hasObservedScreensWake = false;
    bool hasObservedSessionActivation = false;
    platform::WorkItemPtr windowOrderRecoveryFallbackReleaseWorkItem;
    // The next step of a settled topology's commit.
    platform::WorkItemPtr displayTopologyCommitWorkItem;
    bool isInterfaceAppearanceRefreshDeferred = false;

    // State of the keyboard layers and of hidden bars, as the bars show it.
    bool areBadgesVisible = false;
    // The application frontmost when badge mode began; none when it was this program.
    std::weak_ptr<platform::RunningApplication> badgeOriginApplication;
    bool areLauncherBadgesVisible = false;
    bool isElementSearchRoutingActive = false;
    std::shared_ptr<KeyboardLayerServices::ElementSearchPanelController>
        elementSearchPanelController;
    ScrollModeIndicatorPresentation scrollModeIndicatorPresentation =
        ScrollModeIndicatorPresentation::inactive;
    // Made on first need and kept.
    std::shared_ptr<KeyboardLayerServices::ScrollModeCursorIndicator> scrollModeCursorIndicator;
    bool isScrollModeActionsVisible = false;
    ScrollModeCommandLayer scrollModeActionsCommandLayer = ScrollModeCommandLayer::scroll;
    std::optional<std::uint32_t> keyboardSelectionDisplayID;
    std::set<std::uint32_t> hiddenTarvelloDisplayIDs;
    std::set<std::uint32_t> edgeRevealedTarvelloDisplayIDs;
    std::set<std::uint32_t> contextMenuPresentedTarvelloDisplayIDs;
    platform::EventMonitorHandle localEdgeRevealMouseMonitor;
    platform::EventMonitorHandle globalEdgeRevealMouseMonitor;
    std::optional<platform::ScreenPoint> latestEdgeRevealMouseLocation;
    bool isEdgeRevealUpdateScheduled = false;

    // The shell's calls.
    void start(TarvelloRunMode mode);
    void setRunMode(TarvelloRunMode mode);
    void stop();
    void setAccessibilityPermission(bool granted);
    bool isDisplayTopologySettling() const;

    // Bars.
    bool ensureBarForScreen(Screen& screen);
    void refreshBarVisibility();
    void hideBar(std::uint32_t displayID);
    void showBar(std::uint32_t displayID);
    bool isBarHidden(std::uint32_t displayID) const;
    bool shouldHideBar(std::uint32_t displayID) const;
    bool isBarPinnedVisible(std::uint32_t displayID) const;
    void contextMenuWillOpen(std::uint32_t displayID);
    void contextMenuDidClose(std::uint32_t displayID);
    // Un-hides every hidden bar; true when a display with a bar was un-hidden.
    bool revealHiddenBars();

    // Edge reveal: a hidden or full-screen bar shows while the pointer rests on the bottom
    // edge of its display. Locations are in screen coordinates, from any thread.
    void installEdgeRevealMouseMonitors();
    void removeEdgeRevealMouseMonitors();
    void scheduleEdgeRevealUpdate(platform::ScreenPoint location);
    void updateEdgeReveal(platform::ScreenPoint location);
    void dismissAllEdgeReveals();
    void requestSpaceSnapshotsForAllScreens();
    void synchronizeScreens(bool forceRebuild);
    TarvelloDisplayMode barDisplayMode(const Screen& screen) const;
    void rebuildBarItems();
    // The window table read for a screen's bar a part per turn, its lists made in the turn after
    // the last part, their items made in the next ones, a part each, and handed to it in the
    // last.
    static constexpr std::size_t windowsReadPerTurn = 100;
    static constexpr std::size_t windowItemsMadePerTurn = 4000;
    bool isBarItemsRebuildRunning_ = false;
    bool isBarItemsRebuildRequested_ = false;
    struct PendingBarItems {
        std::weak_ptr<Screen> screen;
        const Tarvello* bar;
        std::uint64_t generation;
        std::shared_ptr<BarItemsScan> scan;
        BarItems items;
    };
    ScreenPtr screenAwaiting(const PendingBarItems& entry) const;
    void scanPendingBarItems(std::vector<PendingBarItems> pending);
    void preparePendingBarItems(std::vector<PendingBarItems> pending);
    void applyPendingBarItems(std::vector<PendingBarItems>& pending);
    void refreshShortcutBadgesIfVisible();
    void refreshInterfaceAppearance();

    // Badge mode: one-key badges on every bar's items, labels handed out in ascending display
    // identifier; the letters left over go to hint mode.
    bool showBadges(platform::RunningApplicationPtr origin = nullptr);
    void hideBadges(bool reactivateOrigin);
    std::vector<char> refreshShortcutBadges();
    bool openContextMenuForBadgeLabel(const std::string& text);
    void activateBadgeSelection();
    bool moveBadgeSelection(int direction);
    bool toggleOtherSpacesFromBadges();
    bool activateBadgeLabel(const std::string& key);
    // The bar menu of the bar holding the keyboard selection (else the first bar), and badge
    // mode ends; false when badges were not shown or no menu came up.
    bool popUpBarMenuFromBadges();

    // Element search on the bar under the pointer, or on its panel without bars.
    void beginElementSearchRouting(std::vector<ElementSearchItem> items,
                                   ElementSearchCancelHandler onCancel,
                                   ElementSearchSelectionHandler onSelectionChange);
    void endElementSearchRouting();

    // The bars' scroll legends: hint mode's display range, the keys of a scroll-mode layer
    // (nothing in Dock Launcher Only mode, which has no bars), or nothing.
    void presentHintDisplayRange(HintDisplayRange range);
    void presentScrollLegendActions(ScrollModeCommandLayer layer);
    void hideScrollLegends();

    // What every scroll-mode indicator shows, as scroll mode publishes it.
    void publishScrollModeIndicatorPresentation(ScrollModeIndicatorPresentation presentation);
    // The scroll-mode indicators in the menu bar and beside the pointer.
    void updateDockModeScrollIndicator();
    void refreshScrollModeCursorIndicator();
    void showScrollModeCursorIndicator();

    // Keyboard navigation across the bars.
    ScreenPtr badgeNavigationScreen() const;
    ScreenPtr keyboardSelectionScreen() const;
    ScreenPtr nextScreenWithSelectableItems(const Screen& from, int direction) const;
    bool moveKeyboardSelection(int direction);
    bool moveSelectedWindowItem(int offset);
    bool activateKeyboardSelection();
    // Ends item navigation: no display holds it and no bar a selection.
    void clearKeyboardSelection();
    // The bar menu's key equivalents for a panel without a menu of its own; Command-Q only
    // where quitting is allowed.
    bool performBarMenuKeyEquivalent(std::optional<std::uint32_t> displayID,
                                     platform::VirtualKeyCode keyCode,
                                     platform::ModifierFlags flags, bool allowQuit);

    // Mission Control, told by the Dock's Accessibility notifications; its end re-reads Spaces.
    void startMissionControlObservation();
    void stopMissionControlObservation();
    void handleMissionControlNotification(const std::string& name);
    platform::AXObserverPtr missionControlObserver;
    std::optional<platform::AXElement> missionControlObserverElement;
    bool isMissionControlObserverRunLoopSourceInstalled = false;

    // Settling and recovery.
    ScreenTopologyFingerprint currentScreenTopologyFingerprint() const;
    void handleScreenParametersChange();
    void handleActiveSpaceChange();
    void handleSleepWakeNotification(const std::string& name);
    void engageWindowOrderRecoveryBarrier();
    void releaseWindowOrderRecoveryBarrier(const std::string& reason, bool afterFallback);

    static Workspace& shared();
    static platform::ServiceSlot<Workspace>& serviceSlot();

private:
    void attach(Screen& screen, const platform::DisplayDescription& display, bool forceRebuild);
    void detach(Screen& screen);
    void closeBar(Screen& screen);
    void order(Tarvello& bar, std::uint32_t displayID);
    void applyDemoItems(Tarvello& bar, std::uint32_t displayID, bool isBuiltIn);
    void clearEveryItemSelection();
    // The bar item navigation acts on, brought to the front; without a screen navigation ends.
    std::shared_ptr<Tarvello> navigationBar(const ScreenPtr& screen);
    std::shared_ptr<Tarvello> badgeNavigationBar() const;
    void handleEdgeRevealPointer(platform::ScreenPoint location);
    void presentElementSearchPanel(std::vector<ElementSearchItem> items,
                                   ElementSearchCancelHandler onCancel,
                                   ElementSearchSelectionHandler onSelectionChange);
    void dismissElementSearchPanel();
    bool isElementSearchActive() const;
    void applyBarVisibility(std::uint32_t displayID);
    void edgeRevealBar(const Screen& screen);
    void selectionMoved(const Screen& screen);
    void startObserving();
    void stopObserving();
    void handleModelDidChange();
    void setRunModeMirror();

    void beginStandaloneDisplayTopologyChange();
    void beginSleepDisplayRecovery(bool isScreensSleep);
    void beginWakeDisplayRecovery(bool isScreensWake, bool isSessionActivation);
    void scheduleWakeScreenSynchronization();
    void performWakeScreenSynchronization(double deadline,
                                          const ScreenTopologyFingerprint& previous);
    void commitSettledDisplayTopology();
    void scheduleDisplayTopologyCommitStep(void (Workspace::*step)());
    void synchronizeScreensAfterDisplayChange();
    void requestSnapshotsAfterDisplayChange();
    void finishDisplayLifecycleRecovery();
    void rememberLateDisplaySleepBaseline(const std::set<std::uint32_t>& baseline,
                                          const std::set<std::uint32_t>& current);
    void clearLateDisplaySleepBaselineCandidate();
    std::optional<std::set<std::uint32_t>> takeLateDisplaySleepBaselineCandidate();
    void refreshModelsAfterDisplayChange();
    void scheduleSleepBackstop();
    void cancelSleepBackstop();

    void scheduleWindowOrderRecoveryFallbackRelease();
    void cancelPendingScreenSpaceRefreshes();
    void refreshWindowModelsAfterRecovery();

    std::shared_ptr<BarFactory> bars_;
    std::shared_ptr<WorkspaceNeighbours> neighbours_;
    std::shared_ptr<DemoBarIconSource> demoIcons_;
};

} // namespace tarvello
