#include "platform/ui/SymbolImage.h"

#include "platform/core/Log.h"
#include "platform/ui/SymbolFontFile.h"
#include "platform/ui/SymbolNames.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRawFont>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace tarvello::platform {

namespace {

constexpr const char* symbolFontFamily = "Material Icons";
// The font's grid is 24 units with a 20-unit live area.
constexpr double imageSidePerPoint = 24.0 / 20.0;
// The glyphs are outlines at one size; they are read at this size and scaled.
constexpr double designPixelSize = 240;

// Outline width added around the glyph, as a share of the point size.
double outlineWidthPerPoint(FontWeight weight) {
    switch (weight) {
    case FontWeight::medium:
        return 0.02;
    case FontWeight::semibold:
        return 0.035;
    case FontWeight::bold:
        return 0.05;
    case FontWeight::regular:
        break;
    }
    return 0;
}

// The installed TrueType file as it is: asked for by family, the font database may answer with
// the packaged WOFF2 copy, which is decompressed at every start.
QRawFont symbolFontFromFile() {
    return QRawFont(SymbolFontFile::installed().take(), designPixelSize, QFont::PreferNoHinting);
}

QRawFont symbolFontByFamily() {
    if (!QFontDatabase::families().contains(symbolFontFamily)) {
        QFontDatabase::addApplicationFont(
            QString::fromStdString(SymbolFontFile::installed().path().string()));
    }
    QFont request(symbolFontFamily);
    request.setPixelSize(static_cast<int>(designPixelSize));
    request.setHintingPreference(QFont::PreferNoHinting);
    return QRawFont::fromFont(request);
}

// Kept to the end of the process: a font made from memory, released after the application has
// gone, leaves the toolkit's face record behind.
const QRawFont* symbolFont() {
    static const QRawFont* font = []() -> const QRawFont* {
        auto raw = symbolFontFromFile();
        if (!raw.isValid() || raw.familyName() != symbolFontFamily) {
            raw = symbolFontByFamily();
        }
        if (!raw.isValid() || raw.familyName() != symbolFontFamily) {
            Log::component("SymbolImage",
                           "the Material Icons font is not installed; symbols draw nothing");
            return nullptr;
        }
        return new QRawFont(raw);
    }();
    return font;
}

} // namespace

struct SymbolImage::Glyph {
    std::string name;
    double pointSize = 0;
    FontWeight weight = FontWeight::regular;
    double side = 0;
    QPainterPath outline;
};

std::optional<SymbolImage> SymbolImage::named(std::string_view name, double pointSize,
                                              FontWeight weight) {
    auto codepoint = symbolCodepoint(name);
    const auto* font = symbolFont();
    if (!codepoint || !font || !(pointSize > 0)) {
        return std::nullopt;
    }
    // One outline per symbol, size and weight for the life of the program: widening a glyph
    // joins two paths, which costs far more than drawing it, and the bar asks for the same
    // symbols at every layout.
    static std::mutex mutex;
    static std::map<std::tuple<std::string, double, FontWeight>, std::shared_ptr<const Glyph>> made;
    std::lock_guard lock(mutex);
    auto key = std::make_tuple(std::string(name), pointSize, weight);
    if (auto found = made.find(key); found != made.end()) {
        return SymbolImage(found->second);
    }
    auto glyphs = font->glyphIndexesForString(QString(QChar(*codepoint)));
    if (glyphs.size() != 1 || glyphs.front() == 0) {
        return std::nullopt;
    }
    auto glyph = std::make_shared<Glyph>();
    glyph->name = std::string(name);
    glyph->pointSize = pointSize;
    glyph->weight = weight;
    glyph->side = pointSize * imageSidePerPoint;

    // The font's origin is on the baseline at the bottom of the grid.
    QTransform toPoints;
    toPoints.scale(glyph->side / designPixelSize, glyph->side / designPixelSize);
    toPoints.translate(0, font->ascent());
    auto outline = toPoints.map(font->pathForGlyph(glyphs.front()));
    if (auto width = outlineWidthPerPoint(weight) * pointSize; width > 0) {
        QPainterPathStroker stroker;
        stroker.setWidth(width);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(Qt::RoundCap);
        outline = outline.united(stroker.createStroke(outline)).simplified();
    }
    glyph->outline = outline;
    // Sizes that follow a view's geometry would otherwise grow it without end.
    if (made.size() >= 256) {
        made.clear();
    }
    made.emplace(std::move(key), glyph);
    return SymbolImage(std::move(glyph));
}

const std::string& SymbolImage::name() const {
    return glyph_->name;
}

double SymbolImage::pointSize() const {
    return glyph_->pointSize;
}

FontWeight SymbolImage::weight() const {
    return glyph_->weight;
}

void SymbolImage::setAccessibilityDescription(std::string text) {
    accessibilityDescription_ = std::move(text);
}

QSizeF SymbolImage::size() const {
    return {glyph_->side, glyph_->side};
}

const QPainterPath& SymbolImage::outline() const {
    return glyph_->outline;
}

void SymbolImage::draw(QPainter& painter, const QRectF& rect, const QColor& tint) const {
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    auto side = std::min(rect.width(), rect.height());
    auto factor = side / glyph_->side;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(factor, factor);
    painter.fillPath(glyph_->outline, tint);
    painter.restore();
}

QImage SymbolImage::image(const QColor& tint, double scale) const {
    auto pixels = std::max(1, qRound(glyph_->side * scale));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, QRectF(QPointF(), size()), tint);
    return image;
}

bool SymbolImage::operator==(const SymbolImage& other) const {
    return name() == other.name() && pointSize() == other.pointSize() &&
           weight() == other.weight() &&
           accessibilityDescription_ == other.accessibilityDescription_;
}

} // namespace tarvello::platform
