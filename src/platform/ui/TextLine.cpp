#include "platform/ui/TextLine.h"

#include "platform/ui/AppearancePalettes.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tarvello::platform {

namespace {

// Qt shapes text in whole pixel sizes only. Shaping at a large size and scaling the result
// down keeps fractional point sizes exact, as the fonts are unhinted.
constexpr int shapingPixelSize = 512;

FontSpec layoutFont(const AttributedText& text) {
    return text.font.value_or(systemFont(12));
}

// Resizing a raw font makes a new font engine, and every engine rasterises its glyphs anew:
// lines of one font and size share one scaled font, so a label whose text changes draws from
// glyphs already drawn. Each thread keeps its own, as raw fonts are not shared across threads.
QRawFont scaledRawFont(const QRawFont& font, double pixelSize) {
    struct Scaled {
        QRawFont source;
        double pixelSize;
        QRawFont font;
    };
    thread_local std::vector<Scaled> scaled;
    auto found = std::find_if(scaled.begin(), scaled.end(), [&](const Scaled& entry) {
        return entry.pixelSize == pixelSize && entry.source == font;
    });
    if (found != scaled.end()) {
        return found->font;
    }
    auto resized = font;
    resized.setPixelSize(pixelSize);
    scaled.push_back({font, pixelSize, resized});
    return resized;
}

// Raised when the installed fonts change, so lines shaped before then are shaped again.
std::atomic<std::uint64_t> fontGeneration{0};

std::uint64_t currentFontGeneration() {
    static std::once_flag watching;
    if (auto* application = qGuiApp) {
        std::call_once(watching, [application] {
            QObject::connect(application, &QGuiApplication::fontDatabaseChanged,
                             [] { fontGeneration.fetch_add(1, std::memory_order_relaxed); });
        });
    }
    return fontGeneration.load(std::memory_order_relaxed);
}

// Lines already shaped, by text and font, the least recently used dropped first: a label whose
// reading comes back (a percentage, a steady rate) takes its glyphs from here instead of shaping
// them again. Each thread keeps its own, as the glyph runs hold raw fonts.
class ShapedLines final {
public:
    struct Shaped {
        QList<QGlyphRun> runs;
        double width = 0;
    };

    static ShapedLines& forThisThread() {
        thread_local ShapedLines lines;
        return lines;
    }

    const Shaped* find(const QString& text, const FontSpec& font) {
        if (auto generation = currentFontGeneration(); generation != generation_) {
            order_.clear();
            index_.clear();
            generation_ = generation;
        }
        auto found = index_.find(Key{text, font});
        if (found == index_.end()) {
            return nullptr;
        }
        order_.splice(order_.begin(), order_, found->second);
        return &found->second->second;
    }

    void insert(const QString& text, const FontSpec& font, Shaped shaped) {
        Key key{text, font};
        if (index_.contains(key)) {
            return;
        }
        if (order_.size() >= capacity) {
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        order_.emplace_front(key, std::move(shaped));
        index_.emplace(std::move(key), order_.begin());
    }

private:
    static constexpr std::size_t capacity = 512;

    struct Key {
        QString text;
        FontSpec font;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            auto seed = qHash(key.text);
            for (auto part : {std::hash<double>()(key.font.pointSize),
                              static_cast<std::size_t>(key.font.design),
                              static_cast<std::size_t>(key.font.weight),
                              static_cast<std::size_t>(key.font.monospacedDigits)}) {
                seed ^= part + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
            }
            return seed;
        }
    };
    using Entry = std::pair<Key, Shaped>;

    std::list<Entry> order_;
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    std::uint64_t generation_ = 0;
};

} // namespace

TextLine::TextLine(AttributedText text) : text_(std::move(text)) {
    auto font = layoutFont(text_);
    auto& shapedLines = ShapedLines::forThisThread();
    if (const auto* shaped = shapedLines.find(text_.text, font)) {
        runs_ = shaped->runs;
        width_ = shaped->width;
        return;
    }
    shape(font);
    shapedLines.insert(text_.text, font, {runs_, width_});
}

void TextLine::shape(const FontSpec& font) {
    double factor = font.pointSize / shapingPixelSize;
    QTextLayout layout(text_.text, qFont(font, shapingPixelSize));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    // Keeps the glyphs shaped for the line, which glyphRuns() would otherwise shape again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    auto line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) {
        return;
    }
    width_ = line.horizontalAdvance() * factor;
    for (auto run : layout.glyphRuns()) {
        auto positions = run.positions();
        for (auto& position : positions) {
            position = QPointF(position.x(), position.y() - line.ascent()) * factor;
        }
        run.setPositions(positions);
        run.setRawFont(scaledRawFont(run.rawFont(), run.rawFont().pixelSize() * factor));
        runs_.append(run);
    }
    if (font.monospacedDigits) {
        equalizeDigitAdvances();
    }
}

double TextLine::capHeight() const {
    if (text_.text.isEmpty() || !text_.font) {
        return 0;
    }
    auto font = QRawFont::fromFont(qFont(*text_.font, shapingPixelSize));
    font.setPixelSize(text_.font->pointSize);
    return font.capHeight();
}

QRectF TextLine::imageBounds() const {
    QRectF bounds;
    for (const auto& run : runs_) {
        auto font = run.rawFont();
        auto glyphs = run.glyphIndexes();
        auto positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            auto ink = font.pathForGlyph(glyphs[i]).boundingRect();
            if (!ink.isEmpty()) {
                bounds |= ink.translated(positions[i]);
            }
        }
    }
    return bounds;
}

void TextLine::draw(QPainter& painter, QPointF origin) const {
    painter.save();
    painter.setPen(layerQColor(text_.color));
    for (const auto& run : runs_) {
        painter.drawGlyphRun(origin, run);
    }
    painter.restore();
}

// The fonts installed here have proportional figures and Qt cannot switch on their tabular
// ones, so each digit gets the widest digit's advance and sits centred in it.
void TextLine::equalizeDigitAdvances() {
    if (runs_.size() != 1) {
        return;
    }
    auto& run = runs_.front();
    auto font = run.rawFont();
    auto digitGlyphs = font.glyphIndexesForString(QStringLiteral("0123456789"));
    auto digitAdvances = font.advancesForGlyphIndexes(digitGlyphs);
    double cell = 0;
    for (auto advance : digitAdvances) {
        cell = std::max(cell, advance.x());
    }
    auto glyphs = run.glyphIndexes();
    auto positions = run.positions();
    double shift = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        double next = i + 1 < glyphs.size() ? positions[i + 1].x() : width_;
        double advance = next - positions[i].x();
        positions[i].rx() += shift;
        if (digitGlyphs.contains(glyphs[i])) {
            positions[i].rx() += (cell - advance) / 2;
            shift += cell - advance;
        }
    }
    run.setPositions(positions);
    width_ += shift;
}

} // namespace tarvello::platform
