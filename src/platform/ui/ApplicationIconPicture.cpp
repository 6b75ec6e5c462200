#include "platform/ui/ApplicationIconPicture.h"

#include <QIcon>

#include <cstring>

namespace tarvello::platform {

namespace {

QImage windowPixels(const ApplicationIcon& icon, int pixelSide) {
    auto count =
        static_cast<std::size_t>(icon.pixelWidth) * static_cast<std::size_t>(icon.pixelHeight);
    if (icon.pixelWidth <= 0 || icon.pixelHeight <= 0 || icon.pixels.size() != count) {
        return {};
    }
    QImage image(icon.pixelWidth, icon.pixelHeight, QImage::Format_ARGB32);
    for (int row = 0; row < icon.pixelHeight; ++row) {
        std::memcpy(image.scanLine(row),
                    icon.pixels.data() + static_cast<std::size_t>(row) * icon.pixelWidth,
                    static_cast<std::size_t>(icon.pixelWidth) * 4);
    }
    if (icon.pixelWidth > pixelSide || icon.pixelHeight > pixelSide) {
        image = image.scaled(pixelSide, pixelSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QImage namedPicture(const std::string& name, int pixelSide) {
    auto text = QString::fromStdString(name);
    auto icon = text.startsWith('/') ? QIcon(text) : QIcon::fromTheme(text);
    if (icon.isNull()) {
        return {};
    }
    return icon.pixmap(QSize(pixelSide, pixelSide)).toImage();
}

} // namespace

QImage applicationIconPicture(const ApplicationIcon& icon, int pixelSide) {
    if (pixelSide <= 0) {
        return {};
    }
    switch (icon.kind) {
    case ApplicationIcon::Kind::named:
        return namedPicture(icon.name, pixelSide);
    case ApplicationIcon::Kind::pixels:
        return windowPixels(icon, pixelSide);
    default:
        return {};
    }
}

} // namespace tarvello::platform
