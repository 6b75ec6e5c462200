#include "platform/ui/TranslucentWindowMask.h"

#include <QRegion>
#include <QWidget>

namespace tarvello::platform {

namespace {

void addVisibleLeaves(const QWidget& window, const QWidget& container, QRegion& region) {
    for (auto* child : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || !child->isVisibleTo(&window)) {
            continue;
        }
        if (child->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            addVisibleLeaves(window, *child, region);
        } else {
            region += QRect(child->mapTo(&window, QPoint(0, 0)), child->size());
        }
    }
}

} // namespace

bool cutWindowToVisibleLeaves(QWidget& window) {
    QRegion region;
    addVisibleLeaves(window, window, region);
    window.setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
    return !region.isEmpty();
}

} // namespace tarvello::platform
