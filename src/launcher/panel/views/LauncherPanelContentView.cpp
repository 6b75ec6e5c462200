#include "launcher/panel/views/LauncherPanelContentView.h"

#include "bar/SpaceItemHoverTitleController.h"
#include "foundation/TarvelloPalette.h"
#include "launcher/panel/LauncherContentInteraction.h"
#include "launcher/panel/LauncherSidebarDrag.h"
#include "launcher/panel/LauncherSidebarHoverToolTips.h"
#include "launcher/panel/LauncherSidebarInteraction.h"
#include "launcher/panel/views/LauncherCommandTableView.h"
#include "launcher/panel/views/LauncherContentViewHost.h"
#include "launcher/panel/views/LauncherFilePathBarView.h"
#include "launcher/panel/views/LauncherGridCollectionItem.h"
#include "launcher/panel/views/LauncherLayerView.h"
#include "launcher/panel/views/LauncherPageDotButton.h"
#include "launcher/panel/views/LauncherSearchField.h"
#include "launcher/panel/views/LauncherSymbolButton.h"
#include "launcher/panel/views/LauncherTabControl.h"
#include "launcher/panel/views/LauncherTextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace tarvello {

namespace P = TarvelloPalette;

namespace {

// The grid: 4 columns of 84 × 90 tiles, 8 in from every edge, 6 apart.
constexpr QRect gridFrame(12, 50, 370, 490);
constexpr int sidebarWidth = 146;
constexpr int headerTop = 14;
constexpr int headerHeight = 28;
constexpr int searchRowHeight = 28;
// A cut title and its shortcut.
constexpr int sidebarHoverToolTipLineCount = 4;
constexpr int emptyLabelInset = 16;

std::optional<platform::SymbolImage> symbol(const char* name, double size,
                                            const char* description) {
    auto image = platform::SymbolImage::named(name, size, platform::FontWeight::semibold);
    if (image) {
        image->setAccessibilityDescription(description);
    }
    return image;
}

} // namespace

LauncherContentTab& LauncherPanelContentView::lastSelectedTab() {
    static LauncherContentTab tab = LauncherContentTab::applications;
    return tab;
}

LauncherPanelContentView::LauncherPanelContentView(
    std::shared_ptr<LauncherPanelContentServices> services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)),
      model_(std::make_unique<LauncherPanelContentModel>(services_)) {
    setObjectName("LauncherPanelContentView");
    // The view itself holds the keys while neither the search field nor a preview does.
    setFocusPolicy(Qt::StrongFocus);
    model_->activeTab = lastSelectedTab();
    host_ = std::make_unique<LauncherContentViewHost>(*this);
    interaction_ = std::make_unique<LauncherContentInteraction>(*model_, *host_);
    host_->setInteraction(*interaction_);
    sidebar_ = std::make_unique<LauncherSidebarInteraction>(*model_, *host_);
    sidebar_->restoreFirstResponder = [this] { restoreFirstResponder(); };
    sidebarHoverToolTips_ = std::make_shared<LauncherSidebarHoverToolTips>(*model_, *host_);
    sidebarHoverToolTipController_ = std::make_unique<SpaceItemHoverTitleController>(
        sidebarHoverToolTipLineCount, platform::FontWeight::medium);
    sidebarDrag_ =
        std::make_unique<LauncherSidebarDrag>(*model_, [this] { sidebar_->reloadSidebar(); });
    interaction_->installSearchInputSourceObserver();
    buildViewHierarchy();
    installModelHooks();
    model_->recomputeVisibleEntries(false, false);
}

LauncherPanelContentView::~LauncherPanelContentView() {
    // The model outlives nothing of the view: its hooks end here.
    model_->setHooks({});
}

void LauncherPanelContentView::showQuickLookPreview(const LauncherRecentItem& item) {
    interaction_->showQuickLookPreview(item);
}

void LauncherPanelContentView::installModelHooks() {
    LauncherPanelContentModel::Hooks hooks;
    hooks.didApplyEntries = [this] { didApplyEntries(); };
    hooks.selectedApplicationMayHaveChanged = [this] { notifySelectedApplicationChanged(); };
    hooks.didChangeSelection = [this] { refreshAfterSelectionChange(); };
    hooks.didChangePage = [this] {
        reloadGrid();
        updatePageDots();
        updateFilePathBar();
    };
    hooks.restoreFirstResponder = [this] { restoreFirstResponder(); };
    hooks.closeQuickLookPreview = [this] { interaction_->closeQuickLookPreview(); };
    hooks.reloadSidebar = [this] { reloadSidebar(); };
    hooks.activateSidebarRow = [this](int row) { return sidebar_->activateSidebarRow(row); };
    hooks.assignBadgeLetters = [this] { assignBadgeLetters(); };
    hooks.applyGridBadges = [this] { applyGridBadges(); };
    hooks.reloadCatalogSnapshot = [this] {
        if (auto delegate = delegate_.lock()) {
            delegate->reloadCatalogSnapshot();
        }
    };
    model_->setHooks(std::move(hooks));
}

