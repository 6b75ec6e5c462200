#include "ScrollModeTestSupport.h"
#include "keyboard/layers/ScrollAreaScan.h"
#include "keyboard/layers/ScrollTargetRules.h"
#include "platform/desktop/AXNames.h"

#include <gtest/gtest.h>

namespace tarvello::testing {
namespace {

using platform::DesktopRect;
using platform::ElementSetup;
namespace AXAttribute = platform::AXAttribute;

const DesktopRect full{100, 100, 800, 600};

ElementSetup withScrollBar(ElementSetup setup) {
    setup.attributes[AXAttribute::verticalScrollBar] = platform::AXElement(1, 1);
    return setup;
}

ElementSetup landmark(DesktopRect frame, std::vector<ElementSetup> children = {}) {
    auto setup = element("AXGroup", frame, {}, std::move(children));
    setup.subrole = "AXLandmarkMain";
    return setup;
}

struct ScanWorld {
    ScrollWorld world;
    explicit ScanWorld(std::vector<ElementSetup> children) : world(std::move(children)) {}

    std::optional<ScrollModeScrollAreaSnapshot>
    scan(const ScrollModeActivationScanToken* token = nullptr) {
        platform::DispatchQueue queue("test.scan", platform::DispatchQueue::Kind::concurrent);
        std::optional<ScrollModeScrollAreaSnapshot> snapshot;
        queue.async([&] { snapshot = scanScrollAreas(ScrollWorld::reader, true, token); });
        world.settle();
        return snapshot;
    }
    std::vector<DesktopRect> targets() {
        auto snapshot = scan();
        return snapshot ? snapshot->targets : std::vector<DesktopRect>{{-1, -1, -1, -1}};
    }
};

TEST(ScrollTargetDiscoveryTest, TargetsOfWindowTrees) {
    struct Row {
        std::string name;
        std::vector<ElementSetup> tree;
        std::vector<DesktopRect> expected;
    };
    DesktopRect inner{110, 110, 700, 500};
    DesktopRect left{100, 100, 300, 600};
    DesktopRect right{420, 100, 300, 600};
    std::vector<Row> rows = {
        {"a scroll view wrapped in same-sized groups",
         {withScrollBar(element("AXGroup", full, {},
                                {withScrollBar(element("AXGroup", DesktopRect{102, 101, 798, 600},
                                                       {}, {element("AXScrollArea", full)}))}))},
         {full}},
        {"a scroll view 39 pt wide is none, its children are walked",
         {element("AXScrollArea", DesktopRect{100, 100, 39, 600}, {},
                  {element("AXScrollArea", DesktopRect{100, 100, 300, 300})})},
         {{100, 100, 300, 300}}},
        {"of two nested landmarks the inner one counts",
         {landmark(full, {landmark(inner)})},
         {inner}},
        {"two tall panes give two columns, left to right",
         {landmark(full, {element("AXGroup", right), element("AXGroup", left)})},
         {left, right}},
        {"one pane gives the landmark", {landmark(full, {element("AXGroup", left)})}, {full}},
        {"no scrollers",
         {element("AXGroup", full, {}, {element("AXButton", DesktopRect{120, 120, 60, 40})})},
         {}},
        {"columns, then top to bottom",
         {element("AXScrollArea", DesktopRect{110, 200, 200, 300}),
          element("AXScrollArea", DesktopRect{115, 120, 200, 60}),
          element("AXScrollArea", DesktopRect{500, 110, 200, 300})},
         {{115, 120, 200, 60}, {110, 200, 200, 300}, {500, 110, 200, 300}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScanWorld scan(row.tree);
        EXPECT_EQ(scan.targets(), row.expected);
    }
}

// A window slow to answer for itself (an application waking up on a busy machine, or a bridge
// that reads the whole tree at the window's first read) must not use up the walk.
TEST(ScrollTargetDiscoveryTest, AWindowSlowToAnswerLeavesTheWalkItsWholeTime) {
    ScanWorld scan({element("AXGroup", full, {}, {element("AXScrollArea", full)})});
    scan.world.sim->setElementAccessibilityLatency(
        scan.world.sim->windowElement(ScrollWorld::window), 0.3);
    EXPECT_EQ(scan.targets(), std::vector<DesktopRect>{full});
}

TEST(ScrollTargetDiscoveryTest, ACancelledScanGivesNothing) {
    ScanWorld scan({element("AXScrollArea", full)});
    ScrollModeActivationScanToken token;
    token.cancel();
    EXPECT_FALSE(scan.scan(&token));
    auto snapshot = scan.scan();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->windowFrame, full);
    EXPECT_EQ(snapshot->windowIdentifier, ScrollWorld::window);
}

TEST(ScrollTargetDiscoveryTest, WebContentGivesAFocusCandidateOnlyFromTheFocusQuery) {
    ScanWorld scan({element("AXWebArea", DesktopRect{100, 140, 800, 700}, "page")});
    auto snapshot = scan.scan();
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->containsWebContent);
    EXPECT_EQ(snapshot->webContentFrame, (DesktopRect{100, 140, 800, 560}));
    ASSERT_TRUE(snapshot->webContentFocusCandidate);
    EXPECT_EQ(snapshot->webContentFocusCandidate->webArea,
              scan.world.sim->elementWithIdentifier("page"));

    scan.world.sim->activateApplication(ScrollWorld::editor);
    scan.world.settle();
    auto background = scan.scan();
    ASSERT_TRUE(background) << "the focused window of an application in the background";
    EXPECT_FALSE(background->webContentFocusCandidate);
}

TEST(ScrollTargetDiscoveryTest, ReadingOrderOfTargets) {
    EXPECT_TRUE(scrollTargetOrder({15, 20, 200, 60}, {10, 100, 200, 300}));
    EXPECT_FALSE(scrollTargetOrder({10, 100, 200, 300}, {15, 20, 200, 60}));
    EXPECT_TRUE(scrollTargetOrder({10, 500, 200, 60}, {19, 20, 200, 300}));
}

TEST(ScrollTargetDiscoveryTest, FirstTargetRules) {
    std::vector<DesktopRect> targets = {{0, 0, 150, 600}, {200, 0, 600, 600}, {850, 0, 150, 600}};
    DesktopRect window{0, 0, 1000, 600};
    EXPECT_EQ(defaultTargetIndex(targets, window), 1u);
    EXPECT_EQ(defaultTargetIndex({{0, 0, 150, 600}, {850, 0, 190, 600}}, window), 1u)
        << "no centre in the middle: the largest";
    EXPECT_EQ(defaultTargetIndex({}, window), 0u);

    std::vector<DesktopRect> two = {{0, 0, 100, 100}, {100, 0, 100, 100}};
    EXPECT_EQ(indexOfTargetMatching(two, {50, 0, 100, 100}), 0u) << "exactly half: the earlier";
    EXPECT_EQ(indexOfTargetMatching(two, {60, 0, 100, 100}), 1u);
    EXPECT_EQ(indexOfTargetMatching(two, {75, 50, 100, 100}), std::nullopt);
    EXPECT_EQ(indexOfTargetMatching(two, {10, 10, 0, 0}), std::nullopt) << "zero area";
}

TEST(ScrollTargetDiscoveryTest, TheTargetHoldingTheFocusedElement) {
    DesktopRect landmarkArea{0, 0, 1000, 600};
    DesktopRect sidebar{0, 0, 200, 600};
    DesktopRect document{220, 0, 780, 600};
    std::vector<DesktopRect> targets = {sidebar, document, landmarkArea};
    EXPECT_EQ(indexOfTargetHoldingFocus(targets, {240, 20, 500, 4000}), 1u)
        << "a text view taller than its scroll view: the most of it shared";
    EXPECT_EQ(indexOfTargetHoldingFocus(targets, {10, 10, 100, 20}), 0u)
        << "a field in the sidebar: the sidebar, not the landmark around it";
    EXPECT_EQ(indexOfTargetHoldingFocus(targets, {1200, 10, 100, 20}), std::nullopt);
    EXPECT_EQ(indexOfTargetHoldingFocus({}, {10, 10, 100, 20}), std::nullopt);
}

TEST(ScrollTargetDiscoveryTest, TheFocusQueryGivesTheFocusedElementsFrame) {
    ScanWorld scan({element("AXScrollArea", DesktopRect{110, 110, 300, 500}, {},
                            {element("AXTextArea", DesktopRect{110, 110, 300, 2000}, "notes")})});
    scan.world.sim->setFocusedElement(ScrollWorld::reader,
                                      scan.world.sim->elementWithIdentifier("notes"));
    auto snapshot = scan.scan();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->focusedElementFrame, (DesktopRect{110, 110, 300, 2000}));
}

// The walk ends at 24 scrollers here before it reaches the text view the person works in; its
// scroll area still becomes a target, the one that holds the focus.
TEST(ScrollTargetDiscoveryTest, AWalkCutShortStillFindsTheFocusedElementsScrollArea) {
    std::vector<ElementSetup> tree;
    for (int index = 0; index < 24; ++index) {
        tree.push_back(element("AXScrollArea", DesktopRect{100.0 + 100 * (index % 8),
                                                           100.0 + 60 * (index / 8), 90, 50}));
    }
    DesktopRect notesArea{100, 400, 800, 300};
    tree.push_back(
        element("AXGroup", DesktopRect{100, 400, 800, 300}, {},
                {element("AXScrollArea", notesArea, {},
                         {element("AXTextArea", DesktopRect{100, 400, 800, 2000}, "notes")})}));
    ScanWorld scan(tree);
    scan.world.sim->setFocusedElement(ScrollWorld::reader,
                                      scan.world.sim->elementWithIdentifier("notes"));
    auto snapshot = scan.scan();
    ASSERT_TRUE(snapshot);
    ASSERT_TRUE(snapshot->focusedElementFrame);
    auto held = indexOfTargetHoldingFocus(snapshot->targets, *snapshot->focusedElementFrame);
    ASSERT_TRUE(held);
    EXPECT_EQ(snapshot->targets[*held], (DesktopRect{100, 400, 800, 300}));
}

} // namespace
} // namespace tarvello::testing
