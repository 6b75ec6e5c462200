#pragma once

#include <QRect>
#include <QRegion>

class QImage;

namespace tarvello::platform {

// The pixels of `area` (in the image's own pixels) to show where nothing blends them in: those at
// least five eighths opaque, and those at least half opaque whose four neighbours are too (not on
// an antialiased edge). An image without an alpha channel is opaque throughout.
QRegion opaquePixels(const QImage& image, const QRect& area);

} // namespace tarvello::platform
