#pragma once

#include <QRect>

#include <vector>

namespace tarvello {

// Qt's raster engine hands a fill of more than about 96 device lines to its thread pool and
// waits for it; on a busy machine waking the pool costs far more than the fill itself. Cut into
// these bands (each line in exactly one), each fill stays on the painting thread, with the same
// pixels.
std::vector<QRect> launcherPaintBands(const QRect& area, double devicePixelRatio);

} // namespace tarvello
