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
#include <optional>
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

// The glyphs and advances of the ten digits in one font, looked up once per font and thread.
struct DigitGlyphs {
    QRawFont font;
    QList<quint32> glyphs;
    QList<QPointF> advances;
};

const DigitGlyphs& digitGlyphs(const QRawFont& font) {
    thread_local std::vector<DigitGlyphs> known;
    auto found = std::find_if(known.begin(), known.end(),
                              [&](const DigitGlyphs& entry) { return entry.font == font; });
    if (found != known.end()) {
        return *found;
    }
    auto glyphs = font.glyphIndexesForString(QStringLiteral("0123456789"));
    auto advances = font.advancesForGlyphIndexes(glyphs);
    return known.emplace_back(DigitGlyphs{font, glyphs, advances});
}

// The text with each digit read as 0: lines of one pattern differ only in their digits.
QString digitPattern(const QString& text) {
    auto pattern = text;
    for (auto& character : pattern) {
        if (character >= u'0' && character <= u'9') {
            character = u'0';
        }
    }
    return pattern;
}

// True when the texts differ at most in which digits they hold, place by place.
bool sameDigitPattern(const QString& text, const QString& other) {
    if (text.size() != other.size()) {
        return false;
    }
    auto isDigit = [](QChar character) { return character >= u'0' && character <= u'9'; };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != other[i] && !(isDigit(text[i]) && isDigit(other[i]))) {
            return false;
        }
    }
    return true;
}

// The runs of `twin`, shaped for `twinText`, with the digits of `text` in place of its own, or
// nothing when that would not be the line shaping gives: every character must have its own
// glyph, left to right, each changed digit its font's plain glyph, and the new digit the same
// advance. Only fonts without kerning qualify (the caller's check), as a pair's kerning depends
// on its digits.
std::optional<QList<QGlyphRun>> withDigitsOf(const QString& text, const QString& twinText,
                                             const QList<QGlyphRun>& twin) {
    struct Place {
        qsizetype run;
        qsizetype glyph;
        double x;
    };
    std::vector<Place> places;
    for (qsizetype run = 0; run < twin.size(); ++run) {
        auto positions = twin[run].positions();
        for (qsizetype glyph = 0; glyph < positions.size(); ++glyph) {
            places.push_back({run, glyph, positions[glyph].x()});
        }
    }
    if (static_cast<qsizetype>(places.size()) != text.size()) {
        return std::nullopt;
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const Place& a, const Place& b) { return a.x < b.x; });
    for (std::size_t i = 1; i < places.size(); ++i) {
        if (!(places[i - 1].x < places[i].x)) {
            return std::nullopt;
        }
    }
    auto runs = twin;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == twinText[i]) {
            continue;
        }
        const auto& place = places[static_cast<std::size_t>(i)];
        auto& run = runs[place.run];
        const auto& digits = digitGlyphs(run.rawFont());
        auto from = twinText[i].unicode() - u'0';
        auto to = text[i].unicode() - u'0';
        if (digits.glyphs.size() != 10 || digits.advances.size() != 10) {
            return std::nullopt;
        }
        auto glyphs = run.glyphIndexes();
        if (glyphs[place.glyph] != digits.glyphs[from] || digits.glyphs[to] == 0 ||
            digits.advances[from] != digits.advances[to]) {
            return std::nullopt;
        }
        glyphs[place.glyph] = digits.glyphs[to];
        run.setGlyphIndexes(glyphs);
    }
    return runs;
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
            byPattern_.clear();
            generation_ = generation;
        }
        auto found = index_.find(Key{text, font});
        if (found == index_.end()) {
            return nullptr;
        }
        order_.splice(order_.begin(), order_, found->second);
        return &found->second->second;
    }

    // A reading that moves (a rate, a percentage) keeps its pattern: in a font without kerning
    // its line is a kept line of that pattern with other digit glyphs, so it needs no shaping.
    // Call after `find` missed.
    std::optional<Shaped> derive(const QString& text, const FontSpec& font) {
        if (font.design != FontDesign::monospaced) {
            return std::nullopt;
        }
        auto found = byPattern_.find(Key{digitPattern(text), font});
        if (found == byPattern_.end()) {
            return std::nullopt;
        }
        const auto& [twinKey, twin] = *found->second;
        auto runs = withDigitsOf(text, twinKey.text, twin.runs);
        if (!runs) {
            return std::nullopt;
        }
        return Shaped{std::move(*runs), twin.width};
    }

    void insert(const QString& text, const FontSpec& font, Shaped shaped) {
        Key key{text, font};
        if (index_.contains(key)) {
            return;
        }
        if (order_.size() >= capacity) {
            auto oldest = std::prev(order_.end());
            auto pattern =
                byPattern_.find(Key{digitPattern(oldest->first.text), oldest->first.font});
            if (pattern != byPattern_.end() && pattern->second == oldest) {
                byPattern_.erase(pattern);
            }
            index_.erase(oldest->first);
            order_.pop_back();
        }
        order_.emplace_front(key, std::move(shaped));
        byPattern_.insert_or_assign(Key{digitPattern(text), font}, order_.begin());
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
    // The latest kept line of each digit pattern.
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> byPattern_;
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
    if (auto derived = shapedLines.derive(text_.text, font)) {
        runs_ = derived->runs;
        width_ = derived->width;
    } else {
        shape(font);
    }
    shapedLines.insert(text_.text, font, {runs_, width_});
}

TextLine::TextLine(AttributedText text, QList<QGlyphRun> runs, double width)
    : text_(std::move(text)), runs_(std::move(runs)), width_(width) {}

TextLine TextLine::withText(QString text) const {
    auto attributed = text_;
    attributed.text = std::move(text);
    // The same condition as for a kept line of the pattern: fonts with kerning are shaped.
    if (layoutFont(text_).design == FontDesign::monospaced &&
        sameDigitPattern(attributed.text, text_.text)) {
        if (auto runs = withDigitsOf(attributed.text, text_.text, runs_)) {
            return TextLine(std::move(attributed), std::move(*runs), width_);
        }
    }
    return TextLine(std::move(attributed));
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
