#pragma once

#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <optional>

namespace tarvello {

// Where a text-like preview's visible part moves for a navigation key (Home, End, Page Up/Down,
// arrows, by virtual key code), clamped to the document; none for any other key.
std::optional<platform::ScreenPoint>
launcherDocumentScrollOrigin(const platform::ScreenRect& visible,
                             const platform::ScreenRect& documentBounds, bool isFlipped,
                             std::uint16_t keyCode);

} // namespace tarvello
