#pragma once

#include <QRect>
#include <QRegion>

class QImage;

namespace tarvello::platform {

// The pixels of `area` (in the image's own pixels) that are at least half opaque, in the image's
// pixels. An image without an alpha channel is opaque throughout.
QRegion opaquePixels(const QImage& image, const QRect& area);

} // namespace tarvello::platform
