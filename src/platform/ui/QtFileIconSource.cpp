#include "platform/ui/QtFileIconSource.h"

#include "platform/core/DispatchQueue.h"
#include "platform/ui/ImageThumbnail.h"
#include "platform/ui/SymbolImage.h"

#include <QApplication>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextStream>

#include <cmath>

namespace tarvello::platform {

namespace {

double iconScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 2;
}

// Names without a theme of their own are looked up in hicolor, then among the loose pictures.
void prepareIconThemeLookup() {
    static const bool prepared = [] {
        if (QIcon::themeName().isEmpty()) {
            QIcon::setThemeName("hicolor");
        }
        auto paths = QIcon::fallbackSearchPaths();
        if (!paths.contains("/usr/share/pixmaps")) {
            paths.append("/usr/share/pixmaps");
            QIcon::setFallbackSearchPaths(paths);
        }
        return true;
    }();
    (void)prepared;
}

// The Icon key of the entry's main group; empty when there is none.
QString desktopEntryIconName(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QTextStream lines(&file);
    bool inMainGroup = false;
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
        } else if (inMainGroup && line.startsWith("Icon=")) {
            return line.mid(5).trimmed();
        }
    }
    return {};
}

QIcon desktopEntryIcon(const QString& path) {
    const QString name = desktopEntryIconName(path);
    if (name.isEmpty()) {
        return {};
    }
    if (QFileInfo(name).isAbsolute()) {
        return QFileInfo::exists(name) ? QIcon(name) : QIcon();
    }
    prepareIconThemeLookup();
    return QIcon::fromTheme(name);
}

bool hasSuffix(const QString& path, const char* suffix) {
    return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// A plate with the applications symbol, for an application that has no icon to show.
QImage genericApplicationImage(double side, double scale) {
    const int pixels = std::max(1, static_cast<int>(std::ceil(side * scale)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(static_cast<double>(pixels) / std::max(side, 1.0));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = side * 0.08;
    const QRectF plate(inset, inset, side - 2 * inset, side - 2 * inset);
    painter.setPen(QPen(QColor(0, 0, 0, 40), std::max(side / 60, 0.5)));
    painter.setBrush(QColor(246, 247, 250));
    painter.drawRoundedRect(plate, side * 0.2, side * 0.2);
    if (auto symbol = SymbolImage::named("square.grid.2x2.fill", side)) {
        const double margin = side * 0.24;
        symbol->draw(painter, plate.adjusted(margin, margin, -margin, -margin),
                     QColor(96, 102, 114));
    }
    return image;
}

QIcon fileIcon(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && hasSuffix(path, ".desktop")) {
        if (QIcon icon = desktopEntryIcon(path); !icon.isNull()) {
            return icon;
        }
        return {};
    }
    QIcon icon = QFileIconProvider().icon(info);
    if (icon.isNull() && QApplication::style() != nullptr) {
        icon = QApplication::style()->standardIcon(info.isDir() ? QStyle::SP_DirIcon
                                                                : QStyle::SP_FileIcon);
    }
    return icon;
}

IconImageRef drawIcon(const std::string& path, double side) {
    const QString file = QString::fromStdString(path);
    const double scale = iconScale();
    const int pixels = std::max(1, static_cast<int>(std::ceil(side * scale)));
    // Applications are bundles or desktop entries; one that is absent or shows nothing still
    // looks like an application.
    const bool isApplication = hasSuffix(file, ".app") || hasSuffix(file, ".desktop");
    QImage image;
    if (!isApplication || QFileInfo::exists(file)) {
        image = fileIcon(file).pixmap(QSize(pixels, pixels)).toImage();
    }
    if (image.isNull() && isApplication) {
        image = genericApplicationImage(side, scale);
    }
    if (image.isNull()) {
        image = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    image.setDevicePixelRatio(static_cast<double>(image.width()) / std::max(side, 1.0));
    return std::make_shared<QtIconImage>(std::move(image), side);
}

} // namespace

QImage iconQImage(const IconImageRef& icon) {
    const auto* image = dynamic_cast<const QtIconImage*>(icon.get());
    return image ? image->image : QImage();
}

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
