#pragma once

#include "platform/desktop/AXElement.h"
#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tarvello {

// The window a scan started from. Rectangles here are in accessibility coordinates.
struct ScrollModeFocusedWindowCandidate {
    platform::AXElement focusedWindow;
    std::optional<std::uint32_t> windowIdentifier;
};

// A web area of the scanned window, with the element that held focus at scan time.
struct ScrollModeWebContentFocusCandidate {
    platform::AXElement focusedWindow;
    platform::AXElement initiallyFocusedElement;
    platform::AXElement webArea;
};

struct ScrollModeScrollAreaSnapshot {
    ScrollModeFocusedWindowCandidate focusedWindowCandidate;
    std::optional<std::uint32_t> windowIdentifier;
    platform::DesktopRect windowFrame;
    // In reading order: columns left to right, top to bottom within one.
    std::vector<platform::DesktopRect> targets;
    // The focused element's frame, when the scan started from the focus and it has one.
    std::optional<platform::DesktopRect> focusedElementFrame;
    bool containsWebContent = false;
    std::optional<platform::DesktopRect> webContentFrame;
    std::optional<ScrollModeWebContentFocusCandidate> webContentFocusCandidate;
};

} // namespace tarvello