void LauncherPanelContentView::buildViewHierarchy() {
    buildHeader();
    buildGrid();
    buildSidebar();
    buildFooter();
    buildQuickLookOverlay();
    resize(contentWidth, 600);
    layoutSubviews();
    updateSearchChrome();
    updateSidebarFocusAppearance();
    applyQuickLookAppearance();
    updateLockToggleAppearance();
}

void LauncherPanelContentView::buildHeader() {
    std::vector<LauncherTabControl::Segment> segments;
    for (auto tab : allLauncherContentTabs) {
        const char* name = tab == LauncherContentTab::applications ? "Apps" : "Files";
        segments.push_back({symbol(tab == LauncherContentTab::applications ? "square.grid.2x2.fill"
                                                                           : "folder.fill",
                                   13, name),
                            name, LauncherTabControl::shortcutToolTip(name, rawValue(tab) + 1)});
    }
    tabControl_ = new LauncherTabControl(std::move(segments), this);
    tabControl_->setSelectedSegment(rawValue(model_->activeTab));
    QPointer<LauncherPanelContentView> view(this);
    tabControl_->onChange = [view] {
        if (view) {
            view->handleTabControlChange();
        }
    };

    searchContainerView_ = new LauncherLayerView(this);
    searchContainerView_->setCornerRadius(9);
    searchContainerView_->setBorderWidth(1);
    searchField_ = new LauncherSearchField(searchContainerView_);
    searchField_->setFont(platform::qFont(platform::systemFont(14, platform::FontWeight::medium)));
    // A click into the field ends badge mode and the keyboard's badge context with it.
    searchField_->onMouseDown = [view] {
        if (view) {
            view->interaction_->leaveBadgeMode();
        }
    };
    connect(searchField_, &QLineEdit::textChanged, this, [view] {
        if (view) {
            view->handleSearchTextChanged();
        }
    });
    searchField_->installEventFilter(this);

    searchToggleButton_ = new LauncherSymbolButton(this);
    searchToggleButton_->setSymbol(symbol("magnifyingglass", 13, "Search"));
    searchToggleButton_->setAccessibleName("Search");
    connect(searchToggleButton_, &QAbstractButton::clicked, this, [view] {
        if (view) {
            view->handleSearchToggle();
        }
    });
}

void LauncherPanelContentView::configureGrid(LauncherGridCollectionView& grid, bool isLive) {
    grid.registerItem(
        LauncherGridCollectionItem::identifier,
        [](LauncherGridCollectionView& parent) { return new LauncherGridCollectionItem(&parent); });
    grid.registerItem(LauncherGridPlaceholderCollectionItem::identifier,
                      [](LauncherGridCollectionView& parent) {
                          return new LauncherGridPlaceholderCollectionItem(&parent);
                      });
    grid.setFlowLayout(LauncherGridFlowLayout{});
    grid.setDataSource(this);
    if (!isLive) {
        return;
    }
    grid.prepareItems(LauncherGridCollectionItem::identifier, slotsPerPage);
    QPointer<LauncherPanelContentView> view(this);
    grid.onBackgroundClick = [view] {
        if (view) {
            view->model_->clearGridSelection();
        }
    };
    grid.isBackgroundIndex = [view](int index) { return !view || view->isBackgroundIndex(index); };
}

void LauncherPanelContentView::buildGrid() {
    collectionView_ = new LauncherGridCollectionView(this);
    configureGrid(*collectionView_, true);
    swipeOverlayContainer_ = new QWidget(this);
    swipeOverlayContainer_->hide();
    swipeTarget_ = new LauncherGridCollectionView(swipeOverlayContainer_);
    swipeCurrent_ = new LauncherGridCollectionView(swipeOverlayContainer_);
    for (auto* grid : {swipeTarget_, swipeCurrent_}) {
        configureGrid(*grid, false);
        grid->setGeometry(0, 0, 0, 0);
    }
}

void LauncherPanelContentView::buildSidebar() {
    commandSidebarView_ = new QWidget(this);
    commandScrollContainerView_ = new LauncherLayerView(commandSidebarView_);
    commandScrollContainerView_->setCornerRadius(14);
    commandScrollContainerView_->setBorderWidth(1);
    commandScrollView_ = new QScrollArea(commandScrollContainerView_);
    commandScrollView_->setFrameShape(QFrame::NoFrame);
    commandScrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    commandScrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    commandScrollView_->verticalScrollBar()->setSingleStep(32);
    commandScrollView_->setStyleSheet("QScrollArea { background: transparent; }");
    commandScrollView_->viewport()->setAutoFillBackground(false);
    buildCommandTable();
    // The viewport takes its size late (a hidden view resizes it only once shown) and loses
    // width to the scroll bar: the table follows it each time.
    commandScrollView_->viewport()->installEventFilter(this);
}

