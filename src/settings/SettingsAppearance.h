#pragma once

#include "platform/core/Appearance.h"

#include <QColor>

class QWidget;

namespace tarvello {

// Gives the settings window the appearance of the interface style (none follows the system);
// nothing when it already has it, so a refresh repaints nothing.
void applyInterfaceStyleAppearance(QWidget& window);

// A sheet looks like the window it is on.
void applyAppearanceOfWindow(QWidget& sheet, const QWidget& window);

// `color` as `view` draws it now.
QColor settingsColor(const platform::DynamicColor& color, const QWidget& view);

} // namespace tarvello
