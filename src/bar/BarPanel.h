#pragma once

#include "bar/BarServices.h"
#include "bar/TarvelloScrollLegendView.h"
#include "bar/model/BarLayout.h"
#include "bar/model/BarModel.h"
#include "foundation/ScrollModeIndicatorPresentation.h"
#include "platform/core/WorkItem.h"
#include "platform/desktop/WindowServer.h"
#include "workspace/Tarvello.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>

namespace tarvello {

class BarShortcutBadges;
class BezelPanelButton;
class LauncherToggleButton;
class PassivePanelButton;
class PerformanceDisplayView;
class SecondaryActionPanelButton;
class SpaceItemHoverTitleController;
class SpaceStackView;
class StashView;
class TarvelloElementSearchView;
class TarvelloScrollModeIndicatorView;
class TimeDisplayView;
class WindowsView;

namespace platform {
struct MenuModel;
}

// The bar's window: frameless, in front of ordinary windows, shown without taking focus, on
// every desktop; the glass is a painted tint.
class BarWindow final : public QWidget {
    Q_OBJECT

public:
    explicit BarWindow(BarPanel& bar);

    // A child laid over every item while it shows: the items under it are then announced
    // hidden to screen readers and left out of the window's accessible children.
    void setAccessibleCover(QWidget& cover);
    QWidget* shownAccessibleCover() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A right click that no item took opens the bar menu.
    void mousePressEvent(QMouseEvent* event) override;
    // Losing the keyboard ends a running element search and badge mode.
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void announceCoveredItems(bool covered);

    BarPanel& bar_;
    QPointer<QWidget> accessibleCover_;
};

// The bar of one display: a window 42 points high along the bottom of the display's full
// frame that keeps itself there, with the Launcher button, the Space stack, the window list
// and the trailing items. The Qt-free model decides what it shows. Main thread.
class BarPanel final : public Tarvello, public std::enable_shared_from_this<BarPanel> {
public:
    struct Token {};
    BarPanel(Token, TarvelloDisplayMode mode, std::shared_ptr<const BarServices> services);
    ~BarPanel() override;

    static std::shared_ptr<BarPanel> make(const platform::DisplayDescription& display,
                                          TarvelloDisplayMode mode,
                                          std::shared_ptr<const BarServices> services = nullptr);

    // The workspace's side.
    TarvelloDisplayMode displayMode() const override { return model_->displayMode; }
    std::optional<std::uint32_t> displayID() const override { return model_->displayID; }
    void updateCurrentSpaceID(std::optional<std::uint64_t> spaceID) override;
    void updateSpaceItems(std::vector<SpaceItem> compact, std::vector<SpaceItem> expanded) override;
    bool prepareWindowItems(const std::vector<WindowPtr>& windows, std::size_t limit) override;
    void refreshWindowItems(const std::vector<WindowPtr>& windows,
                            WindowsViewSpaceSwitchTransition transition) override;
    void applyItems(std::optional<std::uint64_t> spaceID, std::vector<SpaceItem> compact,
                    std::vector<SpaceItem> expanded, std::vector<WindowsViewItem> items) override;

    void attachToScreen(const platform::DisplayDescription& display) override;
    void close() override;
    void orderOut() override;
    void orderFrontRegardless() override;
    bool isAccessibilityPermissionGranted() const override {
        return isAccessibilityPermissionGranted_;
    }
    void setAccessibilityPermissionGranted(bool granted) override;
    ScrollModeIndicatorPresentation scrollModeIndicatorPresentation() const override {
        return indicatorPresentation_;
    }
    void setScrollModeIndicatorPresentation(ScrollModeIndicatorPresentation presentation) override;
    void presentScrollLegendActions(bool windowLayer) override;
    void clearItemSelection() override { model_->setSelectedItemID(std::nullopt); }
    std::optional<TarvelloSelectableItemID> selectedItemID() const override {
        return model_->selectedItemID;
    }
    std::vector<TarvelloSelectableItemID> collectSelectableItemIDs() const override {
        return model_->collectSelectableItemIDs();
    }
    ItemSelectionStep moveItemSelection(int direction, bool wraps) override {
        return model_->moveItemSelection(direction, wraps);
    }
    bool selectFirstOrLastItem(int direction) override {
        return model_->selectFirstOrLastItem(direction);
    }
    bool moveSelectedWindowItem(int offset) override {
        return model_->moveSelectedWindowItem(offset);
    }
    bool activateSelectableItem(const TarvelloSelectableItemID& item) override {
        return model_->activateSelectableItem(item);
    }
    void presentShortcutBadges(ShortcutBadgeLabelCursors& labels) override;
    void clearShortcutBadges() override { model_->clearShortcutBadges(); }
    bool activateItemWithBadgeLabel(const std::string& label) override {
        return model_->activateItemWithBadgeLabel(label);
    }
    bool openContextMenuForBadgeLabel(const std::string& label) override {
        return model_->openContextMenuForBadgeLabel(label);
    }
    // Shows or hides the windows of the other Spaces; false when there are none to show.
    bool toggleOtherSpaces() override { return model_->toggleOtherSpaces(); }
    void presentHintPrompt(HintDisplayRange displayRange) override;
    void hideScrollLegend() override;
    void presentElementSearch(std::vector<ElementSearchItem> items,
                              ElementSearchCancelHandler onCancel,
                              ElementSearchSelectionHandler onSelectionChange) override;
    bool isElementSearchShowing() const override;
    void endElementSearch() override;
    bool performMenuKeyEquivalent(platform::VirtualKeyCode keyCode,
                                  platform::ModifierFlags flags) override;

