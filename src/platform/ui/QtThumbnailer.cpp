#include "platform/ui/QtThumbnailer.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace tarvello::platform {

namespace {

bool exceedsAllocationLimit(const QSize& size) {
    constexpr double bytesPerPixel = 4;
    return static_cast<double>(size.width()) * size.height() * bytesPerPixel >
           QtThumbnailer::allocationLimitMegabytes * 1024.0 * 1024.0;
}

QSize fittedSize(const QSize& size, int maximumPixelSize) {
    int longer = std::max(size.width(), size.height());
    if (longer <= maximumPixelSize) {
        return size;
    }
    double scale = static_cast<double>(maximumPixelSize) / longer;
    return {std::max(1, static_cast<int>(std::lround(size.width() * scale))),
            std::max(1, static_cast<int>(std::lround(size.height() * scale)))};
}

} // namespace

std::optional<Thumbnail> QtThumbnailer::makeThumbnail(const std::string& data,
                                                      int maximumPixelSize) {
    if (data.empty() || maximumPixelSize <= 0) {
        return std::nullopt;
    }
    auto bytes = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImageReader::setAllocationLimit(allocationLimitMegabytes);
    reader.setAutoTransform(true);
    auto size = reader.size();
    if (size.isValid()) {
        if (exceedsAllocationLimit(size)) {
            return std::nullopt;
        }
        reader.setScaledSize(fittedSize(size, maximumPixelSize));
    }
    auto image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    if (std::max(image.width(), image.height()) > maximumPixelSize) {
        image = image.scaled(fittedSize(image.size(), maximumPixelSize), Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    }
    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    if (!image.save(&output, "PNG")) {
        return std::nullopt;
    }
    return Thumbnail{png.toStdString(), image.width(), image.height()};
}

} // namespace tarvello::platform
