#pragma once

#include "keyboard/HintDisplayRange.h"
#include "platform/core/Appearance.h"
#include "platform/desktop/Geometry.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// How a label looks for its element's role: the fill and the symbol drawn before the letters.
struct HintControlAppearance {
    enum class Fill { invertedBadge, link, textInput, toggle };
    Fill fill = Fill::invertedBadge;
    std::optional<std::string> symbolName;

    bool operator==(const HintControlAppearance&) const = default;
    static HintControlAppearance forRole(std::string_view role);
};

// The fill of labels of that kind; the inverted badge's follows the appearance.
platform::DynamicColor hintControlFillColor(HintControlAppearance::Fill fill);

inline constexpr double hintLabelHeight = 16;
inline constexpr double hintLabelFontSize = 11;
inline constexpr double hintLabelGlyphAdvance = 15;
inline constexpr std::size_t hintLabelPoolLimit = 256;

// A label's size from the measured width of its upper-cased text.
platform::Size hintLabelSize(double textWidth, bool hasGlyph);

struct HintLabelLayoutInput {
    std::vector<platform::ScreenRect> displays; // frames, global, in the system's order
    std::vector<platform::ScreenRect> elementFrames;
    std::vector<platform::Size> labelSizes;
    std::vector<bool> isMenuBarExtra;
    std::optional<platform::ScreenRect> clipFrame;
};

struct HintLabelPlacement {
    platform::ScreenRect frame; // global
    std::size_t display = 0;    // index into the displays; 0 without any
};

// Places one label per element (the lists cut to the shortest): inside the target window, in
// columns where three or more line up, status items in one row, the rest moved clear of each
// other in reading order.
std::vector<HintLabelPlacement> layoutHintLabels(const HintLabelLayoutInput& input);

// The order labels are settled in: top to bottom, rows within 4 pt left to right. Not a strict
// weak ordering, so it is a stable insertion sort.
std::vector<std::size_t> hintReadingOrder(const std::vector<platform::ScreenRect>& frames);

// Keeps the rectangle's size and moves it inside the bounds; a larger one sits on the minimum
// edge.
platform::ScreenRect clampHintRect(const platform::ScreenRect& rect,
                                   const platform::ScreenRect& bounds);

// "Hint range 2/3".
std::string hintRangeStatusText(HintDisplayRange range);
// The pill in its display's own coordinates: centred 12 pt below the top of the visible frame.
platform::ScreenRect hintRangeStatusFrame(double textWidth, const platform::ScreenRect& display,
                                          const platform::ScreenRect& visibleFrame);

} // namespace tarvello
