#include "stash/views/StashIconPainter.h"

#include "platform/desktop/FileIcons.h"
#include "platform/ui/QtFileIconSource.h"
#include "platform/ui/SymbolImage.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>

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

// The pictures of the icons drawn lately: a row repaints on every hover and scroll, and looking
// a file's icon up reads the disk. A file's or application's icon is kept by its path and size,
// a thumbnail by the picture itself (held, so its address names it alone). Main thread.
class DrawnIcons final {
public:
    static DrawnIcons& shared() {
        static auto* icons = new DrawnIcons;
        return *icons;
    }

    const QImage& image(const StashIcon& icon, double side) {
        Key key{icon.kind, icon.kind == StashIcon::Kind::thumbnail ? std::string() : icon.path,
                icon.kind == StashIcon::Kind::thumbnail ? 0 : qRound(side * 8),
                icon.kind == StashIcon::Kind::thumbnail ? icon.thumbnail : nullptr};
        auto found = drawn_.find(key);
        if (found == drawn_.end()) {
            if (drawn_.size() >= capacity) {
                forgetOldest();
            }
            found = drawn_.emplace(std::move(key), Drawn{picture(icon, side), 0}).first;
        }
        found->second.lastUse = ++uses_;
        return found->second.image;
    }

private:
    static constexpr std::size_t capacity = 256;

    struct Key {
        StashIcon::Kind kind;
        std::string path;
        int side;
        std::shared_ptr<const platform::Thumbnail> thumbnail;
        bool operator<(const Key& other) const {
            return std::tie(kind, path, side, thumbnail) <
                   std::tie(other.kind, other.path, other.side, other.thumbnail);
        }
    };
    struct Drawn {
        QImage image;
        std::uint64_t lastUse;
    };

    static QImage picture(const StashIcon& icon, double side) {
        if (icon.kind == StashIcon::Kind::thumbnail) {
            return icon.thumbnail
                       ? QImage::fromData(QByteArray::fromStdString(icon.thumbnail->png), "PNG")
                       : QImage();
        }
        return desktopIcon(icon.path, side);
    }

    void forgetOldest() {
        auto oldest =
            std::min_element(drawn_.begin(), drawn_.end(), [](const auto& a, const auto& b) {
                return a.second.lastUse < b.second.lastUse;
            });
        drawn_.erase(oldest);
    }

    std::map<Key, Drawn> drawn_;
    std::uint64_t uses_ = 0;
};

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
    case StashIcon::Kind::thumbnail:
        drawFitted(painter, DrawnIcons::shared().image(icon, rect.width()), rect);
        break;
    }
}

} // namespace tarvello