    // The scroll legend over the bar, and where a legend of that size would go (container
    // coordinates; empty when fewer than 22 points are free between the windows and the Stash).
    void presentScrollLegend(TarvelloScrollLegendView::Presentation presentation);
    QRectF scrollLegendFrame(double preferredWidth, double preferredHeight);
    // Shows the indicator the keyboard layers ask for, when the permission allows it.
    void updateScrollModeIndicatorVisibility();

    // Shortcut badges: placed over their items in the panel above the bar.
    void layoutShortcutBadges();
    void placeShortcutBadgePanel();
    void hideShortcutBadgePanel();
    void removeShortcutBadge(QWidget& target);
    // The bar stopped being the key window: a running element search and badge mode end.
    void windowDidResignKey();

    // Feature items and the Accessibility notice.
    void updateFeatureItemVisibility();
    void updatePermissionNotice();
    void updateStashWidth();
    void scheduleStashWidthUpdate();
    void togglePerformanceDetail();
    void toggleClockDetail();
    void toggleStashDetail();
    void handleShowDesktopPressed();
    void handleMissionControlPressed();
    void handleAccessPromptButtonPressed() { openAccessibilityPrivacySettings(); }
    void focusWindowItem(std::uint32_t windowID);
    // Whether a point of the screen (y up) lies on the item, as the detail panel host asks.
    bool isPointOnClock(platform::ScreenPoint point) const;
    bool isPointOnPerformanceWidget(platform::ScreenPoint point) const;
    bool isPointOnStashIcon(platform::ScreenPoint point) const;
    // A left press at `point` of the Stash button (its own coordinates) on its icon square.
    bool isStashIconPress(QPointF point) const;

    // The bar menu and the application's actions.
    platform::MenuModel& contextMenu();
    void updateContextMenuItems();
    // Pops the bar menu up at `point` of the bar (y down).
    void presentContextMenu(QPointF point);
    bool presentContextMenuAtCenter();
    void toggleBarVisibility();
    void relaunchApplication();
    void toggleLauncherFromBar();
    static void openAccessibilityPrivacySettings();
    static void openDockSettingsPane();

    // The display the bar stands on now: the desktop's display of its number, else the one it
    // was attached to.
    std::optional<platform::DisplayDescription> screen() const { return currentDisplay(); }
    // The frame the bar keeps: the display frame's bottom 42 points (y up).
    const platform::ScreenRect& managedFrame() const { return managedFrame_; }
    // Puts the bar back on its frame on the next main-queue turn.
    void scheduleFrameRestore();
    void restoreManagedFrame();
    // How often a foreign frame change was undone.
    std::size_t frameRestores() const { return frameRestores_; }

    BarModel& model() { return *model_; }
    QWidget& window() { return *window_; }
    WindowsView& windowsView() { return *windowsView_; }
    LauncherToggleButton& launcherButton() { return *launcherButton_; }
    SpaceItemHoverTitleController& hoverTitle() { return *hoverTitle_; }
    TimeDisplayView& timeDisplayView() { return *timeView_; }
    PerformanceDisplayView& performanceDisplayView() { return *performanceView_; }
    StashView& stashView() { return *stashView_; }
    PassivePanelButton& timeDividerButton() { return *timeDividerButton_; }
    SecondaryActionPanelButton& spaceDividerButton() { return *spaceDividerButton_; }
    QWidget& permissionStackView() { return *permissionStackView_; }
    BezelPanelButton& dockSettingsButton() { return *dockSettingsButton_; }
    BezelPanelButton& openSettingsButton() { return *openSettingsButton_; }
    QLabel& permissionMessageField() { return *permissionMessageField_; }
    SpaceStackView& spaceStackView() { return *spaceStackView_; }
    BarShortcutBadges& shortcutBadges() { return *shortcutBadges_; }
    TarvelloScrollLegendView& scrollModeLegendView() { return *scrollModeLegendView_; }
    TarvelloElementSearchView& elementSearchView() { return *elementSearchView_; }
    TarvelloScrollModeIndicatorView& scrollModeIndicatorView() { return *scrollModeIndicatorView_; }
    QString spaceDividerToolTip() const;
    const BarLayout& contentLayout() const { return layout_; }
    bool isClosed() const { return isClosed_; }

