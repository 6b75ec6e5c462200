#pragma once

#include "platform/core/Appearance.h"
#include "platform/ui/Fonts.h"

#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace tarvello::platform {

// A text with one font and one colour over its whole range. Without a font it is laid out in
// the 12-point system font but counts as having no font metrics.
struct AttributedText {
    QString text;
    std::optional<FontSpec> font;
    DynamicColor color;
};

// One line of shaped text. Coordinates are in points relative to the line origin, which sits
// on the baseline at the left edge; y grows downwards as in Qt.
class TextLine final {
public:
    explicit TextLine(AttributedText text);

    // This line with `text` in its place, in the same font and colour. A text that differs from
    // this one only in its digits takes this line's glyphs with the digits swapped, as a reading
    // that moves would: no lookup in, or addition to, the lines kept for the thread.
    TextLine withText(QString text) const;

    const AttributedText& attributedText() const { return text_; }
    double typographicWidth() const { return width_; }
    // Of the font at the first character: 0 for an empty text or one without a font.
    double capHeight() const;
    // The shaped glyphs, one run per font, positioned relative to the line origin.
    const QList<QGlyphRun>& glyphRuns() const { return runs_; }
    // The union of the glyphs' outlines; empty when no glyph has ink.
    QRectF imageBounds() const;
    // Draws the line with its origin at `origin`, in the colour resolved under the current
    // drawing appearance.
    void draw(QPainter& painter, QPointF origin) const;

private:
    TextLine(AttributedText text, QList<QGlyphRun> runs, double width);
    void shape(const FontSpec& font);
    void equalizeDigitAdvances();

    AttributedText text_;
    QList<QGlyphRun> runs_;
    double width_ = 0;
};

} // namespace tarvello::platform
