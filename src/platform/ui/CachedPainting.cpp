#include "platform/ui/CachedPainting.h"

#include <QImage>
#include <QPainter>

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

const QImage& cachedImage(std::vector<double> key, QSize pixels, double scale,
                          const std::function<void(QPainter&, const QRectF&)>& paint,
                          const QRectF& size, QPainter::RenderHints hints) {
    static std::list<CachedImage> images;
    for (auto entry = images.begin(); entry != images.end(); ++entry) {
        if (entry->key == key) {
            images.splice(images.begin(), images, entry);
            return images.front().image;
        }
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter imagePainter(&image);
        imagePainter.setRenderHints(hints);
        paint(imagePainter, size);
    }
    images.push_front({std::move(key), std::move(image)});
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
                 const std::function<void(QPainter&, const QRectF&)>& paint) {
    auto scale = wholePixelScale(painter.deviceTransform(), bounds.topLeft());
    QSize pixels(static_cast<int>(std::ceil(bounds.width() * scale - 1e-6)),
                 static_cast<int>(std::ceil(bounds.height() * scale - 1e-6)));
    // A copy drawn at part opacity or in another mode would blend its shapes as one.
    if (scale == 0 || pixels.isEmpty() || painter.opacity() != 1 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        paint(painter, bounds);
        return;
    }
    look.insert(look.end(), {bounds.width(), bounds.height(), scale,
                             static_cast<double>(painter.renderHints())});
    QRectF size(QPointF(), bounds.size());
    const auto& image =
        cachedImage(std::move(look), pixels, scale, paint, size, painter.renderHints());
    painter.drawImage(bounds.topLeft(), image);
}

} // namespace tarvello::platform
