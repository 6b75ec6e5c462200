#include "platform/ui/QtPNGEncoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

namespace tarvello::platform {

std::optional<std::string> QtPNGEncoder::encodePNG(const CapturedImage& image) {
    auto count =
        static_cast<std::size_t>(image.pixelWidth) * static_cast<std::size_t>(image.pixelHeight);
    if (image.pixelWidth <= 0 || image.pixelHeight <= 0 || image.pixels.size() != count) {
        return std::nullopt;
    }
    // The pixels stay the caller's: the picture only reads them while it is written.
    QImage picture(reinterpret_cast<const uchar*>(image.pixels.data()), image.pixelWidth,
                   image.pixelHeight, image.pixelWidth * 4, QImage::Format_ARGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        return std::nullopt;
    }
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture)) {
        return std::nullopt;
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace tarvello::platform
