#include "stash/views/StashIconPainter.h"

#include "platform/desktop/FileIcons.h"
#include "platform/ui/QtFileIconSource.h"
#include "platform/ui/SymbolImage.h"

#include <QImage>
#include <QPainter>

#include <stdexcept>

namespace tarvello {

namespace {

void drawFitted(QPainter& painter, const QImage& image, const QRectF& rect) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return;
    }
    QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
    QRectF target(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2,
                  size.width(), size.height());
    painter.drawImage(target, image);
}

QImage desktopIcon(const std::string& path, double side) {
    try {
        return platform::iconQImage(platform::FileIconSource::current().iconForFile(path, side));
    } catch (const std::logic_error&) {
        return {}; // no icon source installed
    }
}

} // namespace

void drawStashIcon(QPainter& painter, const StashIcon& icon, const QRectF& rect,
                   const QColor& tint) {
    switch (icon.kind) {
    case StashIcon::Kind::symbol: {
        auto symbol = platform::SymbolImage::named(icon.symbolName, rect.height() * 0.8);
        if (!symbol && icon.fallbackSymbolName) {
            symbol = platform::SymbolImage::named(*icon.fallbackSymbolName, rect.height() * 0.8);
        }
        if (symbol) {
            symbol->draw(painter, rect, tint);
        }
        break;
    }
    case StashIcon::Kind::fileIcon:
    case StashIcon::Kind::applicationIcon:
        drawFitted(painter, desktopIcon(icon.path, rect.width()), rect);
        break;
    case StashIcon::Kind::thumbnail:
        if (icon.thumbnail) {
            drawFitted(painter,
                       QImage::fromData(QByteArray::fromStdString(icon.thumbnail->png), "PNG"),
                       rect);
        }
        break;
    }
}

} // namespace tarvello
