#pragma once

#include "launcher/panel/LauncherPanelContentModel.h"
#include "launcher/panel/LauncherPanelServices.h"
#include "launcher/panel/views/LauncherGridButton.h"
#include "launcher/panel/views/LauncherGridCollectionView.h"
#include "platform/core/Appearance.h"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QScrollArea;
class QHBoxLayout;

namespace tarvello {

class LauncherCommandTableView;
class LauncherContentInteraction;
class LauncherSidebarDrag;
class LauncherSidebarHoverToolTips;
class LauncherSidebarInteraction;
class SpaceItemHoverTitleController;
struct LauncherSidebarCell;
class LauncherContentViewHost;
class LauncherFilePathBarView;
class LauncherLayerView;
class LauncherPageDotButton;
class LauncherSearchField;
class LauncherSymbolButton;
class LauncherTabControl;
class LauncherTextLabel;

// What the content view asks of the panel controller.
class LauncherPanelContentViewDelegate {
public:
    virtual ~LauncherPanelContentViewDelegate() = default;
    // The selected application changed: its recent documents are to be resolved again.
    virtual void
    resolveApplicationRecentItems(const std::optional<LauncherApplicationItem>& item) = 0;
    // The selected application changed: its menu bar is to be read again.
    virtual void loadMenuCommands(const std::optional<LauncherApplicationItem>& /*item*/) {}
    // After a tab switch: a snapshot with what the new tab shows.
    virtual void reloadCatalogSnapshot() = 0;
    // A path bar segment: open the folder, or reveal the item of the last segment.
    virtual void openFilePathBarComponent(const std::string& folderURL, bool reveal) = 0;
    // The empty files tab's access button, by the access state at the press.
    virtual void openFileAccessSettings() {}
    virtual void requestFileAccess() {}
    // Escape with nothing left to close: the panel goes as its cancel operation makes it.
    virtual void dismissForCancel() {}
};

// The whole content of the Launcher panel, 548 points wide: the Apps / Files tabs (or the search
// row), the search toggle, the paged 4 × 5 grid with its section marker, the command sidebar,
// the divider, page dots, lock toggle and path bar under the grid, the empty state and the
// Quick Look overlay above everything. It draws the state of its model and turns clicks into
// the model's operations. Main thread.
class LauncherPanelContentView final : public QWidget,
                                       public LauncherPanelContent,
                                       public LauncherGridCollectionView::DataSource {
public:
    static constexpr int contentWidth = 548;
    static constexpr int slotsPerPage = LauncherPanelContentModel::pageSize;

    explicit LauncherPanelContentView(std::shared_ptr<LauncherPanelContentServices> services,
                                      QWidget* parent = nullptr);
    ~LauncherPanelContentView() override;

    void setDelegate(std::weak_ptr<LauncherPanelContentViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    LauncherPanelContentModel& model() { return *model_; }
    // Keys, search, tabs, Quick Look and the paging gestures.
    LauncherContentInteraction& interaction() { return *interaction_; }
    LauncherContentViewHost& interactionHost() { return *host_; }

    // The tab every new content view starts on: the one last chosen in this process.
    static LauncherContentTab& lastSelectedTab();
    static const platform::DynamicColor& launcherSidebarBorderColor();

    // The panel's content.
    bool isLocked() const override { return model_->isLocked; }
    LauncherContentTab activeTab() const override { return model_->activeTab; }
    bool selectTab(LauncherContentTab tab) override;
    void prepareForPresentation() override;
    void resetAfterDismissal() override;
    void restoreFirstResponder() override;
    void refreshForPresentation() override { model_->refreshForPresentation(); }
    void applySnapshot(const LauncherSnapshot& snapshot) override;
    LauncherPanelContentModel* contentModel() override { return model_.get(); }
    void showQuickLookPreview(const LauncherRecentItem& item) override;
    bool showSidebarContextMenu(platform::ScreenPoint point) override;
    void reloadSidebar() override;

    // The command sidebar: its logic, the table's rows from it, a click's action.
    LauncherSidebarInteraction& sidebar() { return *sidebar_; }
    void reloadCommandTable();
    LauncherSidebarCell sidebarCell(int row) const;
    std::optional<std::string> sidebarBadgeText(int row) const;
    void performCommandTableAction(int row);
    void cancelSidebarHoverToolTip();
    // The sidebar's hover tips and the floating panel that shows them at a row.
    LauncherSidebarHoverToolTips& sidebarHoverToolTips() { return *sidebarHoverToolTips_; }
    SpaceItemHoverTitleController& sidebarHoverToolTipController() {
        return *sidebarHoverToolTipController_;
    }
    void showSidebarHoverToolTip(const std::string& text, int row);
    // Reordering the files tab's folders and dragging files out of the sidebar.
    LauncherSidebarDrag& sidebarDrag() { return *sidebarDrag_; }

    // Appearance, chrome and the marks drawn from the model.
    void applyAppearance();
    void updateSearchChrome();
    void updateSidebarFocusAppearance();
    void applyQuickLookAppearance();
    void updateLockToggleAppearance();
    void updateFilePathBar();
    void updatePageDots();
    void rebuildPageDots();
    // The page the dots mark: during a swipe, the one a release would land on.
    int displayedPage() const;
    void assignBadgeLetters();
    void applyGridBadges();
    void applySidebarBadgeLabels();
    void refreshGridSelectionMarks();
    void refreshGridItemAppearance();
    void applySearchFieldAppearance(platform::Appearance appearance);
    void reloadGrid();
    void notifySelectedApplicationChanged();

    // The pages the two swipe render grids show while a swipe runs; none at rest.
    std::optional<int> swipeCurrentRenderPage;
    std::optional<int> swipeTargetRenderPage;

    // The grids' slots: the live grid and an idle render grid show the current page.
    std::vector<LauncherGridSlot> slotsOnPage(int page) const;
    std::vector<LauncherGridSlot> slotsForCollectionView(LauncherGridCollectionView& grid);
    bool isBackgroundIndex(int index) const;
    void handleGridItemActivation(const LauncherGridEntry& entry,
                                  const LauncherGridPointerEvent& event);
    bool handleGridItemDragStart(const LauncherGridEntry& entry);

    // Actions of the controls.
    void handleTabControlChange();
    void handleSearchToggle();
    void handleLockToggleButton();
    void handleEmptyAccessButton();
    void handlePageDotPressed(const LauncherPageDotButton& dot);
    // The one place the search field's text changes and editing keys arrive; a key it does not
    // take goes on to the field.
    void handleSearchTextChanged();
    bool handleSearchFieldKey(QKeyEvent& event);
    bool focusSearchField();
    bool isSearchFieldFocused() const;

    // The table column follows the sidebar's scroll view, never narrower than one point.
    void layoutCommandTable();
    int commandTableColumnWidth() const { return commandTableColumnWidth_; }

    LauncherTabControl& tabControl() { return *tabControl_; }
    LauncherLayerView& searchContainerView() { return *searchContainerView_; }
    LauncherSearchField& searchField() { return *searchField_; }
    LauncherSymbolButton& searchToggleButton() { return *searchToggleButton_; }
    LauncherGridCollectionView& collectionView() { return *collectionView_; }
    LauncherGridCollectionView& swipeCurrentRenderCollectionView() { return *swipeCurrent_; }
    LauncherGridCollectionView& swipeTargetRenderCollectionView() { return *swipeTarget_; }
    QWidget& swipeOverlayContainer() { return *swipeOverlayContainer_; }
    QWidget& commandSidebarView() { return *commandSidebarView_; }
    LauncherLayerView& commandScrollContainerView() { return *commandScrollContainerView_; }
    QScrollArea& commandScrollView() { return *commandScrollView_; }
    LauncherCommandTableView& commandTableView() { return *commandTableView_; }
    LauncherLayerView& paginationDivider() { return *paginationDivider_; }
    QWidget& pageDotsStackView() { return *pageDotsStackView_; }
    std::vector<LauncherPageDotButton*> pageDots() const;
    LauncherFilePathBarView& filePathBarView() { return *filePathBarView_; }
    LauncherTextLabel& emptyLabel() { return *emptyLabel_; }
    QPushButton& emptyAccessButton() { return *emptyAccessButton_; }
    LauncherSymbolButton& lockToggleButton() { return *lockToggleButton_; }
    LauncherLayerView& quickLookOverlayView() { return *quickLookOverlayView_; }
    LauncherLayerView& quickLookHeaderView() { return *quickLookHeaderView_; }
    QWidget& quickLookPreviewContainerView() { return *quickLookPreviewContainerView_; }
    QPushButton& quickLookBackButton() { return *quickLookBackButton_; }
    LauncherTextLabel& quickLookTitleLabel() { return *quickLookTitleLabel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // The data source of all three grids.
    int numberOfItems(LauncherGridCollectionView& grid) override;
    LauncherGridCollectionViewItem& itemForIndex(LauncherGridCollectionView& grid,
                                                 int index) override;
    // An empty slot is background; a cell past the slots is not.
    static bool isBackgroundSlot(const std::vector<LauncherGridSlot>& slots, int index);

private:
    friend class LauncherContentViewHost;

    void buildViewHierarchy();
    void buildHeader();
    void buildGrid();
    void buildSidebar();
    void buildCommandTable();
    void loadSidebarIcon(int row);
    void buildFooter();
    void buildQuickLookOverlay();
    void configureGrid(LauncherGridCollectionView& grid, bool isLive);
    void installModelHooks();
    void layoutSubviews();
    void updateSectionMarker(LauncherGridCollectionView& grid, int page);
    void didApplyEntries();
    void refreshAfterSelectionChange();

    bool isDemoMode() const { return services_->isDemoMode(); }

    std::shared_ptr<LauncherPanelContentServices> services_;
    // The slots of each grid as its last count asked for them, for the items that follow.
    std::map<const LauncherGridCollectionView*, std::vector<LauncherGridSlot>> gridSlots_;
    std::unique_ptr<LauncherPanelContentModel> model_;
    std::weak_ptr<LauncherPanelContentViewDelegate> delegate_;
    std::unique_ptr<LauncherContentViewHost> host_;
    std::unique_ptr<LauncherContentInteraction> interaction_;
    std::unique_ptr<LauncherSidebarInteraction> sidebar_;
    std::shared_ptr<LauncherSidebarHoverToolTips> sidebarHoverToolTips_;
    std::unique_ptr<SpaceItemHoverTitleController> sidebarHoverToolTipController_;
    // Stands where the hovered row is, so the tip's panel anchors at that row.
    QWidget* sidebarHoverToolTipAnchor_ = nullptr;
    std::unique_ptr<LauncherSidebarDrag> sidebarDrag_;
    bool isApplyingAppearance_ = false;
    int commandTableColumnWidth_ = 1;

    LauncherTabControl* tabControl_ = nullptr;
    LauncherLayerView* searchContainerView_ = nullptr;
    LauncherSearchField* searchField_ = nullptr;
    LauncherSymbolButton* searchToggleButton_ = nullptr;
    int searchContainerHeight_ = 0;
    LauncherGridCollectionView* collectionView_ = nullptr;
    LauncherGridCollectionView* swipeCurrent_ = nullptr;
    LauncherGridCollectionView* swipeTarget_ = nullptr;
    QWidget* swipeOverlayContainer_ = nullptr;
    QWidget* commandSidebarView_ = nullptr;
    LauncherLayerView* commandScrollContainerView_ = nullptr;
    QScrollArea* commandScrollView_ = nullptr;
    LauncherCommandTableView* commandTableView_ = nullptr;
    LauncherLayerView* paginationDivider_ = nullptr;
    LauncherFilePathBarView* filePathBarView_ = nullptr;
    QWidget* pageDotsStackView_ = nullptr;
    QHBoxLayout* pageDotsLayout_ = nullptr;
    LauncherTextLabel* emptyLabel_ = nullptr;
    QPushButton* emptyAccessButton_ = nullptr;
    LauncherSymbolButton* lockToggleButton_ = nullptr;
    LauncherLayerView* quickLookOverlayView_ = nullptr;
    LauncherLayerView* quickLookHeaderView_ = nullptr;
    QWidget* quickLookPreviewContainerView_ = nullptr;
    QPushButton* quickLookBackButton_ = nullptr;
    LauncherTextLabel* quickLookTitleLabel_ = nullptr;
};

} // namespace tarvello
