#include "launcher/catalog/LauncherDisplayDescriptor.h"
#include "launcher/catalog/LauncherDockDisplayDescriptor.h"
#include "launcher/catalog/LauncherDockEdge.h"
#include "launcher/catalog/LauncherDockIconAnchor.h"
#include "launcher/catalog/LauncherDockPanelResolution.h"
#include "launcher/catalog/LauncherKeyboardDockPresentationCoordinator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tarvello::platform {

static void PrintTo(const ScreenRect& rect, std::ostream* out) {
    *out << "(" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << ")";
}

} // namespace tarvello::platform

namespace tarvello {

namespace {

using Display = LauncherDisplayDescriptor;
using IDs = std::vector<std::uint32_t>;

IDs idsOf(const std::vector<Display>& displays) {
    IDs ids;
    for (const auto& display : displays) {
        ids.push_back(display.displayID);
    }
    return ids;
}

TEST(LauncherPanelPlacementTest, DisplayOrderToleratesOnePoint) {
    const Display lowRight{7, {1, 0, 100, 100}};
    const Display highLeft{3, {0, 500, 100, 100}};
    const Display farRight{1, {101.5, -900, 100, 100}};
    EXPECT_EQ(idsOf(Display::orderedUnique({highLeft, farRight, lowRight})), (IDs{7, 3, 1}));
    // Same corner: the smaller identifier first.
    EXPECT_EQ(idsOf(Display::orderedUnique({{9, {0, 0, 10, 10}}, {2, {0.5, 0.5, 10, 10}}})),
              (IDs{2, 9}));
    // A repeated identifier keeps its first entry.
    const auto unique = Display::orderedUnique({{4, {500, 0, 10, 10}}, {4, {0, 0, 10, 10}}});
    ASSERT_EQ(unique.size(), 1u);
    EXPECT_EQ(unique[0].frame.x, 500);
}

TEST(LauncherPanelPlacementTest, PreferredAndNextDisplay) {
    const std::vector<Display> displays = {
        {30, {2000, 0, 100, 100}}, {10, {0, 0, 100, 100}}, {20, {1000, 0, 100, 100}}};
    EXPECT_EQ(Display::preferredDisplayID(20, 30, 10, displays), 20u);
    EXPECT_EQ(Display::preferredDisplayID(99, 30, 10, displays), 30u);
    EXPECT_EQ(Display::preferredDisplayID(99, std::nullopt, 10, displays), 10u);
    EXPECT_EQ(Display::preferredDisplayID(99, 98, 97, displays), 10u); // first in order
    EXPECT_EQ(Display::preferredDisplayID(1, 2, 3, {}), std::nullopt);

    EXPECT_EQ(Display::nextDisplayID(10, displays), 20u);
    EXPECT_EQ(Display::nextDisplayID(30, displays), 10u); // wraps
    EXPECT_EQ(Display::nextDisplayID(77, displays), 10u);
    EXPECT_EQ(Display::nextDisplayID(std::nullopt, displays), 10u);
    EXPECT_EQ(Display::nextDisplayID(10, {{10, {0, 0, 100, 100}}}), std::nullopt);
}

TEST(LauncherPanelPlacementTest, UsableIconFrames) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(validDockIconFrame({10, 20, 30, 40}));
    for (const platform::ScreenRect& rect : std::vector<platform::ScreenRect>{
             {0, 0, 0, 10}, {0, 0, 10, -1}, {nan, 0, 10, 10}, {0, inf, 10, 10}, {0, 0, inf, 10}}) {
        EXPECT_FALSE(validDockIconFrame(rect)) << rect.x << " " << rect.y << " " << rect.width;
    }
}

TEST(LauncherPanelPlacementTest, DisplayForIcon) {
    const LauncherDockDisplayDescriptor left{1, {0, 0, 1000, 800}, {0, 0, 1000, 775}};
    const LauncherDockDisplayDescriptor right{2, {1100, 0, 1000, 800}, {1100, 0, 1000, 775}};
    const std::vector displays = {left, right};
    EXPECT_EQ(LauncherDockDisplayDescriptor::displayForIcon(displays, {1500, 0, 50, 50}), right);
    // Centre in the gap between the displays: the larger overlap wins.
    EXPECT_EQ(LauncherDockDisplayDescriptor::displayForIcon(displays, {980, 0, 100, 50}), left);
    EXPECT_EQ(LauncherDockDisplayDescriptor::displayForIcon(displays, {1020, 0, 100, 50}), right);
    // Equal overlaps keep the earlier display.
    EXPECT_EQ(LauncherDockDisplayDescriptor::displayForIcon(displays, {990, 0, 120, 50}), left);
    // Touching along an edge only is no overlap.
    EXPECT_EQ(LauncherDockDisplayDescriptor::displayForIcon(displays, {1000, 0, 100, 50}),
              std::nullopt);
}

TEST(LauncherPanelPlacementTest, NearestEdgeAndEdgePoint) {
    const platform::ScreenRect display{0, 0, 1000, 800};
    EXPECT_EQ(nearestLauncherDockEdge(platform::ScreenRect{480, 0, 40, 40}, std::nullopt, display),
              LauncherDockEdge::bottom);
    EXPECT_EQ(nearestLauncherDockEdge(platform::ScreenRect{0, 380, 40, 40}, std::nullopt, display),
              LauncherDockEdge::left);
    EXPECT_EQ(
        nearestLauncherDockEdge(platform::ScreenRect{960, 380, 40, 40}, std::nullopt, display),
        LauncherDockEdge::right);
    // The icon's centre wins over the point.
    EXPECT_EQ(nearestLauncherDockEdge(platform::ScreenRect{960, 380, 40, 40},
                                      platform::ScreenPoint{500, 0}, display),
              LauncherDockEdge::right);
    // Ties: bottom before left, left before right.
    EXPECT_EQ(nearestLauncherDockEdge(std::nullopt, platform::ScreenPoint{50, 50}, display),
              LauncherDockEdge::bottom);
    EXPECT_EQ(nearestLauncherDockEdge(std::nullopt, platform::ScreenPoint{500, 700}, display),
              LauncherDockEdge::left);
    EXPECT_EQ(nearestLauncherDockEdge(std::nullopt, std::nullopt, display),
              LauncherDockEdge::bottom);

    EXPECT_EQ(
        launcherDockEdgePoint(LauncherDockEdge::bottom, platform::ScreenPoint{-50, 300}, display),
        (platform::ScreenPoint{0, 0}));
    EXPECT_EQ(
        launcherDockEdgePoint(LauncherDockEdge::left, platform::ScreenPoint{300, 900}, display),
        (platform::ScreenPoint{0, 800}));
    EXPECT_EQ(launcherDockEdgePoint(LauncherDockEdge::right, std::nullopt, display),
              (platform::ScreenPoint{1000, 400}));
}

TEST(LauncherPanelPlacementTest, PanelFrame) {
    const platform::ScreenRect visible{0, 70, 1440, 805};
    struct Case {
        const char* name;
        LauncherDockEdge edge;
        platform::ScreenRect anchor;
        platform::ScreenRect visible;
        platform::ScreenRect expected;
    };
    const std::vector<Case> cases = {
        {"bottom, centred above the icon",
         LauncherDockEdge::bottom,
         {700, 4, 60, 60},
         visible,
         {456, 76, 548, 600}},
        {"bottom, icon at the far left",
         LauncherDockEdge::bottom,
         {2, 4, 60, 60},
         visible,
         {6, 76, 548, 600}},
        {"bottom, icon at the far right",
         LauncherDockEdge::bottom,
         {1400, 4, 40, 40},
         visible,
         {886, 76, 548, 600}},
        {"left, icon high on the screen",
         LauncherDockEdge::left,
         {0, 840, 60, 60},
         {70, 0, 1370, 875},
         {76, 269, 548, 600}},
        {"right, beside the icon",
         LauncherDockEdge::right,
         {1380, 300, 60, 60},
         {0, 0, 1370, 875},
         {816, 30, 548, 600}},
        {"narrow visible frame",
         LauncherDockEdge::bottom,
         {200, 0, 40, 40},
         {10, 0, 559, 700},
         {16, 46, 548, 600}},
        {"visible frame too small both ways",
         LauncherDockEdge::right,
         {300, 200, 40, 40},
         {10, 20, 300, 300},
         {16, 26, 548, 600}},
        {"halves round away from zero",
         LauncherDockEdge::bottom,
         {700.5, 4, 60, 60.5},
         {0, 0, 1440, 875},
         {457, 71, 548, 600}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LauncherDockPanelResolution::computePanelFrame(c.edge, c.anchor, c.visible),
                  c.expected)
            << c.name;
    }
}

TEST(LauncherPanelPlacementTest, AnchorRect) {
    const LauncherDockIconAnchor icon{1, {100, 0, 50, 50}, LauncherDockEdge::bottom, false};
    EXPECT_EQ(icon.anchorRect(), (platform::ScreenRect{82, -18, 86, 86}));

    struct Case {
        LauncherDockEdge edge;
        platform::ScreenPoint point;
        platform::ScreenRect expected;
    };
    for (const auto& c : std::vector<Case>{
             {LauncherDockEdge::bottom, {500, 0}, {436, -12, 128, 192}},
             {LauncherDockEdge::left, {0, 400}, {-12, 336, 192, 128}},
             {LauncherDockEdge::right, {1000, 400}, {820, 336, 192, 128}},
         }) {
        const LauncherDockIconAnchor fallback{1, {c.point.x, c.point.y, 0, 0}, c.edge, true};
        EXPECT_EQ(fallback.anchorRect(), c.expected) << static_cast<int>(c.edge);
    }
    // A real-looking frame flagged as fallback still gets the fallback area around its centre.
    const LauncherDockIconAnchor flagged{1, {490, -10, 20, 20}, LauncherDockEdge::bottom, true};
    EXPECT_EQ(flagged.anchorRect(), (platform::ScreenRect{436, -12, 128, 192}));
}

TEST(LauncherPanelPlacementTest, CoordinatorDropsStaleAnswers) {
    LauncherKeyboardDockPresentationCoordinator<std::string> coordinator;
    coordinator.generation = 3;
    EXPECT_EQ(coordinator.begin("first"), 4u);
    EXPECT_EQ(coordinator.begin("second"), 5u);
    EXPECT_EQ(coordinator.takePendingIntent(4), std::nullopt);
    EXPECT_EQ(coordinator.takePendingIntent(5), "second");
    EXPECT_EQ(coordinator.takePendingIntent(5), std::nullopt); // taken once
    EXPECT_EQ(coordinator.generation, 5u);

    coordinator.begin("third");
    coordinator.cancel();
    EXPECT_EQ(coordinator.generation, 7u);
    EXPECT_EQ(coordinator.takePendingIntent(6), std::nullopt);
    EXPECT_EQ(coordinator.takePendingIntent(7), std::nullopt);
}

TEST(LauncherPanelPlacementTest, GenerationWrapsToOne) {
    using Coordinator = LauncherKeyboardDockPresentationCoordinator<int>;
    EXPECT_EQ(Coordinator::advanced(0), 1u);
    EXPECT_EQ(Coordinator::advanced(std::numeric_limits<std::uint64_t>::max()), 1u);
    Coordinator coordinator;
    coordinator.generation = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(coordinator.begin(1), 1u);
    EXPECT_EQ(coordinator.takePendingIntent(1), 1);
}

} // namespace
} // namespace tarvello