void LauncherPanelContentView::buildFooter() {
    paginationDivider_ = new LauncherLayerView(this);
    filePathBarView_ = new LauncherFilePathBarView(this);
    QPointer<LauncherPanelContentView> view(this);
    filePathBarView_->onComponentClick = [view](const std::string& folder, bool isLast) {
        if (!view) {
            return;
        }
        if (auto delegate = view->delegate_.lock()) {
            delegate->openFilePathBarComponent(folder, isLast);
        }
    };
    pageDotsStackView_ = new QWidget(this);
    pageDotsLayout_ = new QHBoxLayout(pageDotsStackView_);
    pageDotsLayout_->setContentsMargins(0, 0, 0, 0);
    pageDotsLayout_->setSpacing(8);
    pageDotsLayout_->setAlignment(Qt::AlignVCenter);

    emptyLabel_ = new LauncherTextLabel(platform::systemFont(13), Qt::AlignHCenter,
                                        LauncherTextLabel::Truncation::tail, this);
    emptyLabel_->setText("Nothing to show.");
    emptyLabel_->setWrapsLines(true);
    emptyLabel_->hide();
    emptyAccessButton_ = new QPushButton("Allow Access…", this);
    emptyAccessButton_->hide();
    connect(emptyAccessButton_, &QAbstractButton::clicked, this, [view] {
        if (view) {
            view->handleEmptyAccessButton();
        }
    });

    lockToggleButton_ = new LauncherSymbolButton(this);
    connect(lockToggleButton_, &QAbstractButton::clicked, this, [view] {
        if (view) {
            view->handleLockToggleButton();
        }
    });
}

void LauncherPanelContentView::buildQuickLookOverlay() {
    quickLookOverlayView_ = new LauncherLayerView(this);
    quickLookOverlayView_->setCornerRadius(18);
    quickLookOverlayView_->hide();
    quickLookPreviewContainerView_ = new QWidget(quickLookOverlayView_);
    quickLookHeaderView_ = new LauncherLayerView(quickLookOverlayView_);
    quickLookBackButton_ = new QPushButton("Back", quickLookHeaderView_);
    quickLookBackButton_->setShortcut(QKeySequence(Qt::Key_Backspace));
    quickLookBackButton_->setFocusPolicy(Qt::NoFocus);
    QPointer<LauncherPanelContentView> view(this);
    connect(quickLookBackButton_, &QAbstractButton::clicked, this, [view] {
        if (view) {
            view->interaction_->closeQuickLookPreview();
        }
    });
    quickLookTitleLabel_ = new LauncherTextLabel(
        platform::systemFont(13, platform::FontWeight::semibold), Qt::AlignLeft,
        LauncherTextLabel::Truncation::middle, quickLookHeaderView_);
}

void LauncherPanelContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void LauncherPanelContentView::layoutSubviews() {
    const int right = width() - 12;
    tabControl_->setGeometry(gridFrame.left() + 18, headerTop, 84, headerHeight);
    searchToggleButton_->setGeometry(right - 28, headerTop, 28, 28);
    const int searchLeft = tabControl_->x();
    searchContainerView_->setGeometry(
        searchLeft, headerTop, searchToggleButton_->x() - 8 - searchLeft, searchContainerHeight_);
    searchField_->setGeometry(10, (searchRowHeight - 22) / 2, searchContainerView_->width() - 20,
                              22);

    collectionView_->setGeometry(gridFrame);
    swipeOverlayContainer_->setGeometry(gridFrame);
    commandSidebarView_->setGeometry(gridFrame.right() + 1 + 8, gridFrame.top(), sidebarWidth,
                                     gridFrame.height());
    commandScrollContainerView_->setGeometry(commandSidebarView_->rect());
    commandScrollView_->setGeometry(commandScrollContainerView_->rect().adjusted(4, 4, -4, -4));
    layoutCommandTable();

    const int gridBottom = gridFrame.bottom() + 1;
    paginationDivider_->setGeometry(12, gridBottom + 6, right - 12, 1);
    const QSize dots = pageDotsStackView_->sizeHint().expandedTo(QSize(0, 14));
    pageDotsStackView_->setGeometry(gridFrame.center().x() + 1 - dots.width() / 2, gridBottom + 8,
                                    dots.width(), dots.height());
    lockToggleButton_->setGeometry(right - 24, paginationDivider_->geometry().bottom() + 1 + 2, 24,
                                   24);
    filePathBarView_->setGeometry(gridFrame.left() + 8, height() - 10 - 14,
                                  right - (gridFrame.left() + 8), 14);

    // A long reason goes on several lines within the grid rather than past the panel's edges.
    const QSize empty = emptyLabel_->sizeWithin(gridFrame.width() - 2 * emptyLabelInset);
    emptyLabel_->setGeometry(gridFrame.center().x() + 1 - empty.width() / 2,
                             gridFrame.center().y() + 1 - empty.height() / 2, empty.width(),
                             empty.height());
    const QSize access = emptyAccessButton_->sizeHint();
    emptyAccessButton_->setGeometry(gridFrame.center().x() + 1 - access.width() / 2,
                                    emptyLabel_->geometry().bottom() + 1 + 12, access.width(),
                                    access.height());

    quickLookOverlayView_->setGeometry(rect().adjusted(10, 10, -10, -10));
    const QRect overlay = quickLookOverlayView_->rect();
    quickLookHeaderView_->setGeometry(0, 0, overlay.width(), 40);
    quickLookPreviewContainerView_->setGeometry(0, 40, overlay.width(), overlay.height() - 40);
    const QSize back(quickLookBackButton_->sizeHint().width(), 28);
    quickLookBackButton_->setGeometry(10, (40 - back.height()) / 2, back.width(), back.height());
    const int titleLeft = quickLookBackButton_->geometry().right() + 1 + 10;
    const int titleHeight = quickLookTitleLabel_->sizeHint().height();
    quickLookTitleLabel_->setGeometry(
        titleLeft, (40 - titleHeight) / 2,
        std::min(quickLookTitleLabel_->sizeHint().width(), overlay.width() - 10 - titleLeft),
        titleHeight);
}