    // Lays the items out in the window's current size.
    void layoutContent();

private:
    friend class BarWindow;

    void buildViewHierarchy();
    void buildPermissionNotice();
    void layoutPermissionNotice();
    bool isOnItem(const QWidget& item, platform::ScreenPoint point, bool iconSquare) const;
    void sendDockNotification(const char* name) const;
    void dismissDetail(BarServices::DetailContent content);
    void performanceWidthDidChange(double width);
    void installStashPressFilter();
    void replaceNextTurnWork(platform::WorkItemPtr& pending, void (*work)(BarPanel&));
    void rebuildSpaceStack();
    QWidget* featureItemView(BarFeatureItem item) const;
    void updateOtherSpacesToolTip();
    void pressSpaceItem(std::uint32_t windowID, QWidget& button);
    void showHoverTitle(QWidget& source, const std::optional<std::string>& title);
    void installHandlers();
    void applyManagedFrame(const platform::ScreenRect& frame);
    void frameDidChange();
    void registerIndicator(bool registered);
    void installBadgeHandlers();
    void applyShortcutBadgeLabels();
    void pressFeatureItem(BarFeatureItem item);
    void setKeyWindowAllowed(bool allowed);
    std::optional<platform::DisplayDescription> currentDisplay() const;

    std::shared_ptr<const BarServices> services_;
    std::unique_ptr<BarWindow> window_;
    LauncherToggleButton* launcherButton_ = nullptr;
    SpaceStackView* spaceStackView_ = nullptr;
    SecondaryActionPanelButton* spaceDividerButton_ = nullptr;
    QWidget* spaceDividerLine_ = nullptr;
    WindowsView* windowsView_ = nullptr;
    QWidget* indicatorSlot_ = nullptr;
    TarvelloScrollModeIndicatorView* scrollModeIndicatorView_ = nullptr;
    TarvelloScrollLegendView* scrollModeLegendView_ = nullptr;
    TarvelloElementSearchView* elementSearchView_ = nullptr;
    StashView* stashView_ = nullptr;
    PerformanceDisplayView* performanceView_ = nullptr;
    TimeDisplayView* timeView_ = nullptr;
    PassivePanelButton* timeDividerButton_ = nullptr;
    QWidget* timeDividerLine_ = nullptr;
    QLabel* permissionIconView_ = nullptr;
    QLabel* permissionMessageField_ = nullptr;
    BezelPanelButton* openSettingsButton_ = nullptr;
    BezelPanelButton* dockSettingsButton_ = nullptr;
    QWidget* permissionStackView_ = nullptr;
    std::shared_ptr<platform::MenuModel> contextMenu_;
    std::unique_ptr<SpaceItemHoverTitleController> hoverTitle_;
    // Holds the bar's window by reference: declared after it, so it goes first.
    std::unique_ptr<BarShortcutBadges> shortcutBadges_;
    // Declared after the window list, so it goes first: the list must outlive it.
    std::shared_ptr<BarModel> model_;

    BarLayout layout_;
    BarLayout::Widths widths_;
    platform::ScreenRect managedFrame_;
    std::optional<platform::DisplayDescription> attachedDisplay_;
    bool isApplyingManagedFrame_ = false;
    platform::WorkItemPtr frameRestoreWorkItem_;
    platform::WorkItemPtr stashWidthWorkItem_;
    std::size_t frameRestores_ = 0;
    bool isAccessibilityPermissionGranted_ = true;
    ScrollModeIndicatorPresentation indicatorPresentation_ =
        ScrollModeIndicatorPresentation::inactive;
    bool isClosed_ = false;
};

// Makes the bars of the program: one panel per display.
class QtBarFactory final : public BarFactory {
public:
    explicit QtBarFactory(std::shared_ptr<const BarServices> services = nullptr)
        : services_(std::move(services)) {}
    std::shared_ptr<Tarvello> makeBar(const platform::DisplayDescription& display,
                                      TarvelloDisplayMode mode) override {
        return BarPanel::make(display, mode, services_);
    }

private:
    std::shared_ptr<const BarServices> services_;
};

} // namespace tarvello
