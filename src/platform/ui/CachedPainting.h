#pragma once

#include <QImage>
#include <QRectF>

#include <functional>
#include <vector>

class QPainter;

namespace tarvello::platform {

// The first value of each kind of cached drawing's look.
enum class CachedDrawingKind { insetRoundedView = 1, detailPanelChrome = 2 };

// Paints `paint` into `bounds` through a kept image of the same drawing, so shapes that look
// the same from one repaint to the next (card backgrounds, panel chrome) are rasterised once for
// each size and scale and then only copied. `look` holds every value the drawing depends on
// besides the size, led by a number that tells this kind of drawing from the others (see
// CachedDrawingKind). Where the painter's transform is more than a whole-pixel move and an even
// scale, or it paints at part opacity or in another mode, the drawing is painted directly. Main
// thread only.
void paintCached(QPainter& painter, const QRectF& bounds, std::vector<double> look,
                 const std::function<void(QPainter&, const QRectF&)>& paint);

// One drawing whose look changes now and then (a graph's lines), kept as one image while its
// look stays the same and rasterised anew when it changes, with the same rules as
// `paintCached`. `paint` runs off the main thread and must touch no widget: it gets only what
// `look` was made of. Main thread only.
class KeptDrawing final {
public:
    void paint(QPainter& painter, const QRectF& bounds, std::vector<double> look,
               const std::function<void(QPainter&, const QRectF&)>& paint);

private:
    std::vector<double> look_;
    QImage image_;
};

} // namespace tarvello::platform
