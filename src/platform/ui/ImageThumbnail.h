#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace tarvello::platform {

// The picture of an image file scaled to fit `maximumPixelSide` square, turned upright as its
// metadata says; none when the file is no readable image or claims a size too large to decode
// safely. Any thread.
std::optional<QImage> readImageThumbnail(const QString& path, int maximumPixelSide);

} // namespace tarvello::platform
