#pragma once

#include "platform/desktop/ImageEncoding.h"

namespace tarvello::platform {

// PNG through the toolkit's image writer. Safe on any thread: it touches no window.
class QtPNGEncoder final : public PNGEncoder {
public:
    std::optional<std::string> encodePNG(const CapturedImage& image) override;
};

} // namespace tarvello::platform
