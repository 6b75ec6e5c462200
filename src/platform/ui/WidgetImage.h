#pragma once

#include <QColor>
#include <QImage>

#include <filesystem>
#include <optional>

class QWidget;

namespace tarvello::platform {

// The widget and its children as they paint now, `scale` device pixels per point, over
// `background` (transparent when none). Works for hidden widgets too. A widget with a graphics
// effect is drawn as part of its parent (or, for a window, of a short-lived host), since Qt
// applies effects only there.
QImage renderWidget(QWidget& widget, double scale = 1,
                    std::optional<QColor> background = std::nullopt);
// Renders as above and writes a PNG, creating the missing folders; false when it cannot.
bool writeWidgetPng(QWidget& widget, const std::filesystem::path& file, double scale = 1,
                    std::optional<QColor> background = std::nullopt);

} // namespace tarvello::platform
