#pragma once

#include "platform/desktop/Thumbnailer.h"

namespace tarvello::platform {

// Thumbnails through the toolkit's image readers (TIFF through its image-formats plugin). Data
// that claims a picture larger than the allocation limit is refused before it is decoded.
class QtThumbnailer final : public Thumbnailer {
public:
    static constexpr int allocationLimitMegabytes = 256;

    std::optional<Thumbnail> makeThumbnail(const std::string& data, int maximumPixelSize) override;
};

} // namespace tarvello::platform
