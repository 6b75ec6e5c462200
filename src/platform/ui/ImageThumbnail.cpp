#include "platform/ui/ImageThumbnail.h"

#include <QImageReader>

namespace tarvello::platform {

namespace {

// A tiny file may claim a huge picture: decoding is refused above this many pixels.
constexpr qint64 maximumDecodedPixels = 40'000'000;
constexpr int allocationLimitMegabytes = 192;

} // namespace

std::optional<QImage> readImageThumbnail(const QString& path, int maximumPixelSide) {
    QImageReader reader(path);
    return readImageThumbnail(reader, maximumPixelSide);
}

std::optional<QImage> readImageThumbnail(QImageReader& reader, int maximumPixelSide) {
    if (maximumPixelSide <= 0) {
        return std::nullopt;
    }
    reader.setAutoTransform(true);
    reader.setAllocationLimit(allocationLimitMegabytes);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() ||
        qint64(size.width()) * qint64(size.height()) > maximumDecodedPixels) {
        return std::nullopt;
    }
    if (size.width() > maximumPixelSide || size.height() > maximumPixelSide) {
        reader.setScaledSize(size.scaled(maximumPixelSide, maximumPixelSide, Qt::KeepAspectRatio)
                                 .expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    // Orientation may swap the sides after scaling.
    if (image.width() > maximumPixelSide || image.height() > maximumPixelSide) {
        image = image.scaled(maximumPixelSide, maximumPixelSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    }
    return image;
}

} // namespace tarvello::platform
