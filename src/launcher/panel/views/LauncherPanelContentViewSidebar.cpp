#include "bar/SpaceItemHoverTitleController.h"
#include "launcher/files/LauncherIconCache.h"
#include "launcher/panel/LauncherContentInteraction.h"
#include "launcher/panel/LauncherSidebarDrag.h"
#include "launcher/panel/LauncherSidebarHoverToolTips.h"
#include "launcher/panel/LauncherSidebarInteraction.h"
#include "launcher/panel/views/LauncherCommandTableView.h"
#include "launcher/panel/views/LauncherContentViewHost.h"
#include "launcher/panel/views/LauncherPanelContentView.h"
#include "platform/fs/Paths.h"
#include "platform/ui/MenuModel.h"
#include "platform/ui/MenuPresenter.h"
#include "platform/ui/QtDisplays.h"
#include "platform/ui/QtFileIconSource.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

namespace tarvello {

namespace {

constexpr double sidebarIconSide = 14;

} // namespace

void LauncherPanelContentView::buildCommandTable() {
    commandTableView_ = new LauncherCommandTableView;
    commandScrollView_->setWidget(commandTableView_);
    // After `setWidget`, which makes its widget fill its background.
    commandTableView_->setAutoFillBackground(false);
    commandScrollView_->setWidgetResizable(false);
    QPointer<LauncherPanelContentView> view(this);
    commandTableView_->onRowClicked = [view](int row) {
        if (view) {
            view->performCommandTableAction(row);
        }
    };
    commandTableView_->onHoveredRowChanged = [view](int row) {
        if (view) {
            view->sidebarHoverToolTips_->handleSidebarHoveredRowChange(row);
        }
    };
    commandTableView_->dragItemForRow = [view](int row) {
        return view ? view->sidebarDrag_->pasteboardItemForRow(row) : std::nullopt;
    };
    commandTableView_->validateDrop = [view](const std::optional<std::string>& reorder, int row) {
        return view && view->sidebarDrag_->validateDrop(reorder, true, row);
    };
    commandTableView_->acceptDrop = [view](const std::optional<std::string>& reorder, int row) {
        return view && view->sidebarDrag_->acceptDrop(reorder, row);
    };
    sidebarHoverToolTipAnchor_ = new QWidget(commandTableView_);
    sidebarHoverToolTipAnchor_->hide();
    commandTableView_->onBackgroundClick = [view] {
        if (view) {
            view->cancelSidebarHoverToolTip();
        }
    };
    auto visibleRowsChanged = [view] {
        if (view && view->model_->isBadgeModeActive() && !view->model_->isReloadingCommandTable) {
            view->assignBadgeLetters();
        }
    };
    commandTableView_->onVisibleRowsChanged = visibleRowsChanged;
    connect(commandScrollView_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [view, visibleRowsChanged] {
                visibleRowsChanged();
                if (view) {
                    view->commandTableView_->updateHoveredRowFromMouse(true);
                }
            });
}

std::optional<std::string> LauncherPanelContentView::sidebarBadgeText(int row) const {
    auto found = model_->sidebarBadgeLabelsByRow.find(row);
    if (found == model_->sidebarBadgeLabelsByRow.end()) {
        return std::nullopt;
    }
    return found->second;
}

LauncherSidebarCell LauncherPanelContentView::sidebarCell(int row) const {
    const auto& rows = model_->cachedSidebarRows;
    return makeLauncherSidebarCell(rows.at(static_cast<std::size_t>(row)), sidebarBadgeText(row));
}

void LauncherPanelContentView::assignBadgeLetters() {
    const auto changed = model_->assignBadgeLabels(commandTableView_->visibleRowIndexes());
    // Rows that lost their digit are redrawn too, so no stale digit stays on screen.
    for (int row : changed) {
        if (row < commandTableView_->numberOfRows()) {
            commandTableView_->reloadRow(row, sidebarCell(row));
        }
    }
    applySidebarBadgeLabels();
}

void LauncherPanelContentView::applySidebarBadgeLabels() {
    const int count = commandTableView_->numberOfRows();
    for (int row : commandTableView_->visibleRowIndexes()) {
        if (row < count) {
            commandTableView_->setBadgeText(row, sidebarBadgeText(row));
        }
    }
}

void LauncherPanelContentView::reloadSidebar() {
    sidebar_->reloadSidebar();
    interaction_->refreshQuickLookPreviewItem();
}

void LauncherPanelContentView::reloadCommandTable() {
    std::vector<LauncherSidebarCell> cells;
    const int count = static_cast<int>(model_->cachedSidebarRows.size());
    cells.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        cells.push_back(sidebarCell(row));
    }
    commandTableView_->reloadData(std::move(cells));
    for (int row = 0; row < count; ++row) {
        loadSidebarIcon(row);
    }
}

