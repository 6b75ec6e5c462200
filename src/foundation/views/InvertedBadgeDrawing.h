#pragma once

#include <QRectF>

#include <string>

class QPainter;

// The inverted key badge of badge mode (the bars' shortcut badges, the Launcher's letters).
// Main thread.
namespace tarvello {

// The capsule inside `bounds`: half a point in from every side, rounded by half its height.
QRectF invertedBadgeCapsule(const QRectF& bounds);
// Letters are centred on their ink, digits and symbols on their metrics.
bool centersBadgeTextOptically(const std::string& normalizedText);
// The capsule in the inverted badge fill with `text` normalised (a single letter upper-cased)
// in the notification-badge font of `pointSize`, in the colours of the current drawing
// appearance. Nothing of the text for a blank one.
void drawInvertedBadge(QPainter& painter, const QRectF& bounds, const std::string& text,
                       double pointSize);

} // namespace tarvello
