#pragma once

#include "platform/ui/Fonts.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSizeF>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QPainter;
class QRectF;

namespace tarvello::platform {

// A desktop symbol ("lock.fill") drawn from the Material Icons font, whose glyph stands for it
// in `symbolNames()`. At point size P the drawing is about P points high in a square image
// of 1.2 P: the font draws on a 24-unit grid with a 2-unit margin. The font has one weight, so
// heavier weights outline the glyph. Main thread (the font database is Qt's).
class SymbolImage final {
public:
    // None when the name is unknown or the symbol font or its glyph is missing.
    static std::optional<SymbolImage> named(std::string_view name, double pointSize = 13,
                                            FontWeight weight = FontWeight::regular);

    const std::string& name() const;
    double pointSize() const;
    FontWeight weight() const;
    // What a screen reader says for it; empty unless given.
    const std::string& accessibilityDescription() const { return accessibilityDescription_; }
    void setAccessibilityDescription(std::string text);

    // In points.
    QSizeF size() const;
    // The filled outline, in points within (0, 0, size).
    const QPainterPath& outline() const;

    // Fills the symbol with `tint`, scaled proportionally up or down to fit `rect` and centred.
    void draw(QPainter& painter, const QRectF& rect, const QColor& tint) const;
    // The symbol alone, `scale` device pixels per point (the image says so, so it paints at its
    // size in points).
    QImage image(const QColor& tint, double scale = 1) const;

    bool operator==(const SymbolImage& other) const;

private:
    struct Glyph;
    explicit SymbolImage(std::shared_ptr<const Glyph> glyph) : glyph_(std::move(glyph)) {}

    std::shared_ptr<const Glyph> glyph_;
    std::string accessibilityDescription_;
};

} // namespace tarvello::platform
