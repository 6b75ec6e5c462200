#pragma once

#include "platform/desktop/FileIcons.h"

#include <QImage>

namespace tarvello::platform {

// An icon or thumbnail as a device-pixel image that paints at its side in points.
struct QtIconImage final : IconImage {
    QtIconImage(QImage image, double side) : image(std::move(image)), pointSide(side) {}
    double side() const override { return pointSide; }

    QImage image;
    double pointSide;
};

// The picture of an icon this source made; a null image for none or another source's.
QImage iconQImage(const IconImageRef& icon);

// File icons from the window toolkit's file icon provider (the icon theme), drawn on the main
// thread since icons are GUI-only; thumbnails of image files read at the asked size on the
// calling thread.
class QtFileIconSource final : public FileIconSource {
public:
    IconImageRef iconForFile(const std::string& path, double side) override;
    IconImageRef thumbnail(const std::string& path, double side, double scale) override;
};

} // namespace tarvello::platform
