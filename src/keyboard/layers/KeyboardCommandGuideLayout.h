#pragma once

#include "keyboard/KeyboardLayerServices.h"
#include "platform/desktop/Geometry.h"
#include "platform/desktop/WindowServer.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvello {

// A small picture of a window region, as fractions of the icon (y from the top).
enum class TileGlyph {
    leftHalf,
    rightHalf,
    topHalf,
    bottomHalf,
    topLeftQuarter,
    topRightQuarter,
    bottomLeftQuarter,
    bottomRightQuarter,
    leftThird,
    centerThird,
    rightThird,
    leftTwoThirds,
    centerTwoThirds,
    rightTwoThirds,
    maximize,
    center,
};

struct TileGlyphRegion {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};
TileGlyphRegion tileGlyphRegion(TileGlyph glyph);

// What one pill of the guide says and in which style; the view draws and measures it.
struct GuidePillContent {
    enum class Style {
        key,     // 13 pt semibold
        label,   // `fontSize` pt medium
        tileKey, // the key, then a thin space and the tile glyph
        legend,  // key and label pairs, separated by dots
    };
    Style style = Style::key;
    std::string text{};
    double fontSize = 13;
    std::optional<TileGlyph> glyph{};
    std::vector<std::pair<std::string, std::string>> legend{};

    bool operator==(const GuidePillContent&) const = default;
};

// A pill in screen coordinates.
struct GuidePill {
    platform::ScreenRect frame;
    GuidePillContent content;
};

// The drawn width of a pill's content, in points.
using GuideTextMeasure = std::function<double(const GuidePillContent&)>;

namespace KeyboardCommandGuideLayout {
inline constexpr double pillHeight = 22;
inline constexpr double pillPadding = 16;
inline constexpr double minimumPillWidth = 26;
inline constexpr double crossOffset = 26;
} // namespace KeyboardCommandGuideLayout

// max(t + 16, 26).
double guidePillWidth(double textWidth);

// The scroll layer: a cross of K J H L over the anchor and three hints below it.
platform::ScreenPoint scrollLayerGuideCentre(const platform::ScreenRect& anchor,
                                             const platform::ScreenRect& area, double lWidth);
std::vector<GuidePill> scrollLayerGuidePills(const platform::ScreenRect& anchor,
                                             const platform::ScreenRect& area,
                                             const GuideTextMeasure& measure);

// The window layer, each group on the placement area (or around the window).
std::vector<GuidePill> tilePlacementPills(const platform::ScreenRect& area,
                                          const GuideTextMeasure& measure);
std::vector<GuidePill> movePills(const platform::ScreenRect& area, const GuideTextMeasure& measure);
std::vector<GuidePill> thirdsPlacementPills(const platform::ScreenRect& area,
                                            const GuideTextMeasure& measure);
// Clamped into the placement area.
std::vector<GuidePill> windowArrowPills(const platform::ScreenRect& window,
                                        const platform::ScreenRect& area,
                                        const GuideTextMeasure& measure);
std::vector<GuidePill> windowActionPills(const platform::ScreenRect& window,
                                         const GuideTextMeasure& measure);
// "move here" on the neighbouring displays; none with one display or when no display holds
// the area.
std::vector<GuidePill> displayMovePills(const platform::ScreenRect& area,
                                        const std::vector<platform::DisplayDescription>& displays,
                                        const GuideTextMeasure& measure);
// The keys no bar legend shows in Dock Launcher Only mode.
GuidePill dockLauncherGuideLegendPill(ScrollModeCommandLayer layer,
                                      const platform::ScreenRect& area,
                                      const GuideTextMeasure& measure);

// Every pill of a guide, in drawing order.
std::vector<GuidePill> commandGuidePills(const KeyboardLayerServices::CommandGuideRequest& request,
                                         const std::vector<platform::DisplayDescription>& displays,
                                         const GuideTextMeasure& measure);

} // namespace tarvello
