#include "platform/ui/TextLine.h"

#include "platform/ui/AppearancePalettes.h"

#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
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

} // namespace

TextLine::TextLine(AttributedText text) : text_(std::move(text)) {
    auto font = layoutFont(text_);
    double factor = font.pointSize / shapingPixelSize;
    QTextLayout layout(text_.text, qFont(font, shapingPixelSize));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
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
