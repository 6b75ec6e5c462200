#pragma once

#include "platform/desktop/Geometry.h"

#include <optional>

namespace tarvello {

// Rectangles and sizes read from other processes, kept only when they are plausible.

// Finite values, |x| and |y| at most 1,000,000, width and height from 0 to 200,000.
std::optional<platform::DesktopRect> sanitizedWindowFrame(double x, double y, double width,
                                                          double height);
// Finite, greater than 0 and at most 200,000 in both directions.
std::optional<platform::Size> sanitizedWindowSize(double width, double height);

} // namespace tarvello
