#pragma once

#include "platform/core/ServiceSlot.h"
#include "platform/desktop/WindowCapture.h"

#include <optional>
#include <string>

namespace tarvello::platform {

// Encodes pictures as PNG (the window toolkit's encoder in the program). Any thread.
class PNGEncoder {
public:
    virtual ~PNGEncoder() = default;

    // None when the picture cannot be encoded.
    virtual std::optional<std::string> encodePNG(const CapturedImage& image) = 0;

    // Throws std::logic_error when none is installed.
    static PNGEncoder& current();
    static ServiceSlot<PNGEncoder>& serviceSlot();
};

} // namespace tarvello::platform
