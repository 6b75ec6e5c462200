#pragma once

#include "launcher/catalog/LauncherRecentItem.h"
#include "launcher/commands/LauncherContentTab.h"
#include "launcher/panel/LauncherEmptyState.h"
#include "launcher/panel/LauncherKeyEvent.h"
#include "launcher/panel/LauncherLockToggle.h"
#include "launcher/panel/LauncherScrollEvent.h"
#include "launcher/panel/LauncherSwipeMath.h"
#include "platform/desktop/PreviewContentType.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {
class InputSources;
}

namespace tarvello {

// The search row's look: the row or the tab control, and the toggle's emphasis.
struct LauncherSearchChrome {
    std::string placeholder;
    bool isSearchRowShown = false;
    double containerHeight = 0;
    // Shown: the shared label colour at full alpha; hidden: the secondary label colour, dimmed.
    bool toggleUsesLabelColor = false;
    double toggleAlpha = 0.82;
    bool operator==(const LauncherSearchChrome&) const = default;
};

// What a preview's content type says about scrolling it as text.
using LauncherPreviewContentType = platform::PreviewContentType;

// The widgets behind the Launcher content's behaviour: the window's focus, the search row, the
// sidebar, the Quick Look overlay and the grids. The content view implements it; tests record.
class LauncherContentHost {
public:
    virtual ~LauncherContentHost() = default;

    // Window and keyboard focus.
    virtual bool hasWindow() const = 0;
    virtual bool isWindowVisible() const = 0;
    virtual bool isKeyWindow() const = 0;
    // False when the window refuses or there is none.
    virtual bool makeSearchFieldFirstResponder() = 0;
    virtual void makeContentViewFirstResponder() = 0;
    virtual void makePreviewViewFirstResponder() = 0;
    // The field itself or its editor holds the keyboard.
    virtual bool isSearchFieldFocused() const = 0;
    virtual void deliverKeyToSearchField(const LauncherKeyEvent& event) = 0;
    // The search field's input context; none when it has none.
    virtual platform::InputSources* searchInputContext() = 0;
    virtual void beep() = 0;
    // Dismisses the panel as its cancel operation does.
    virtual void dismissForCancel() = 0;

    // Chrome.
    virtual void setSearchFieldText(const std::string& text) = 0;
    virtual void applySearchChrome(const LauncherSearchChrome& chrome) = 0;
    virtual void setSelectedTabSegment(LauncherContentTab tab) = 0;
    virtual void updateLockToggleAppearance(const LauncherLockToggleAppearance& appearance) = 0;
    virtual void applyEmptyState(const LauncherEmptyState& state) = 0;

    // The command sidebar.
    virtual void updateSidebarFocusAppearance() {}
    virtual bool handleSidebarKeyDown(const LauncherKeyEvent&) { return false; }
    virtual void focusSidebar() {}
    virtual void selectSidebarBoundaryRow(bool /*first*/) {}
    virtual void stepSidebarSelection(int /*step*/) {}
    virtual bool navigateSidebarBack() { return false; }
    virtual void reloadSidebar() {}
    // One element per row: the file of an application's recent-file row, none for other rows.
    virtual std::vector<std::optional<LauncherRecentItem>> sidebarRecentItemRows() const {
        return {};
    }
    virtual std::optional<int> selectedSidebarRow() const { return std::nullopt; }
    // Selects the row alone and scrolls it into view.
    virtual void selectSidebarRow(int /*row*/) {}
    virtual bool isPointInCommandSidebar(LauncherViewPoint) const { return false; }
    // The table's side of a sidebar reload: its rows anew (hover reset and recomputed), no
    // selection, a row shown, its size, the hover from the pointer, the badge letters.
    virtual void reloadCommandTable() {}
    virtual void deselectAllSidebarRows() {}
    virtual void scrollSidebarRowToVisible(int /*row*/) {}
    virtual void sizeCommandTable() {}
    virtual void refreshSidebarHover() {}
    virtual void assignBadgeLetters() {}
    virtual void cancelSidebarHoverToolTip() {}
    // The rows inside the table's visible part, in order.
    virtual std::vector<int> visibleSidebarRowIndexes() const { return {}; }
    virtual int commandTableRowCount() const { return 0; }
    virtual void scrollCommandSidebar(const LauncherScrollEvent&) {}

    // The grid after its selection and page were set from outside the model: page dots, path
    // bar, live grid, selection marks, letters, sidebar focus.
    virtual void refreshGridAfterReselection() = 0;
    virtual void passScrollEventOn(const LauncherScrollEvent&) {}

    // The Quick Look overlay. `makePreviewView` replaces the preview view; false when none could
    // be made.
    virtual bool makePreviewView(const LauncherRecentItem& item) = 0;
    virtual void closePreviewView() = 0;
    virtual void setQuickLookOverlay(bool visible, const std::string& title) = 0;
    virtual void setQuickLookKeyMonitorInstalled(bool installed) = 0;
    virtual LauncherPreviewContentType previewContentType(const std::string& url) const = 0;
    // Moves the preview's first document by a navigation key; false when it has no document.
    virtual bool scrollPreviewDocument(platform::VirtualKeyCode keyCode) = 0;
    virtual void forwardKeyToPreview(const LauncherKeyEvent& event) = 0;
    // Hands a scroll over the preview to the preview's scroll view under the pointer.
    virtual void routeScrollToPreview(const LauncherScrollEvent& event) = 0;

    // The swipe's render grids over the hidden live grid.
    virtual double gridWidth() const = 0;
    virtual void showSwipeRenderViews(int currentPage) = 0;
    virtual void setSwipeTargetRenderPage(std::optional<int> page) = 0;
    virtual void layoutSwipeRenderViews(double currentOffset,
                                        std::optional<double> targetOffset) = 0;
    // Live grid shown, render grids hidden and idle.
    virtual void returnSwipeToRest() = 0;
    virtual bool isSwipeOverlayVisible() const = 0;
    virtual void reloadLiveGrid() = 0;
    virtual void markPageDots(int displayedPage) = 0;
    // Animates the render grids to the settle's ends; `completion` runs once at the end.
    virtual void runSwipeSettle(const LauncherSwipeMath::Settle& settle,
                                std::function<void()> completion) = 0;
};

} // namespace tarvello
