#include "settings/SettingsList.h"

#include "settings/SearchFolderCellView.h"

#include <QListWidget>
#include <QSignalBlocker>

namespace tarvello {

QListWidget* makeSettingsList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformItemSizes(true);
    list->setAttribute(Qt::WA_TranslucentBackground);
    list->viewport()->setAutoFillBackground(false);
    auto colors = list->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    list->setPalette(colors);
    return list;
}

void reloadSettingsList(QListWidget& list, std::size_t count,
                        const std::function<void(SearchFolderCellView&, std::size_t)>& configure) {
    int selected = list.currentRow();
    bool hadSelection = !list.selectedItems().isEmpty();
    QSignalBlocker blocker(&list);
    list.clear();
    for (std::size_t row = 0; row < count; ++row) {
        auto* item = new QListWidgetItem(&list);
        item->setSizeHint(QSize(0, SearchFolderCellView::rowHeight));
        auto* cell = new SearchFolderCellView();
        configure(*cell, row);
        list.setItemWidget(item, cell);
        cell->refreshColors();
    }
    if (hadSelection && selected >= 0 && selected < static_cast<int>(count)) {
        list.setCurrentRow(selected);
    } else {
        list.setCurrentRow(-1);
        list.clearSelection();
    }
}

} // namespace tarvello
