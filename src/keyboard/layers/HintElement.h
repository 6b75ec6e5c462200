#pragma once

#include "keyboard/HintDisplayRange.h"
#include "platform/desktop/AXElement.h"
#include "platform/desktop/Geometry.h"

#include <cstddef>
#include <string>

namespace tarvello {

// One element hint mode can label and act on.
struct HintElement {
    platform::AXElement element{};
    // The element's visible part, global with y growing up.
    platform::ScreenRect frameCocoa{};
    // The centre of the visible part in accessibility coordinates: clicks and hit tests go here.
    platform::DesktopPoint axCenter{};
    std::string role{}; // empty when unreadable
    bool supportsPress = false;
    bool isWebContent = false;
    bool isMenuBarExtra = false;
};

// How far one scan of a range may go.
struct HintScanLimits {
    double traversalBudget = 0;
    double occlusionBudget = 0;
    std::size_t maxElements = 0;
    std::size_t maxVisitedNodes = 0;

    static HintScanLimits forRange(HintDisplayRange range);
};

inline HintScanLimits HintScanLimits::forRange(HintDisplayRange range) {
    const auto step = static_cast<std::size_t>(rawValue(range));
    switch (range) {
    case HintDisplayRange::standard:
        return {0.5, 0.35, 600 + 300 * step, 6000 + 3000 * step};
    case HintDisplayRange::expanded:
        return {0.8, 0.5, 600 + 300 * step, 6000 + 3000 * step};
    case HintDisplayRange::wide:
        break;
    }
    return {1.1, 0.65, 600 + 300 * step, 6000 + 3000 * step};
}

} // namespace tarvello
