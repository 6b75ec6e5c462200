#include "keyboard/layers/KeyboardCommandGuideLayout.h"
#include "platform/desktop/KeyNames.h"

#include "keyboard/layers/WindowPlacementGeometry.h"

#include <algorithm>

namespace tarvello {

namespace {

using platform::ScreenPoint;
using platform::ScreenRect;
using Style = GuidePillContent::Style;
namespace L = KeyboardCommandGuideLayout;

constexpr double edgeInset = 16;
constexpr double rowInset = 27;
constexpr double labelSize = 11;
constexpr double displayLabelSize = 12;

GuidePillContent key(std::string text) {
    return {Style::key, platform::keyText(text)};
}

GuidePillContent label(std::string text, double size = labelSize) {
    return {Style::label, platform::keyText(text), size};
}

GuidePillContent tileKey(std::string text, TileGlyph glyph) {
    return {Style::tileKey, platform::keyText(text), 13, glyph};
}

double widthOf(const GuidePillContent& content, const GuideTextMeasure& measure) {
    return guidePillWidth(measure(content));
}

GuidePill centredPill(GuidePillContent content, double cx, double cy,
                      const GuideTextMeasure& measure) {
    double width = widthOf(content, measure);
    return {{cx - width / 2, cy - L::pillHeight / 2, width, L::pillHeight}, std::move(content)};
}

GuidePill pillAt(GuidePillContent content, double x, double y, const GuideTextMeasure& measure) {
    double width = widthOf(content, measure);
    return {{x, y, width, L::pillHeight}, std::move(content)};
}

GuidePill rightAlignedPill(GuidePillContent content, double right, double y,
                           const GuideTextMeasure& measure) {
    double width = widthOf(content, measure);
    return {{right - width, y, width, L::pillHeight}, std::move(content)};
}

// Centred at the point, the centre kept inside the area (lower bound first).
GuidePill clampedGuidePill(GuidePillContent content, ScreenPoint centre, const ScreenRect& area,
                           const GuideTextMeasure& measure) {
    double width = widthOf(content, measure);
    double x = std::min(std::max(centre.x, area.minX() + width / 2), area.maxX() - width / 2);
    double y = std::min(std::max(centre.y, area.minY() + L::pillHeight / 2),
                        area.maxY() - L::pillHeight / 2);
    return centredPill(std::move(content), x, y, measure);
}

void append(std::vector<GuidePill>& pills, std::vector<GuidePill> more) {
    pills.insert(pills.end(), std::make_move_iterator(more.begin()),
                 std::make_move_iterator(more.end()));
}

} // namespace

TileGlyphRegion tileGlyphRegion(TileGlyph glyph) {
    constexpr double third = 1.0 / 3;
    switch (glyph) {
    case TileGlyph::leftHalf:
        return {0, 0, 0.5, 1};
    case TileGlyph::rightHalf:
        return {0.5, 0, 0.5, 1};
    case TileGlyph::topHalf:
        return {0, 0, 1, 0.5};
    case TileGlyph::bottomHalf:
        return {0, 0.5, 1, 0.5};
    case TileGlyph::topLeftQuarter:
        return {0, 0, 0.5, 0.5};
    case TileGlyph::topRightQuarter:
        return {0.5, 0, 0.5, 0.5};
    case TileGlyph::bottomLeftQuarter:
        return {0, 0.5, 0.5, 0.5};
    case TileGlyph::bottomRightQuarter:
        return {0.5, 0.5, 0.5, 0.5};
    case TileGlyph::leftThird:
        return {0, 0, third, 1};
    case TileGlyph::centerThird:
        return {third, 0, third, 1};
    case TileGlyph::rightThird:
        return {2 * third, 0, third, 1};
    case TileGlyph::leftTwoThirds:
        return {0, 0, 2 * third, 1};
    case TileGlyph::centerTwoThirds:
        return {1.0 / 6, 0, 2 * third, 1};
    case TileGlyph::rightTwoThirds:
        return {third, 0, 2 * third, 1};
    case TileGlyph::maximize:
        return {0, 0, 1, 1};
    case TileGlyph::center:
        return {0.22, 0.22, 0.56, 0.56};
    }
    return {0, 0, 1, 1};
}

double guidePillWidth(double textWidth) {
    return std::max(textWidth + L::pillPadding, L::minimumPillWidth);
}

ScreenPoint scrollLayerGuideCentre(const ScreenRect& a, const ScreenRect& v, double lWidth) {
    double half = guidePillWidth(lWidth) / 2 + L::crossOffset;
    double x = std::max(a.minX() + half, std::min(v.maxX() - 74, a.maxX() - 16) - half);
    double y = std::min(a.maxY() - 81, std::max(a.minY() + 0.3 * a.height, a.minY() + 81));
    return {x, y};
}

std::vector<GuidePill> scrollLayerGuidePills(const ScreenRect& anchor, const ScreenRect& area,
                                             const GuideTextMeasure& measure) {
    double lWidth = measure(key("L"));
    auto [x, y] = scrollLayerGuideCentre(anchor, area, lWidth);
    const double step = L::crossOffset;
    std::vector<GuidePill> pills = {
        centredPill(key("K"), x, y + step, measure),
        centredPill(key("J"), x, y - step, measure),
        centredPill(key("H"), x - step, y, measure),
        centredPill(key("L"), x + step, y, measure),
    };
    double right = x + step + guidePillWidth(lWidth) / 2;
    const std::pair<const char*, double> hints[] = {
        {"D U  ½ page", y - 46}, {"S A  area", y - 72}, {"W  window", y - 98}};
    for (const auto& [text, centreY] : hints) {
        pills.push_back(rightAlignedPill(label(text), right, centreY - L::pillHeight / 2, measure));
    }
    return pills;
}

std::vector<GuidePill> tilePlacementPills(const ScreenRect& v, const GuideTextMeasure& measure) {
    enum Column { left, centre, right };
    enum Row { top, middle, bottom };
    struct Entry {
        const char* key;
        TileGlyph glyph;
        Column column;
        Row row;
    };
    const Entry entries[] = {
        {"1", TileGlyph::leftHalf, left, middle},
        {"2", TileGlyph::rightHalf, right, middle},
        {"3", TileGlyph::topHalf, centre, top},
        {"4", TileGlyph::bottomHalf, centre, bottom},
        {"⇧1", TileGlyph::topLeftQuarter, left, top},
        {"⇧2", TileGlyph::topRightQuarter, right, top},
        {"⇧3", TileGlyph::bottomLeftQuarter, left, bottom},
        {"⇧4", TileGlyph::bottomRightQuarter, right, bottom},
    };
    std::vector<GuidePill> pills;
    for (const auto& entry : entries) {
        auto content = tileKey(entry.key, entry.glyph);
        double width = widthOf(content, measure);
        double x = entry.column == left    ? v.minX() + edgeInset + width / 2
                   : entry.column == right ? v.maxX() - edgeInset - width / 2
                                           : v.midX();
        double y = entry.row == top      ? v.maxY() - rowInset
                   : entry.row == bottom ? v.minY() + rowInset
                                         : v.midY();
        pills.push_back(centredPill(std::move(content), x, y, measure));
    }
    return pills;
}

std::vector<GuidePill> movePills(const ScreenRect& v, const GuideTextMeasure& measure) {
    double sideY = v.minY() + 0.3 * v.height;
    double left = v.minX() + edgeInset;
    double right = v.maxX() - edgeInset;
    double topY = v.maxY() - 36;
    double topX = v.minX() + 0.32 * v.width;
    double bottomY = v.minY() + edgeInset;
    double bottomX = v.minX() + 0.4 * v.width;
    auto before = [&](const char* text, double x, double y) {
        return rightAlignedPill(label(text), x - 3, y, measure);
    };
    return {
        pillAt(label("Q ◄"), left, sideY, measure),
        pillAt(label("⇧Q ►"), left, sideY - 26, measure),
        rightAlignedPill(label("W ►"), right, sideY, measure),
        rightAlignedPill(label("⇧W ◄"), right, sideY - 26, measure),
        before("E ▲", topX, topY),
        pillAt(label("⇧E ▼"), topX + 3, topY, measure),
        before("R ▼", bottomX, bottomY),
        pillAt(label("⇧R ▲"), bottomX + 3, bottomY, measure),
    };
}

std::vector<GuidePill> thirdsPlacementPills(const ScreenRect& v, const GuideTextMeasure& measure) {
    struct Entry {
        const char* key;
        TileGlyph glyph;
        double fraction;
        bool top;
    };
    const Entry entries[] = {
        {"5", TileGlyph::leftThird, 0.24, true},
        {"0", TileGlyph::maximize, 0.44, true},
        {"C", TileGlyph::center, 0.56, true},
        {"6", TileGlyph::centerThird, 0.68, true},
        {"7", TileGlyph::rightThird, 0.85, true},
        {"⇧5", TileGlyph::leftTwoThirds, 0.24, false},
        {"⇧6", TileGlyph::centerTwoThirds, 0.66, false},
        {"⇧7", TileGlyph::rightTwoThirds, 0.84, false},
    };
    std::vector<GuidePill> pills;
    for (const auto& entry : entries) {
        pills.push_back(
            centredPill(tileKey(entry.key, entry.glyph), v.minX() + entry.fraction * v.width,
                        entry.top ? v.maxY() - rowInset : v.minY() + rowInset, measure));
    }
    return pills;
}

std::vector<GuidePill> windowArrowPills(const ScreenRect& w, const ScreenRect& v,
                                        const GuideTextMeasure& measure) {
    double g = widthOf(label("K  ↑"), measure) / 2;
    return {
        clampedGuidePill(label("H  ←"), {w.minX() - 6 - g, w.midY()}, v, measure),
        clampedGuidePill(label("L  →"), {w.maxX() + 6 + g, w.midY()}, v, measure),
        clampedGuidePill(label("K  ↑"), {w.midX(), w.maxY() + 17}, v, measure),
        clampedGuidePill(label("J  ↓"), {w.midX(), w.minY() - 17}, v, measure),
    };
}

std::vector<GuidePill> windowActionPills(const ScreenRect& w, const GuideTextMeasure& measure) {
    std::vector<GuidePill> pills;
    double x = w.minX() + 12;
    for (const char* text : {"X", "M", "⇧F"}) {
        pills.push_back(pillAt(label(text), x, w.maxY() - 41, measure));
        x = pills.back().frame.maxX() + 4;
    }
    return pills;
}

std::vector<GuidePill> displayMovePills(const ScreenRect& v,
                                        const std::vector<platform::DisplayDescription>& displays,
                                        const GuideTextMeasure& measure) {
    if (displays.size() < 2) {
        return {};
    }
    auto sorted = sortedScreensLeftToRight(displays);
    auto found = displayHoldingFrame(v, sorted);
    if (!found) {
        return {};
    }
    auto n = sorted.size();
    auto current = *found;
    auto next = (current + 1) % n;
    auto previous = (current + n - 1) % n;
    auto onDisplay = [&](const char* text, std::size_t index) {
        auto centre = sorted[index].frame.center();
        return centredPill(label(text, displayLabelSize), centre.x, centre.y, measure);
    };
    if (n == 2) {
        return {onDisplay(current < next ? "]  move here" : "[  move here", next)};
    }
    return {onDisplay("]  move here", next), onDisplay("[  move here", previous)};
}

GuidePill dockLauncherGuideLegendPill(ScrollModeCommandLayer layer, const ScreenRect& v,
                                      const GuideTextMeasure& measure) {
    GuidePillContent content{Style::legend};
    if (layer == ScrollModeCommandLayer::window) {
        content.legend = {
            {"= −", "size"}, {"⌫", "restore"}, {"P", "screenshot"}, {"esc", "scroll"}};
    } else {
        content.legend = {{"W", "window"}, {"/", "search"}, {"I", "input"}, {"esc", "exit"}};
    }
    double width = widthOf(content, measure);
    return {{v.midX() - width / 2, v.minY() + edgeInset + L::pillHeight + 24 - 11, width,
             L::pillHeight},
            std::move(content)};
}

std::vector<GuidePill> commandGuidePills(const KeyboardLayerServices::CommandGuideRequest& request,
                                         const std::vector<platform::DisplayDescription>& displays,
                                         const GuideTextMeasure& measure) {
    const auto& area = request.placementArea;
    std::vector<GuidePill> pills;
    if (request.layer == ScrollModeCommandLayer::window) {
        append(pills, tilePlacementPills(area, measure));
        append(pills, movePills(area, measure));
        append(pills, thirdsPlacementPills(area, measure));
        append(pills, windowArrowPills(request.windowFrame, area, measure));
        append(pills, windowActionPills(request.windowFrame, measure));
        append(pills, displayMovePills(area, displays, measure));
    } else {
        append(pills, scrollLayerGuidePills(request.targetFrame.value_or(area), area, measure));
    }
    if (request.isDockLauncherMode) {
        pills.push_back(dockLauncherGuideLegendPill(request.layer, area, measure));
    }
    return pills;
}

} // namespace tarvello
