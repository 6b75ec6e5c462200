#include "platform/ui/QtFileIconSource.h"

#include "platform/core/DispatchQueue.h"
#include "platform/ui/ImageThumbnail.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include <cmath>

namespace tarvello::platform {

namespace {

double iconScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 2;
}

IconImageRef drawIcon(const std::string& path, double side) {
    const QFileInfo info(QString::fromStdString(path));
    QIcon icon = QFileIconProvider().icon(info);
    if (icon.isNull() && QApplication::style() != nullptr) {
        icon = QApplication::style()->standardIcon(info.isDir() ? QStyle::SP_DirIcon
                                                                : QStyle::SP_FileIcon);
    }
    const double scale = iconScale();
    const int pixels = std::max(1, static_cast<int>(std::ceil(side * scale)));
    QImage image = icon.pixmap(QSize(pixels, pixels)).toImage();
    if (image.isNull()) {
        image = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    image.setDevicePixelRatio(static_cast<double>(image.width()) / std::max(side, 1.0));
    return std::make_shared<QtIconImage>(std::move(image), side);
}

} // namespace

IconImageRef QtFileIconSource::iconForFile(const std::string& path, double side) {
    if (MainQueue::isMainThread()) {
        return drawIcon(path, side);
    }
    return DispatchQueue::main().sync([&] { return drawIcon(path, side); });
}

IconImageRef QtFileIconSource::thumbnail(const std::string& path, double side, double scale) {
    const int pixels = std::max(1, static_cast<int>(std::ceil(side * scale)));
    auto image = readImageThumbnail(QString::fromStdString(path), pixels);
    if (!image) {
        return nullptr;
    }
    image->setDevicePixelRatio(scale);
    return std::make_shared<QtIconImage>(std::move(*image), side);
}

} // namespace tarvello::platform
