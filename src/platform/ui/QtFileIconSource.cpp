#include "platform/ui/QtFileIconSource.h"

#include "platform/core/DispatchQueue.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageThumbnail.h"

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
#include <cstdint>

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

// The value of `key` ("Icon=") in the entry's main group; empty when there is none.
QString desktopEntryValue(const QString& path, QLatin1String key) {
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
        } else if (inMainGroup && line.startsWith(key)) {
            return line.mid(key.size()).trimmed();
        }
    }
    return {};
}

QIcon desktopEntryIcon(const QString& path) {
    const QString name = desktopEntryValue(path, QLatin1String("Icon="));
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

// The application's name: a desktop entry's Name ("UXTerm" for ".../debian-uxterm.desktop"),
// else as the file names it ("Font Book" for ".../Font Book.app").
QString applicationName(const QString& path) {
    if (hasSuffix(path, ".desktop")) {
        if (QString name = desktopEntryValue(path, QLatin1String("Name=")); !name.isEmpty()) {
            return name;
        }
    }
    QString name = QFileInfo(path).fileName();
    const auto dot = name.lastIndexOf('.');
    return dot > 0 ? name.left(dot) : name;
}

// A hue of its own for each name, the same in every run (QHash is seeded per process).
int hueOfName(const QString& name) {
    std::uint32_t hash = 2166136261u;
    for (const char byte : name.toUtf8()) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
    }
    return static_cast<int>(hash % 360);
}

// A plate with the application's initial, tinted by its name, for an application that has no
// icon to show: a page of such applications still tells them apart.
QImage genericApplicationImage(const QString& path, double side, double scale) {
    const int pixels = std::max(1, static_cast<int>(std::ceil(side * scale)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(static_cast<double>(pixels) / std::max(side, 1.0));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = side * 0.08;
    const QRectF plate(inset, inset, side - 2 * inset, side - 2 * inset);
    const QString name = applicationName(path);
    const int hue = hueOfName(name);
    painter.setPen(QPen(QColor(0, 0, 0, 40), std::max(side / 60, 0.5)));
    painter.setBrush(QColor::fromHsv(hue, 70, 245));
    painter.drawRoundedRect(plate, side * 0.2, side * 0.2);
    const auto codePoints = name.trimmed().toUcs4();
    if (!codePoints.isEmpty()) {
        const QString initial =
            QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), 1)
                .toUpper();
        painter.setFont(qFont(systemFont(side * 0.4, FontWeight::semibold),
                              std::max(1, static_cast<int>(std::lround(side * 0.4)))));
        painter.setPen(QColor::fromHsv(hue, 170, 120));
        painter.drawText(plate, Qt::AlignCenter, initial);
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
        image = genericApplicationImage(file, side, scale);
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
