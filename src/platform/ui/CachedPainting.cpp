#include "platform/ui/CachedPainting.h"

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <cmath>
#include <list>

namespace tarvello::platform {

namespace {

// Enough for a panel's chrome and its cards at twice the pixels of a point.
constexpr qsizetype cacheByteBudget = 12 * 1024 * 1024;

struct CachedImage {
    std::vector<double> key;
    QImage image;
};

bool isWhole(double value) {
    return std::abs(value - std::round(value)) < 1e-6;
}

// The scale of a transform that only scales evenly and puts `origin` on a whole pixel, else 0.
double wholePixelScale(const QTransform& transform, QPointF origin) {
    auto mapped = transform.map(origin);
    if (transform.type() > QTransform::TxScale || transform.m11() != transform.m22() ||
        !(transform.m11() > 0) || !isWhole(mapped.x()) || !isWhole(mapped.y())) {
        return 0;
    }
    return transform.m11();
}

using Paint = std::function<void(QPainter&, const QRectF&)>;

// What a kept image is drawn with: its size in points and pixels and the painter's hints.
struct Raster {
    QRectF size;
    QSize pixels;
    double scale = 0;
    QPainter::RenderHints hints;
};

// 0 when the painter cannot take a kept image of `bounds` (see paintCached).
Raster rasterFor(const QPainter& painter, const QRectF& bounds) {
    auto scale = wholePixelScale(painter.deviceTransform(), bounds.topLeft());
    QSize pixels(static_cast<int>(std::ceil(bounds.width() * scale - 1e-6)),
                 static_cast<int>(std::ceil(bounds.height() * scale - 1e-6)));
    // A copy drawn at part opacity or in another mode would blend its shapes as one.
    if (pixels.isEmpty() || painter.opacity() != 1 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        scale = 0;
    }
    return {QRectF(QPointF(), bounds.size()), pixels, scale, painter.renderHints()};
}

void appendRaster(std::vector<double>& look, const Raster& raster) {
    look.insert(look.end(), {raster.size.width(), raster.size.height(), raster.scale,
                             static_cast<double>(raster.hints)});
}

QImage rasterised(const Raster& raster, const Paint& paint) {
    QImage image(raster.pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(raster.scale);
    image.fill(Qt::transparent);
    QPainter imagePainter(&image);
    imagePainter.setRenderHints(raster.hints);
    paint(imagePainter, raster.size);
    return image;
}

// The toolkit's raster engine hands each large antialiased fill of a painting thread to its
// global thread pool in parts and waits for them, but fills in place on one of the pool's own
// threads: a drawing of many strokes rasterised there costs one hand-over instead of several
// for every stroke.
QImage rasterisedInPool(const Raster& raster, const Paint& paint) {
    auto* pool = QThreadPool::globalInstance();
    if (!pool || pool->contains(QThread::currentThread())) {
        return rasterised(raster, paint);
    }
    QImage image;
    QSemaphore done;
    pool->start([&] {
        image = rasterised(raster, paint);
        done.release();
    });
    done.acquire();
    return image;
}

const QImage& cachedImage(std::vector<double> key, const Raster& raster, const Paint& paint) {
    static std::list<CachedImage> images;
    for (auto entry = images.begin(); entry != images.end(); ++entry) {
        if (entry->key == key) {
            images.splice(images.begin(), images, entry);
            return images.front().image;
        }
    }
    images.push_front({std::move(key), rasterised(raster, paint)});
    qsizetype bytes = 0;
    for (auto entry = images.begin(); entry != images.end(); ++entry) {
        bytes += entry->image.sizeInBytes();
        if (bytes > cacheByteBudget && entry != images.begin()) {
            images.erase(entry, images.end());
            break;
        }
    }
    return images.front().image;
}

} // namespace

void paintCached(QPainter& painter, const QRectF& bounds, std::vector<double> look,
                 const Paint& paint) {
    auto raster = rasterFor(painter, bounds);
    if (raster.scale == 0) {
        paint(painter, bounds);
        return;
    }
    appendRaster(look, raster);
    painter.drawImage(bounds.topLeft(), cachedImage(std::move(look), raster, paint));
}

void KeptDrawing::paint(QPainter& painter, const QRectF& bounds, std::vector<double> look,
                        const Paint& paint) {
    auto raster = rasterFor(painter, bounds);
    if (raster.scale == 0) {
        look_.clear();
        image_ = {};
        paint(painter, bounds);
        return;
    }
    appendRaster(look, raster);
    if (look != look_ || image_.isNull()) {
        image_ = rasterisedInPool(raster, paint);
        look_ = std::move(look);
    }
    painter.drawImage(bounds.topLeft(), image_);
}

} // namespace tarvello::platform
