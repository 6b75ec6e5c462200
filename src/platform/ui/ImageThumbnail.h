#pragma once

#include <QImage>
#include <QString>

class QImageReader;

#include <optional>

namespace tarvello::platform {

// The picture of an image file scaled to fit `maximumPixelSide` square, turned upright as its
// metadata says; none when the file is no readable image or claims a size too large to decode
// safely. Any thread.
std::optional<QImage> readImageThumbnail(const QString& path, int maximumPixelSide);
// The same for image data of any source (the clipboard, a drop) given to a reader.
std::optional<QImage> readImageThumbnail(QImageReader& reader, int maximumPixelSide);

} // namespace tarvello::platform
