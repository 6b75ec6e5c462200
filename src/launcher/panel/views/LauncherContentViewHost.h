#pragma once

#include "launcher/panel/LauncherContentHost.h"
#include "launcher/panel/LauncherSidebarHoverToolTips.h"
#include "platform/core/Appearance.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/ScrollInputTranslator.h"

#include <QObject>

#include <memory>

class QKeyEvent;
class QWheelEvent;

namespace tarvello {

namespace platform {
class PreviewView;
}

class LauncherPanelContentView;
class LauncherContentInteraction;

LauncherKeyEvent launcherKeyEvent(const platform::KeyInput& input);

// The content view's widgets behind its interaction: focus, the search row, the lock, the empty
// state, the Quick Look preview with its key monitor, the swipe's render grids and the view's
// own keys, wheel and mouse-downs. Main thread.
class LauncherContentViewHost final : public QObject,
                                      public LauncherContentHost,
                                      public LauncherSidebarHoverToolTipHost {
public:
    static constexpr const char* settleAnimationKey = "launcherSwipeSettle";

    explicit LauncherContentViewHost(LauncherPanelContentView& view);
    ~LauncherContentViewHost() override;

    // The Quick Look overlay's colours, and the overlay painted in them for the appearance.
    static const platform::DynamicColor& quickLookOverlayBackgroundColor();
    static const platform::DynamicColor& quickLookHeaderBackgroundColor();
    static const platform::DynamicColor& quickLookHeaderBorderColor();
    void applyQuickLookAppearance();

    void setInteraction(LauncherContentInteraction& interaction) { interaction_ = &interaction; }
    platform::PreviewView* previewView() const { return preview_.get(); }
    platform::ScrollInputTranslator& scrollTranslator() { return scrollTranslator_; }

    bool hasWindow() const override;
    bool isWindowVisible() const override;
    bool isKeyWindow() const override;
    bool makeSearchFieldFirstResponder() override;
    void makeContentViewFirstResponder() override;
    void makePreviewViewFirstResponder() override;
    bool isSearchFieldFocused() const override;
    void deliverKeyToSearchField(const LauncherKeyEvent& event) override;
    platform::InputSources* searchInputContext() override;
    void beep() override;
    void dismissForCancel() override;

    void setSearchFieldText(const std::string& text) override;
    void applySearchChrome(const LauncherSearchChrome& chrome) override;
    void setSelectedTabSegment(LauncherContentTab tab) override;
    void updateLockToggleAppearance(const LauncherLockToggleAppearance& appearance) override;
    void applyEmptyState(const LauncherEmptyState& state) override;
    void updateSidebarFocusAppearance() override;
    bool navigateSidebarBack() override;
    void reloadSidebar() override;
    std::vector<std::optional<LauncherRecentItem>> sidebarRecentItemRows() const override;
    std::optional<int> selectedSidebarRow() const override;
    void selectSidebarRow(int row) override;
    bool isPointInCommandSidebar(LauncherViewPoint point) const override;
    int commandTableRowCount() const override;
    void scrollCommandSidebar(const LauncherScrollEvent& event) override;
    void reloadCommandTable() override;
    void deselectAllSidebarRows() override;
    void scrollSidebarRowToVisible(int row) override;
    void sizeCommandTable() override;
    void refreshSidebarHover() override;
    void assignBadgeLetters() override;
    void cancelSidebarHoverToolTip() override;

    // The sidebar's hover tips.
    int hoveredSidebarRowIndex() const override;
    std::optional<bool> isSidebarRowTitleTruncated(int row,
                                                   const std::string& title) const override;
    void showSidebarToolTip(const std::string& text, int row) override;
    void hideSidebarToolTip() override;
    std::vector<int> visibleSidebarRowIndexes() const override;
    bool handleSidebarKeyDown(const LauncherKeyEvent& event) override;
    void focusSidebar() override;
    void selectSidebarBoundaryRow(bool first) override;
    void stepSidebarSelection(int step) override;
    void refreshGridAfterReselection() override;
    void passScrollEventOn(const LauncherScrollEvent& event) override;

    bool makePreviewView(const LauncherRecentItem& item) override;
    void closePreviewView() override;
    void setQuickLookOverlay(bool visible, const std::string& title) override;
    void setQuickLookKeyMonitorInstalled(bool installed) override;
    LauncherPreviewContentType previewContentType(const std::string& url) const override;
    bool scrollPreviewDocument(platform::VirtualKeyCode keyCode) override;
    void forwardKeyToPreview(const LauncherKeyEvent& event) override;
    void routeScrollToPreview(const LauncherScrollEvent& event) override;

    double gridWidth() const override;
    void showSwipeRenderViews(int currentPage) override;
    void setSwipeTargetRenderPage(std::optional<int> page) override;
    void layoutSwipeRenderViews(double currentOffset, std::optional<double> targetOffset) override;
    void returnSwipeToRest() override;
    bool isSwipeOverlayVisible() const override;
    void reloadLiveGrid() override;
    void markPageDots(int displayedPage) override;
    void runSwipeSettle(const LauncherSwipeMath::Settle& settle,
                        std::function<void()> completion) override;

    // The search field's editing keys; true when the content took the key.
    bool handleSearchFieldKey(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleViewKey(QKeyEvent& event);
    bool handleViewWheel(QWheelEvent& event);
    bool handleMonitoredKey(QObject* watched, QKeyEvent& event);
    void stopSettle();

    LauncherPanelContentView& view_;
    LauncherContentInteraction* interaction_ = nullptr;
    std::unique_ptr<platform::PreviewView> preview_;
    bool isKeyMonitorInstalled_ = false;
    bool isForwardingKey_ = false;
    const QKeyEvent* monitoredKey_ = nullptr;
    const QWheelEvent* currentWheel_ = nullptr;
    bool wheelPassedOn_ = false;
    // What was applied last: a keystroke that changes neither lays nothing out again.
    std::optional<LauncherSearchChrome> appliedChrome_;
    std::optional<LauncherEmptyState> appliedEmptyState_;
    platform::ScrollInputTranslator scrollTranslator_;
};

} // namespace tarvello
