#pragma once

#include "stash/StashIcon.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace tarvello {

// Draws a Stash item's or application's icon fitted into `rect`: symbols in `tint`, file and
// application icons from the desktop's icon source, thumbnails as they are. The picture of a
// file's or application's icon is looked up once and kept while it is drawn again and again;
// a thumbnail is decoded once. Main thread.
void drawStashIcon(QPainter& painter, const StashIcon& icon, const QRectF& rect,
                   const QColor& tint);

} // namespace tarvello
