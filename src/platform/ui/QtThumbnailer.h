#pragma once

#include "platform/desktop/Thumbnailer.h"

namespace tarvello::platform {

// Thumbnails through the toolkit's image readers (TIFF through its image-formats plugin), by
// the same rules as those of image files: data that claims a picture too large to decode
// safely is refused before it is decoded.
class QtThumbnailer final : public Thumbnailer {
public:
    std::optional<Thumbnail> makeThumbnail(const std::string& data, int maximumPixelSize) override;
};

} // namespace tarvello::platform
