#include "launcher/panel/views/LauncherGridCollectionItem.h"

#include <QPointer>

namespace tarvello {

namespace {
constexpr QSize cellSize(84, 90);
}

LauncherGridPlaceholderCollectionItem::LauncherGridPlaceholderCollectionItem(QWidget* parent)
    : LauncherGridCollectionViewItem(identifier, parent) {
    resize(cellSize);
    setAccessibleName({});
}

LauncherGridCollectionItem::LauncherGridCollectionItem(QWidget* parent)
    : LauncherGridCollectionViewItem(identifier, parent),
      launcherButton_(new LauncherGridButton(this)) {
    resize(cellSize);
    launcherButton_->setGeometry(rect());
}

void LauncherGridCollectionItem::forwardTileCallbacks() {
    QPointer<LauncherGridCollectionItem> item(this);
    launcherButton_->onActivate = [item](const LauncherGridEntry& entry,
                                         const LauncherGridPointerEvent& event) {
        if (item && item->onActivate) {
            item->onActivate(entry, event);
        }
    };
    launcherButton_->onBeginDrag = [item](const LauncherGridEntry& entry,
                                          const LauncherGridPointerEvent& event,
                                          LauncherGridButton& tile) {
        return item && item->onBeginDrag && item->onBeginDrag(entry, event, tile);
    };
}

void LauncherGridCollectionItem::resizeEvent(QResizeEvent* event) {
    LauncherGridCollectionViewItem::resizeEvent(event);
    launcherButton_->setGeometry(rect());
}

} // namespace tarvello
