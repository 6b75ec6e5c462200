#pragma once

#include "bar/model/DetailPanelRules.h"
#include "bar/model/WindowItemFocus.h"
#include "performance/sampling/PerformanceDetailTab.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceSlot.h"
#include "platform/desktop/Geometry.h"
#include "platform/ui/KeyInput.h"
#include "stash/StashItem.h"
#include "workspace/WorkspaceNeighbours.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QToolButton;

namespace tarvello {

class BarPanel;
class ClockDetailContent;
class PerformanceDetailContent;
class StashDetailContent;
class TarvelloDetailContent;
class TarvelloDetailPanel;

// The one host of the detail panel: shows the performance, clock or Stash detail of one bar
// above that bar, marks the bar item it belongs to, takes the keyboard and gives it back, keeps
// the panel open while locked, and closes it on Escape, outside clicks and deactivation.
// Main thread, except the keyboard-target flag it publishes to the key event monitor.
class TarvelloDetailPanelController final
    : public std::enable_shared_from_this<TarvelloDetailPanelController> {
public:
    using Content = WorkspaceNeighbours::DetailContent;
    // A pointer event as the dismissal monitors hand it over.
    using MouseHandler =
        std::function<void(std::uint32_t type, bool isInPanel, platform::ScreenPoint point)>;

    struct Services {
        WindowFocusActions windowFocus;
        std::function<void()> beep;
        // Brings this program to the front ignoring other applications.
        std::function<void()> activateApplication;
        // Watches mouse downs and ups (left and right) here and in other applications until
        // the returned token goes; empty: no monitors.
        std::function<std::shared_ptr<void>(MouseHandler)> installMouseMonitors;
        // The shelf the Stash detail shows in demo mode.
        std::function<std::vector<StashItem>()> demoStashItems;
    };

    static constexpr double presentationFocusDelays[] = {0, 0.04, 0.12};
    static constexpr double lockedFocusDelays[] = {0, 0.06, 0.18, 0.36};

    explicit TarvelloDetailPanelController(Services services);
    ~TarvelloDetailPanelController();
    TarvelloDetailPanelController(const TarvelloDetailPanelController&) = delete;
    TarvelloDetailPanelController& operator=(const TarvelloDetailPanelController&) = delete;

    static TarvelloDetailPanelController& shared();
    static platform::ServiceSlot<TarvelloDetailPanelController>& serviceSlot();

    void toggle(Content content, BarPanel& bar);
    void present(Content content, BarPanel& bar, bool pinned);
    void dismiss(bool restoreFocus);
    // Closes the panel when it shows `content` (any content: none) from `bar`.
    void dismissIfShownFrom(const BarPanel& bar, std::optional<Content> content);
    // After an open or a paste from the Stash: closes the Stash detail of `bar` unless locked,
    // leaving the keyboard where the action put it.
    void dismissUnlockedStashShownFrom(const BarPanel& bar);
    // Makes the panel anew (a new appearance) and shows the content again where it showed.
    void rebuildPanel(Content content, std::optional<std::uint32_t> barDisplayID);
    std::optional<std::uint32_t> displayIDPresenting(Content content) const;
    std::shared_ptr<BarPanel> findSourceBar(std::optional<std::uint32_t> displayID) const;
    void presentPerformanceOnLaunch(std::optional<std::uint32_t> displayID, bool pinned,
                                    std::optional<PerformanceDetailTab> tab);
    void openActivityMonitor();

    // Keys, lock, focus.
    bool handleKeyDown(const platform::KeyInput& key);
    void toggleLock();
    static std::unique_ptr<QToolButton> makeLockIndicatorButton();
    void updateLockIndicator();
    void scheduleKeyboardFocusRestore();
    void scheduleLockedFocusRestore();
    void publishKeyboardTargetState();

    // Dismissal.
    void handleMouseEvent(std::uint32_t type, bool isInPanel, platform::ScreenPoint point);
    void handleApplicationResignActive();
    bool isPointOnPanelOrSourceItem(platform::ScreenPoint point) const;
    bool isPointOnPanel(platform::ScreenPoint point) const;
    // Written by the Stash detail as a drag starts or stops hovering its drop target. A drag
    // that ends over the panel also ends a pending outside press: its release may never be
    // seen, and the next release outside would close the panel.
    void setStashDragTargeted(bool targeted);

    bool hasInstantiatedPanel() const { return panel_ != nullptr; }
    bool isPanelVisible() const;
    TarvelloDetailPanel* panel() const { return panel_.get(); }
    std::optional<Content> presentedContent() const { return presentedContent_; }
    std::shared_ptr<BarPanel> sourceBar() const { return sourceBar_.lock(); }
    bool isLocked() const { return isLocked_; }
    bool isPinnedForAutomationPresentation() const { return isPinned_; }
    std::optional<std::uint32_t> originWindowID() const { return originWindowID_; }
    bool hasDismissMonitors() const { return monitors_ != nullptr || resignObserver_ != nullptr; }
    const DetailPanelRules::OutsideClickState& outsideClickState() const { return outsideClicks_; }
    TarvelloDetailContent& content(Content content);
    PerformanceDetailContent& performanceContent() { return *performance_; }
    ClockDetailContent& clockContent() { return *clock_; }
    StashDetailContent& stashContent() { return *stash_; }

private:
    void ensurePanel();
    void makePanel();
    std::optional<platform::ScreenRect> screenFrameForBar(const BarPanel& bar) const;
    void setSourceElementPresented(bool presented, BarPanel& bar, Content content);
    void configureLockIndicator();
    // The lock button of the shown content, when it has one.
    QAbstractButton* presentedLockButton();
    void markKeyboardTarget();
    void attemptFocus(bool locked);
    void installDismissMonitors();
    void removeDismissMonitors();
    void captureOriginWindow();
    void focusOriginWindow(std::uint32_t windowID);
    void refreshBarVisibility();

    Services services_;
    std::unique_ptr<PerformanceDetailContent> performance_;
    std::unique_ptr<ClockDetailContent> clock_;
    std::unique_ptr<StashDetailContent> stash_;
    std::unique_ptr<TarvelloDetailPanel> panel_;
    std::weak_ptr<BarPanel> sourceBar_;
    std::optional<Content> presentedContent_;
    std::shared_ptr<void> monitors_;
    platform::ObserverToken resignObserver_;
    bool isDismissing_ = false;
    DetailPanelRules::OutsideClickState outsideClicks_;
    std::optional<std::uint32_t> originWindowID_;
    std::uint64_t presentedKeyboardFocusRestoreGeneration_ = 0;
    std::uint64_t lockedKeyboardFocusRestoreGeneration_ = 0;
    bool isLocked_ = false;
    bool toldNoSystemMonitor_ = false;
    bool isPinned_ = false;
};

} // namespace tarvello
