#pragma once

#include "launcher/panel/LauncherContentHost.h"
#include "launcher/panel/LauncherPanelContentModel.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/TextEditingCommand.h"

#include <memory>
#include <optional>
#include <string>

namespace tarvello {

// What the Launcher's content view does with keys, the search row, tabs, the Quick Look
// overlay and the paging gestures, over the content model and the view's widgets. Main thread.
class LauncherContentInteraction final {
public:
    LauncherContentInteraction(LauncherPanelContentModel& model, LauncherContentHost& host);
    LauncherContentInteraction(const LauncherContentInteraction&) = delete;
    LauncherContentInteraction& operator=(const LauncherContentInteraction&) = delete;

    LauncherPanelContentModel& model() { return model_; }
    LauncherContentHost& host() { return host_; }

    // An item command on the selected entry; false lets the focused text copy its selection.
    bool performItemCommand(LauncherItemCommand command);

    // The presentation's resets around the model's: no preview, no swipe, the lock open.
    void prepareForPresentation();
    void resetAfterDismissal();

    // Keys of the content view and its search field.
    bool handleKeyDown(const LauncherKeyEvent& event);
    // True when the command was handled here and the editor must not perform it.
    bool handleTextFieldCommand(platform::TextEditingCommand command);
    void escapeCascade();
    // The content view's own mouse-down on its background.
    void handleMouseDown();

    // The lock.
    void toggleLock();
    void updateLockToggleAppearance();

    // Tabs and search.
    bool selectTab(LauncherContentTab tab);
    void handleTabControlChange(int segment);
    void updateSearchChrome();
    void handleSearchToggle();
    // True when the search field took the keyboard.
    bool openSearch();
    void beginSearchWithKeyEvent(const LauncherKeyEvent& event);
    void closeSearch();
    bool focusSearchField();
    void restoreFirstResponder();
    void publishLauncherKeyboardContext();
    void searchTextDidChange(const std::string& text);
    void searchDidBeginEditing();
    void searchDidEndEditing();
    void saveSearchInputSource();
    void applySearchInputSource();
    // Saves the source whenever the user switches it while typing in the field.
    void installSearchInputSourceObserver();
    // Leaves badge mode and the keyboard's Launcher badge context.
    void leaveBadgeMode();

    // The empty state, after entries were applied.
    void updateEmptyState();
    LauncherEmptyAccessAction emptyAccessAction() const;

    // Quick Look.
    bool isShowingQuickLookPreview() const { return quickLookPreviewItem_.has_value(); }
    const std::optional<LauncherRecentItem>& quickLookPreviewItem() const {
        return quickLookPreviewItem_;
    }
    void showQuickLookPreview(const LauncherRecentItem& item);
    bool toggleQuickLookPreview();
    bool handleQuickLookKeyDown(const LauncherKeyEvent& event);
    // The key monitor's handler: true consumes the event.
    bool handleQuickLookKeyEvent(const LauncherKeyEvent& event, bool isInContentWindow);
    void closeQuickLookPreview();
    void resetQuickLookPreview();
    bool stepQuickLookPreview(int step);
    void refreshQuickLookPreviewItem();
    bool routeQuickLookScrollWheel(const LauncherScrollEvent& event);
    bool quickLookPreviewPrefersTextScrolling() const;

    // Paging by wheel and swipe.
    void handleScrollWheel(const LauncherScrollEvent& event);
    bool isSwipeInProgress() const;
    void finishSwipeImmediately();
    // Back to rest after a dismissal; a running settle's completion is voided.
    void resetSwipeAfterDismissal();
    int displayedPage() const;

    // Swipe state, for the render grids and tests.
    double verticalPagingAccumulator() const { return verticalPagingAccumulator_; }
    bool isPreciseSwipeTrackingActive() const { return isPreciseSwipeTrackingActive_; }
    int activeSwipeTrackingID() const { return activeSwipeTrackingID_; }
    double swipeTrackingTranslationX() const { return swipeTrackingTranslationX_; }
    double swipeTrackingVelocityX() const { return swipeTrackingVelocityX_; }
    std::optional<int> swipeTrackingTargetPage() const { return swipeTrackingTargetPage_; }
    std::optional<int> swipeCurrentRenderPage() const { return swipeCurrentRenderPage_; }
    std::optional<int> swipeTargetRenderPage() const { return swipeTargetRenderPage_; }

private:
    bool handleControlLetter(const LauncherKeyEvent& event);
    bool handleKeyCode(const LauncherKeyEvent& event);
    bool showAdjacentPage(int step);
    LauncherSearchChrome searchChrome() const;
    void scheduleNextTurnFocusFollowUp();

    void tearDownQuickLook();
    void reselectQuickLookItemInGrid(const LauncherRecentItem& item);
    bool stepQuickLookPreviewInFiles(int step);
    bool stepQuickLookPreviewInSidebar(int step);
    std::optional<LauncherRecentItem> selectedSidebarRecentItem() const;

    void pageByWheel(const LauncherScrollEvent& event);
    void beginPreciseSwipeTracking();
    void trackPreciseSwipe(const LauncherScrollEvent& event);
    void updateSwipeTargetPage(std::optional<int> page);
    void layoutSwipeRenderViews();
    void settleSwipe(std::optional<int> completionPage);
    void finishSwipeSettle(int trackingID, bool committed);
    void cancelSwipeTracking();
    void clearSwipeTracking();
    void returnSwipeToRest();

    LauncherPanelContentModel& model_;
    LauncherContentHost& host_;
    // Deferred work holds this weakly, so none reaches a destroyed interaction.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    platform::ObserverToken searchInputSourceObserver_;

    std::optional<LauncherRecentItem> quickLookPreviewItem_;
    bool isQuickLookOverlayVisible_ = false;
    bool hasPreviewView_ = false;
    bool isQuickLookKeyMonitorInstalled_ = false;

    double verticalPagingAccumulator_ = 0;
    bool isPreciseSwipeTrackingActive_ = false;
    int activeSwipeTrackingID_ = 0;
    std::optional<int> swipeTrackingOriginPage_;
    std::optional<int> swipeTrackingTargetPage_;
    double swipeTrackingTranslationX_ = 0;
    std::optional<int> swipeTrackingCompletionPage_;
    std::optional<double> swipeTrackingLastTimestamp_;
    double swipeTrackingVelocityX_ = 0;
    std::optional<int> swipeCurrentRenderPage_;
    std::optional<int> swipeTargetRenderPage_;
};

} // namespace tarvello