void LauncherPanelContentView::layoutCommandTable() {
    commandTableColumnWidth_ = std::max(commandScrollView_->viewport()->width(), 1);
    commandTableView_->sizeToRows(commandTableColumnWidth_,
                                  commandScrollView_->viewport()->height());
}

bool LauncherPanelContentView::selectTab(LauncherContentTab tab) {
    return interaction_->selectTab(tab);
}

void LauncherPanelContentView::handleTabControlChange() {
    if (const auto tab = launcherContentTabFromRawValue(tabControl_->selectedSegment())) {
        selectTab(*tab);
    }
}

void LauncherPanelContentView::prepareForPresentation() {
    {
        const QSignalBlocker quiet(searchField_);
        searchField_->clear();
    }
    cancelSidebarHoverToolTip();
    interaction_->prepareForPresentation();
    tabControl_->setSelectedSegment(rawValue(model_->activeTab));
    applyAppearance();
}

void LauncherPanelContentView::resetAfterDismissal() {
    {
        const QSignalBlocker quiet(searchField_);
        searchField_->clear();
    }
    cancelSidebarHoverToolTip();
    interaction_->resetAfterDismissal();
    tabControl_->setSelectedSegment(rawValue(model_->activeTab));
}

void LauncherPanelContentView::applySnapshot(const LauncherSnapshot& snapshot) {
    model_->applySnapshot(snapshot.applications, snapshot.recentItems, true);
}

void LauncherPanelContentView::restoreFirstResponder() {
    interaction_->restoreFirstResponder();
}

bool LauncherPanelContentView::focusSearchField() {
    return interaction_->focusSearchField();
}

bool LauncherPanelContentView::isSearchFieldFocused() const {
    return host_->isSearchFieldFocused();
}

void LauncherPanelContentView::handleSearchToggle() {
    interaction_->handleSearchToggle();
}

void LauncherPanelContentView::handleSearchTextChanged() {
    interaction_->searchTextDidChange(searchField_->text().toStdString());
}

bool LauncherPanelContentView::handleSearchFieldKey(QKeyEvent& event) {
    return host_->handleSearchFieldKey(event);
}

bool LauncherPanelContentView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == commandScrollView_->viewport() && event->type() == QEvent::Resize) {
        layoutCommandTable();
    }
    if (watched == searchField_) {
        switch (event->type()) {
        case QEvent::KeyPress:
            return handleSearchFieldKey(*static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn:
            interaction_->searchDidBeginEditing();
            break;
        case QEvent::FocusOut:
            interaction_->searchDidEndEditing();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LauncherPanelContentView::handleLockToggleButton() {
    interaction_->toggleLock();
}

// Acts on the access state at the press, whatever the title said.
void LauncherPanelContentView::handleEmptyAccessButton() {
    auto delegate = delegate_.lock();
    if (!delegate) {
        return;
    }
    if (interaction_->emptyAccessAction() == LauncherEmptyAccessAction::openFileAccessSettings) {
        delegate->openFileAccessSettings();
    } else {
        delegate->requestFileAccess();
    }
}

int LauncherPanelContentView::displayedPage() const {
    return interaction_->displayedPage();
}

} // namespace tarvello
