#include "foundation/views/DetailPanelChrome.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/CachedPainting.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

namespace tarvello {

DetailPanelChrome DetailPanelChrome::resolved(const platform::DynamicColor& chromeStroke,
                                              platform::Appearance appearance) {
    auto resolve = [&](const platform::DynamicColor& color) {
        return TarvelloSettings::resolvedCGColor(color, appearance);
    };
    const QColor window = platform::paletteFor(appearance).color(QPalette::Window);
    return {{window.redF(), window.greenF(), window.blueF(), 1},
            resolve(TarvelloPalette::detailPanelGlassTintColor()),
            resolve(TarvelloPalette::detailPanelToneOverlayColor()),
            resolve(TarvelloPalette::panelBorderColor()),
            resolve(chromeStroke)};
}

void DetailPanelChrome::paint(QPainter& painter, const QRectF& bounds) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    std::vector<double> look{static_cast<double>(platform::CachedDrawingKind::detailPanelChrome)};
    for (const auto& color : {base, glassTint, toneOverlay, border, chromeStroke}) {
        look.insert(look.end(), {color.red, color.green, color.blue, color.alpha});
    }
    platform::paintCached(
        painter, bounds, std::move(look),
        [this](QPainter& painter, const QRectF& bounds) { paintShape(painter, bounds); });
    painter.restore();
}

void DetailPanelChrome::paintShape(QPainter& painter, const QRectF& bounds) const {
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(shape, platform::toQColor(base));
    painter.fillPath(shape, platform::toQColor(glassTint));
    painter.fillPath(shape, platform::toQColor(toneOverlay));
    QPainterPath outer;
    outer.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                         cornerRadius - 0.5);
    painter.strokePath(outer, QPen(platform::toQColor(border), 1));
    // The content's outline runs inside the border: inset by half the line and one point.
    auto inset = chromeLineWidth / 2 + 1;
    auto radius = std::max(cornerRadius - inset, 0.0);
    QPainterPath stroke;
    stroke.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.strokePath(stroke, QPen(platform::toQColor(chromeStroke), chromeLineWidth));
}

} // namespace tarvello
