#include "platform/ui/QtThumbnailer.h"

#include "platform/ui/ImageThumbnail.h"

#include <QBuffer>
#include <QImageReader>

namespace tarvello::platform {

std::optional<Thumbnail> QtThumbnailer::makeThumbnail(const std::string& data,
                                                      int maximumPixelSize) {
    auto bytes = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    auto image = readImageThumbnail(reader, maximumPixelSize);
    if (!image) {
        return std::nullopt;
    }
    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    if (!image->save(&output, "PNG")) {
        return std::nullopt;
    }
    return Thumbnail{png.toStdString(), image->width(), image->height()};
}

} // namespace tarvello::platform
