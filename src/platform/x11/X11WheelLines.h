#pragma once

#include "platform/desktop/EventTaps.h"

#include <cstdint>

namespace tarvello::platform {

// The whole wheel lines of one axis for scroll events in pixels. A continuous gesture posts many
// small turns: what was too small for a line is carried over to the next, so the gesture moves by
// its whole distance, not by a line per turn. A lone small turn still moves one line.
class X11WheelLines final {
public:
    std::int64_t lines(std::int32_t delta, const ScrollWheelEvent& event);

private:
    double carried_ = 0;
};

} // namespace tarvello::platform
