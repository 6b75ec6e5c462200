#pragma once

#include "platform/core/ServiceSlot.h"

#include <optional>
#include <string>

namespace tarvello::platform {

// A small picture of image data: PNG bytes and the pixel size they hold.
struct Thumbnail {
    std::string png;
    int pixelWidth = 0;
    int pixelHeight = 0;
};

// Makes thumbnails of image data from outside (the clipboard, drops). Main thread.
class Thumbnailer {
public:
    virtual ~Thumbnailer() = default;

    // The first image of the data, its orientation applied, scaled so that its longer side is
    // at most `maximumPixelSize`; none when the data cannot be decoded within the limits.
    virtual std::optional<Thumbnail> makeThumbnail(const std::string& data,
                                                   int maximumPixelSize) = 0;

    // Throws std::logic_error when none is installed.
    static Thumbnailer& current();
    static ServiceSlot<Thumbnailer>& serviceSlot();
};

} // namespace tarvello::platform
