#include "bar/ApplicationIconImages.h"

#include "platform/core/DispatchQueue.h"
#include "platform/ui/ApplicationIconPicture.h"
#include "platform/ui/SymbolImage.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tarvello {

namespace {

QImage symbolImage(const std::string& name, double points, double scale) {
    auto symbol = platform::SymbolImage::named(name, points);
    if (!symbol) {
        symbol = platform::SymbolImage::named("macwindow", points);
    }
    if (!symbol) {
        return {};
    }
    auto pixels = static_cast<int>(std::lround(points * scale));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A plate behind the symbol, so it reads as an application icon in either appearance.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 250, 252));
    auto inset = points * 0.06;
    QRectF plate(inset, inset, points - 2 * inset, points - 2 * inset);
    painter.drawRoundedRect(plate, points * 0.22, points * 0.22);
    symbol->draw(painter,
                 plate.adjusted(points * 0.16, points * 0.16, -points * 0.16, -points * 0.16),
                 QColor(60, 64, 72));
    return image;
}

QFileIconProvider& iconProvider() {
    static QFileIconProvider provider;
    return provider;
}

QImage fileIconImage(const std::string& path, double points, double scale) {
    QFileInfo file(QString::fromStdString(path));
    if (!file.exists()) {
        return {};
    }
    auto icon = iconProvider().icon(file);
    if (icon.isNull()) {
        return {};
    }
    auto image =
        icon.pixmap(QSize(static_cast<int>(points), static_cast<int>(points)), scale).toImage();
    return image.isNull() ? QImage() : image;
}

} // namespace

ApplicationIconImages& ApplicationIconImages::shared() {
    static ApplicationIconImages images;
    return images;
}

void ApplicationIconImages::prepare() {
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        static const platform::DispatchQueue queue("co.morvane.Tarvello.icon-types",
                                                   platform::DispatchQueue::Kind::serial,
                                                   platform::QualityOfService::utility);
        // The database is shared and locked inside: the main thread's later look-ups find it read.
        queue.async([] { QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")); });
        iconProvider().icon(QAbstractFileIconProvider::Folder);
    });
}

QImage ApplicationIconImages::image(const platform::ApplicationIconRef& icon, double points,
                                    double scale) {
    if (!icon) {
        return {};
    }
    Key key{icon.get(), static_cast<int>(std::lround(points * scale))};
    auto found = images_.find(key);
    if (found != images_.end() && found->second.icon.lock() == icon) {
        return found->second.image;
    }
    std::erase_if(images_, [](const auto& entry) { return entry.second.icon.expired(); });
    QImage image;
    if (icon->kind == platform::ApplicationIcon::Kind::bundle && icon->bundlePath) {
        image = fileIconImage(*icon->bundlePath, points, scale);
    } else {
        image = platform::applicationIconPicture(*icon, key.pixels);
        image.setDevicePixelRatio(scale);
    }
    if (image.isNull()) {
        image = symbolImage(icon->name, points, scale);
    }
    images_[key] = Entry{icon, image};
    return image;
}

QImage makeDesaturatedIcon(const QImage& source) {
    if (source.isNull() || source.width() <= 0 || source.height() <= 0) {
        return {};
    }
    auto image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            auto pixel = line[x];
            // Rec. 709 luma, then brightness -0.1 on the unpremultiplied colour.
            double luma = 0.2125 * qRed(pixel) + 0.7154 * qGreen(pixel) + 0.0721 * qBlue(pixel);
            int grey = std::clamp(static_cast<int>(std::lround(luma - 25.5)), 0, 255);
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel));
        }
    }
    image.setDevicePixelRatio(source.devicePixelRatio());
    return image;
}

} // namespace tarvello
