#pragma once

#include "platform/core/Appearance.h"

#include <QColor>
#include <QPalette>

namespace tarvello::platform {

// The widget palette of each appearance, for the standard widgets of a window that is forced
// to light or dark.
QPalette paletteFor(Appearance appearance);
// Dark when the window background is darker than its text.
Appearance appearanceOfPalette(const QPalette& palette);

QColor toQColor(const RGBAColor& color);
// The variant for `appearance` as a QColor.
QColor resolvedQColor(const DynamicColor& color, Appearance appearance);
// The variant for the current drawing appearance (see `performAsCurrentDrawingAppearance`).
QColor layerQColor(const DynamicColor& color);

} // namespace tarvello::platform
