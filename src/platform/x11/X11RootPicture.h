#pragma once

#include "platform/desktop/WindowCapture.h"

#include <optional>
#include <string>

namespace tarvello::platform {

// The root window's pixels as the X server of `display` shows them, on a connection of the
// caller's own: a whole screen's picture takes no turn of the toolkit's thread. Nothing when the
// server can't be reached or gives no picture in 24 or 32 bits.
std::optional<CapturedImage> rootPictureOf(const std::string& display);

} // namespace tarvello::platform