// Recent documents may get a thumbnail later: it is applied only while the row still shows that
// document, never to a row that now shows another.
void LauncherPanelContentView::loadSidebarIcon(int row) {
    const auto* cell = commandTableView_->cell(row);
    if (!cell || !cell->leadingIconPath) {
        return;
    }
    const auto& sidebarRow = model_->cachedSidebarRows[static_cast<std::size_t>(row)];
    LauncherIconCache::ThumbnailHandler handler;
    if (sidebarRow.kind() == LauncherSidebarRow::Kind::applicationRecentItem) {
        QPointer<LauncherCommandTableView> table(commandTableView_);
        handler = [table, row, key = platform::canonicalPath(*cell->leadingIconPath)](
                      platform::IconImageRef image) {
            const auto* shown = table ? table->cell(row) : nullptr;
            if (shown && shown->leadingIconPath &&
                platform::canonicalPath(*shown->leadingIconPath) == key) {
                table->setLeadingImage(row, platform::iconQImage(image));
            }
        };
    }
    auto icon = LauncherIconCache::shared().icon(*cell->leadingIconPath, sidebarIconSide,
                                                 std::move(handler));
    commandTableView_->setLeadingImage(row, platform::iconQImage(icon));
}

void LauncherPanelContentView::performCommandTableAction(int row) {
    cancelSidebarHoverToolTip();
    if (model_->isReloadingCommandTable) {
        return;
    }
    if (row < 0) {
        row = commandTableView_->selectedRow().value_or(-1);
    }
    if (!sidebar_->activateSidebarRow(row)) {
        host_->beep();
    }
}

void LauncherPanelContentView::cancelSidebarHoverToolTip() {
    sidebarHoverToolTips_->cancelSidebarHoverToolTip();
}

void LauncherPanelContentView::showSidebarHoverToolTip(const std::string& text, int row) {
    sidebarHoverToolTipAnchor_->setGeometry(commandTableView_->rectOfRow(row));
    sidebarHoverToolTipController_->show(text, *sidebarHoverToolTipAnchor_);
}

bool LauncherPanelContentView::showSidebarContextMenu(platform::ScreenPoint point) {
    const QPoint global =
        platform::QtDisplays::toolkitRect(platform::ScreenRect{point.x, point.y, 0, 0}).topLeft();
    const QPoint local = commandTableView_->mapFromGlobal(global);
    if (!commandTableView_->rect().contains(local) ||
        !commandScrollView_->viewport()->rect().contains(
            commandScrollView_->viewport()->mapFromGlobal(global))) {
        return false;
    }
    const int row = commandTableView_->rowAtPoint(local);
    auto menu = sidebar_->sidebarContextMenu(row);
    if (!menu) {
        return false;
    }
    cancelSidebarHoverToolTip();
    auto model = std::make_shared<platform::MenuModel>();
    platform::MenuItem item;
    item.title = menu->title();
    item.keyEquivalent = "";
    QPointer<LauncherPanelContentView> view(this);
    item.action = [view, chosen = *menu](const platform::MenuItem&) {
        if (view) {
            view->sidebar_->performContextMenuItem(chosen);
        }
    };
    model->items.push_back(std::move(item));
    platform::MenuPresenter::current().popUp(model, *commandTableView_, QPointF(local));
    return true;
}

} // namespace tarvello
