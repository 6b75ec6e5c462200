#pragma once

#include "platform/core/Appearance.h"

class QEvent;
class QWidget;

namespace tarvello {

// Fills the widget with a rounded surface of `fill` and the panel border, under the
// appearance the interface style resolves. Call from its paint event.
void paintRoundedSurface(QWidget& widget, double radius, const platform::DynamicColor& fill);
// A new palette or style is how a window's appearance reaches its views: redraw then.
void redrawOnAppearanceChange(QWidget& widget, const QEvent& event);

} // namespace tarvello
