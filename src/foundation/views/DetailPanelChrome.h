#pragma once

#include "platform/core/Appearance.h"

#include <QRectF>

class QPainter;

namespace tarvello {

// The look of a detail panel's content (performance, clock, Stash): the glass as a painted
// tint with its tone over it, on the appearance's window colour as the bar's and the
// Launcher's glass (with no blur under it, a see-through panel would leave its text on
// whatever lies behind), the panel border and the content's own one-point outline inside it.
// Colours are stored resolved for one appearance.
struct DetailPanelChrome {
    static constexpr double cornerRadius = 22;
    static constexpr double chromeLineWidth = 1;

    platform::RGBAColor base;
    platform::RGBAColor glassTint;
    platform::RGBAColor toneOverlay;
    platform::RGBAColor border;
    platform::RGBAColor chromeStroke;

    // The shared colours, with the content's own outline colour, for the appearance.
    static DetailPanelChrome resolved(const platform::DynamicColor& chromeStroke,
                                      platform::Appearance appearance);
    void paint(QPainter& painter, const QRectF& bounds) const;

private:
    void paintShape(QPainter& painter, const QRectF& bounds) const;
};

} // namespace tarvello
