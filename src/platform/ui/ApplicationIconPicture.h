#pragma once

#include "platform/desktop/ApplicationIcon.h"

#include <QImage>

namespace tarvello::platform {

// The picture of an icon a desktop entry names (a theme icon, or a picture file) or of the
// pixels a window handed over, `pixelSide` pixels square at most; a null image for other kinds
// or when the theme has no such icon.
QImage applicationIconPicture(const ApplicationIcon& icon, int pixelSide);

} // namespace tarvello::platform
