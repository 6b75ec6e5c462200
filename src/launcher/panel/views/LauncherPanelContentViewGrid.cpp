#include "launcher/panel/LauncherContentInteraction.h"
#include "launcher/panel/views/LauncherContentViewHost.h"
#include "launcher/panel/views/LauncherFilePathBarView.h"
#include "launcher/panel/views/LauncherGridCollectionItem.h"
#include "launcher/panel/views/LauncherGridEntryBadge.h"
#include "launcher/panel/views/LauncherLayerView.h"
#include "launcher/panel/views/LauncherPageDotButton.h"
#include "launcher/panel/views/LauncherPanelContentView.h"

#include <QHBoxLayout>
#include <QPointer>

#include <algorithm>

namespace tarvello {

namespace {

constexpr int markerRows = 5;

const LauncherGridFlowLayout& markerMetrics() {
    static const LauncherGridFlowLayout metrics;
    return metrics;
}

} // namespace

std::vector<LauncherGridSlot> LauncherPanelContentView::slotsOnPage(int page) const {
    const auto& gridSlots = model_->visibleGridSlots();
    const auto start = static_cast<std::size_t>(page) * slotsPerPage;
    if (page < 0 || start >= gridSlots.size()) {
        return {};
    }
    const auto end = std::min(start + slotsPerPage, gridSlots.size());
    return {gridSlots.begin() + static_cast<std::ptrdiff_t>(start),
            gridSlots.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::vector<LauncherGridSlot>
LauncherPanelContentView::slotsForCollectionView(LauncherGridCollectionView& grid) {
    int page = model_->currentPage;
    if (&grid == swipeCurrent_ && swipeCurrentRenderPage) {
        page = *swipeCurrentRenderPage;
    } else if (&grid == swipeTarget_ && swipeTargetRenderPage) {
        page = *swipeTargetRenderPage;
    }
    updateSectionMarker(grid, page);
    return slotsOnPage(page);
}

// After the last running application, when it stands on this page.
void LauncherPanelContentView::updateSectionMarker(LauncherGridCollectionView& grid, int page) {
    std::optional<int> marker;
    const auto& layout = model_->applicationGridLayout();
    if (layout && page >= 0 && layout->lastRunningSlotIndex) {
        const int perPage = layout->columns * markerRows;
        if (*layout->lastRunningSlotIndex / perPage == page) {
            marker = *layout->lastRunningSlotIndex - page * perPage;
        }
    }
    constexpr int columns = LauncherPanelContentModel::runningGroupColumns;
    if (grid.sectionMarker == marker && grid.markerMetrics == markerMetrics() &&
        grid.markerColumns == columns) {
        return;
    }
    grid.sectionMarker = marker;
    grid.markerMetrics = markerMetrics();
    grid.markerColumns = columns;
    grid.layoutSectionMarker();
}

int LauncherPanelContentView::numberOfItems(LauncherGridCollectionView& grid) {
    auto& cached = gridSlots_[&grid];
    cached = slotsForCollectionView(grid);
    return static_cast<int>(cached.size());
}

LauncherGridCollectionViewItem&
LauncherPanelContentView::itemForIndex(LauncherGridCollectionView& grid, int index) {
    auto cached = gridSlots_.find(&grid);
    if (cached == gridSlots_.end()) {
        cached = gridSlots_.emplace(&grid, slotsForCollectionView(grid)).first;
    }
    const auto& gridSlots = cached->second;
    if (index < 0 || index >= static_cast<int>(gridSlots.size()) ||
        !gridSlots[static_cast<std::size_t>(index)]) {
        return *grid.makeItem(LauncherGridPlaceholderCollectionItem::identifier);
    }
    // A copy: configuring the tile may reload this grid's slots.
    const auto entry = *gridSlots[static_cast<std::size_t>(index)];
    auto* made = grid.makeItem(LauncherGridCollectionItem::identifier);
    auto* item = dynamic_cast<LauncherGridCollectionItem*>(made);
    if (!item) {
        return *made;
    }
    const bool live = &grid == collectionView_;
    auto& tile = item->launcherButton();
    // A page of entries new to the cache would decode every icon in this turn.
    tile.configure(entry, live && entry.recentItemValue() != nullptr, false);
    item->forwardTileCallbacks();
    const auto& key = entry.selectionKey();
    item->selectionKey = key;
    item->setAllowsPointerHighlighting(live);
    std::optional<std::string> letter;
    if (const auto found = model_->gridBadgeLabelsBySelectionKey.find(key);
        live && found != model_->gridBadgeLabelsBySelectionKey.end()) {
        letter = found->second;
    }
    tile.setKeyboardSelected(live && model_->selectedEntryKey == key);
    tile.setBadgeText(letter);
    tile.setNotificationBadgeText(live ? launcherGridEntryNotificationBadgeText(entry)
                                       : std::nullopt);
    if (!live) {
        item->onActivate = nullptr;
        item->onBeginDrag = nullptr;
        return *item;
    }
    QPointer<LauncherPanelContentView> view(this);
    item->onActivate = [view](const LauncherGridEntry& activated,
                              const LauncherGridPointerEvent& event) {
        if (view) {
            view->handleGridItemActivation(activated, event);
        }
    };
    item->onBeginDrag = [view](const LauncherGridEntry& dragged, const LauncherGridPointerEvent&,
                               LauncherGridButton&) {
        return view && view->handleGridItemDragStart(dragged);
    };
    return *item;
}

bool LauncherPanelContentView::isBackgroundSlot(const std::vector<LauncherGridSlot>& gridSlots,
                                                int index) {
    if (index < 0 || index >= static_cast<int>(gridSlots.size())) {
        return false;
    }
    return !gridSlots[static_cast<std::size_t>(index)].has_value();
}

bool LauncherPanelContentView::isBackgroundIndex(int index) const {
    return isBackgroundSlot(slotsOnPage(model_->currentPage), index);
}

void LauncherPanelContentView::handleGridItemActivation(const LauncherGridEntry& entry,
                                                        const LauncherGridPointerEvent& event) {
    // A double click opens only what its first click selected.
    const bool wasSelected = model_->selectedEntryKey == entry.selectionKey();
    model_->selectEntry(entry, true);
    if (event.clickCount > 1 && wasSelected) {
        model_->openEntry(entry);
    }
}

bool LauncherPanelContentView::handleGridItemDragStart(const LauncherGridEntry& entry) {
    if (!entry.recentItemValue()) {
        return false;
    }
    model_->selectEntry(entry, false);
    return true;
}

void LauncherPanelContentView::reloadGrid() {
    collectionView_->reloadData();
}

void LauncherPanelContentView::didApplyEntries() {
    updateSearchChrome();
    reloadGrid();
    updatePageDots();
    updateFilePathBar();
    interaction_->updateEmptyState();
}

void LauncherPanelContentView::refreshAfterSelectionChange() {
    refreshGridSelectionMarks();
    updateFilePathBar();
}

void LauncherPanelContentView::refreshGridSelectionMarks() {
    for (auto* cell : collectionView_->visibleItems()) {
        if (auto* item = dynamic_cast<LauncherGridCollectionItem*>(cell)) {
            item->launcherButton().setKeyboardSelected(item->selectionKey ==
                                                       model_->selectedEntryKey);
        }
    }
}

void LauncherPanelContentView::applyGridBadges() {
    const auto& entries = model_->visibleEntries();
    for (auto* cell : collectionView_->visibleItems()) {
        auto* item = dynamic_cast<LauncherGridCollectionItem*>(cell);
        if (!item) {
            continue;
        }
        std::optional<std::string> label;
        const LauncherGridEntry* entry = nullptr;
        if (item->selectionKey) {
            const auto found = model_->gridBadgeLabelsBySelectionKey.find(*item->selectionKey);
            if (found != model_->gridBadgeLabelsBySelectionKey.end()) {
                label = found->second;
            }
            const auto shown =
                std::find_if(entries.begin(), entries.end(), [&](const LauncherGridEntry& e) {
                    return e.selectionKey() == *item->selectionKey;
                });
            entry = shown == entries.end() ? nullptr : &*shown;
        }
        auto& button = item->launcherButton();
        button.setBadgeText(std::move(label));
        // A tile whose entry left the visible entries keeps no stale notification count.
        button.setNotificationBadgeText(entry ? launcherGridEntryNotificationBadgeText(*entry)
                                              : std::nullopt);
    }
    applySidebarBadgeLabels();
}

void LauncherPanelContentView::updateFilePathBar() {
    const auto item = model_->activeTab == LauncherContentTab::files ? model_->selectedRecentItem()
                                                                     : std::nullopt;
    filePathBarView_->setURL(item ? std::optional(item->url) : std::nullopt);
}

void LauncherPanelContentView::notifySelectedApplicationChanged() {
    const auto item = model_->selectedApplicationItem();
    const auto key = item ? std::optional(item->canonicalPath()) : std::nullopt;
    if (key == model_->lastNotifiedApplicationSelectionKey) {
        return;
    }
    model_->lastNotifiedApplicationSelectionKey = key;
    if (isDemoMode()) {
        return;
    }
    if (auto delegate = delegate_.lock()) {
        delegate->loadMenuCommands(item);
        delegate->resolveApplicationRecentItems(item);
    }
}

std::vector<LauncherPageDotButton*> LauncherPanelContentView::pageDots() const {
    std::vector<LauncherPageDotButton*> dots;
    for (int index = 0; index < pageDotsLayout_->count(); ++index) {
        // The stack holds dots only; those past the pages wait hidden.
        auto* dot = static_cast<LauncherPageDotButton*>(pageDotsLayout_->itemAt(index)->widget());
        if (dot->isHidden())
            break;
        dots.push_back(dot);
    }
    return dots;
}

void LauncherPanelContentView::updatePageDots() {
    paginationDivider_->hide();
    const int pages = model_->pageCount();
    pageDotsStackView_->setVisible(pages >= 2);
    // One page shows no dots: those of the last pages wait hidden, as the query that narrowed
    // them to one page is often cleared again.
    if (pages < 2)
        return;
    if (static_cast<int>(pageDots().size()) != pages) {
        rebuildPageDots();
        return;
    }
    host_->markPageDots(displayedPage());
}

// Dots are shown or hidden, never all made again: clearing a query over thousands of
// applications brings back a hundred pages at a keystroke, and narrowing it takes them away.
void LauncherPanelContentView::rebuildPageDots() {
    const int pages = model_->pageCount();
    const int wanted = pages > 1 ? pages : 0;
    // Hidden, the stack lays itself out once rather than after each dot.
    const bool wasShown = !pageDotsStackView_->isHidden();
    pageDotsStackView_->hide();
    QPointer<LauncherPanelContentView> view(this);
    for (int page = pageDotsLayout_->count(); page < wanted; ++page) {
        auto* dot = new LauncherPageDotButton;
        dot->setTag(page);
        dot->setToolTip("Page " + QString::number(page + 1));
        connect(dot, &QAbstractButton::clicked, this, [view, dot] {
            if (view) {
                view->handlePageDotPressed(*dot);
            }
        });
        pageDotsLayout_->addWidget(dot);
    }
    for (int page = 0; page < pageDotsLayout_->count(); ++page) {
        auto* dot = pageDotsLayout_->itemAt(page)->widget();
        if (dot->isHidden() == (page < wanted))
            dot->setVisible(page < wanted);
    }
    pageDotsStackView_->setVisible(wasShown);
    for (auto* dot : pageDots()) {
        const bool current = dot->tag() == displayedPage();
        if (current != dot->isCurrentPage()) {
            dot->setCurrentPage(current);
        }
        dot->updateDot();
    }
    pageDotsLayout_->activate();
    layoutSubviews();
}

void LauncherPanelContentView::handlePageDotPressed(const LauncherPageDotButton& dot) {
    model_->showPage(dot.tag(), false);
}

} // namespace tarvello
