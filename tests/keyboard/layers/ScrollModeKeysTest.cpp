#include "ScrollModeTestSupport.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/KeyCodes.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tarvello::testing {
namespace {

using platform::DesktopRect;
using platform::ScrollEventUnit;

constexpr std::uint16_t keyJ = 38, keyK = 40, keyF = 3, keyB = 11, keyS = 1, keyI = 34, keyW = 13,
                        keyX = 7, keyG = 5, escape = 53;

std::vector<platform::ScrollWheelEvent>
events(ScrollWorld& world, std::optional<ScrollEventUnit> units = std::nullopt) {
    std::vector<platform::ScrollWheelEvent> result;
    for (const auto& event : world.sim->simulatedEvents().postedScrollWheelEvents()) {
        if (!units || event.units == *units) {
            result.push_back(event);
        }
    }
    return result;
}

std::vector<platform::ElementSetup> oneList() {
    return {element("AXScrollArea", DesktopRect{100, 100, 800, 600})};
}

TEST(ScrollModeKeysTest, ThreeLinesDownAreOneGesture) {
    ScrollWorld world(oneList());
    world.enter();
    for (int press = 0; press < 3; ++press) {
        world.key("j", keyJ, false, press > 0);
    }
    world.env.scheduler().advance(2);
    auto posted = events(world);
    ASSERT_GE(posted.size(), 3u);
    EXPECT_EQ(posted.front().scrollPhase, 1);
    EXPECT_EQ(posted.back().scrollPhase, 4);
    double drained = 0;
    for (std::size_t index = 0; index + 1 < posted.size(); ++index) {
        drained += posted[index].wheel1;
        if (index > 0) {
            EXPECT_EQ(posted[index].scrollPhase, 2);
        }
        EXPECT_EQ(posted[index].location, (platform::DesktopPoint{500, 400}));
    }
    EXPECT_NEAR(drained, -240, 2) << "whole points posted; the rounding is not carried";
    EXPECT_FALSE(world.controller.isScrolling());
    EXPECT_EQ(std::count(world.neighbours->calls.begin(), world.neighbours->calls.end(),
                         "workspace.cursor"),
              1)
        << "autorepeats do not show the cursor again";
    world.expectGolden("scroll-j-three-times.txt");
}

TEST(ScrollModeKeysTest, LessThanHalfAPointPostsNothing) {
    ScrollWorld world(oneList());
    world.enter();
    world.controller.scrollBy(0, 0.4, {500, 400});
    world.env.scheduler().advance(0.1);
    EXPECT_TRUE(events(world).empty());
    EXPECT_FALSE(world.controller.isScrolling());
}

TEST(ScrollModeKeysTest, KeysThatEndOrKeepScrollMode) {
    struct Row {
        std::string name;
        std::string characters;
        std::uint16_t keyCode;
        bool shift;
        bool repeat;
        bool hintMode;
        bool staysActive;
    };
    std::vector<Row> rows = {
        {"Shift-F", "F", keyF, true, false, true, false},
        {"x", "x", keyX, false, false, true, false},
        {"b", "b", keyB, false, false, true, true},
        {"f with hint mode off", "f", keyF, false, false, false, true},
        {"f with hint mode on", "f", keyF, false, false, true, false},
        {"a repeated w", "w", keyW, false, true, true, false},
        {"Shift-W", "W", keyW, true, false, true, false},
        {"w", "w", keyW, false, false, true, true},
        {"s with one target", "s", keyS, false, false, true, true},
        {"Escape", "\x1b", escape, false, false, true, false},
        {"a key without text", "", 200, false, false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScrollWorld world(oneList());
        platform::UserDefaults::standard().set(TarvelloSettingsKeys::hintModeEnabled, row.hintMode);
        world.enter();
        world.neighbours->calls.clear();
        world.key(row.characters, row.keyCode, row.shift, row.repeat);
        world.env.scheduler().advance(1);
        EXPECT_EQ(world.controller.isActive(), row.staysActive);
        EXPECT_TRUE(events(world).empty());
        if (row.name == "w") {
            EXPECT_EQ(
                world.neighbours->calls,
                (std::vector<std::string>{"window.enter 600 1", "workspace.presentation window"}));
        }
        if (row.name == "s with one target" || row.name == "b") {
            EXPECT_TRUE(world.neighbours->calls.empty());
        }
    }
}

TEST(ScrollModeKeysTest, TheSecondKeyOfAGSequence) {
    {
        ScrollWorld world(oneList());
        world.enter();
        world.key("g", keyG);
        world.key("k", keyK);
        world.env.scheduler().advance(1);
        EXPECT_EQ(world.neighbours->beeps, 1);
        EXPECT_TRUE(events(world).empty());
        EXPECT_TRUE(world.controller.isActive());
    }
    {
        ScrollWorld world(oneList());
        world.enter();
        world.key("g", keyG);
        world.key("\x1b", escape);
        world.env.scheduler().advance(1);
        EXPECT_EQ(world.neighbours->beeps, 0);
        EXPECT_TRUE(world.controller.isActive());
    }
    {
        ScrollWorld world(oneList());
        world.enter();
        world.key("g", keyG);
        world.key("g", keyG);
        world.env.scheduler().advance(1);
        auto burst = events(world, ScrollEventUnit::line);
        ASSERT_EQ(burst.size(), 512u);
        EXPECT_EQ(burst.front().wheel1, 10) << "up to the top";
    }
}

// A page in a browser: one web area, a link and a search field in it.
std::vector<platform::ElementSetup> page(bool twoLists = false) {
    std::vector<platform::ElementSetup> children = {
        element("AXWebArea", DesktopRect{100, 100, 800, 600}, "page",
                {element("AXLink", DesktopRect{120, 200, 50, 20}, "link"),
                 element("AXTextField", DesktopRect{120, 260, 200, 24}, "search")})};
    if (twoLists) {
        children.push_back(element("AXScrollArea", DesktopRect{100, 100, 300, 600}));
        children.push_back(element("AXScrollArea", DesktopRect{420, 100, 300, 600}));
    }
    return children;
}

TEST(ScrollModeJumpTest, GOnAPagePostsEndToTheApplicationEvenWithShiftHeld) {
    ScrollWorld world(page());
    world.sim->setFocusedElement(ScrollWorld::reader, world.sim->elementWithIdentifier("link"));
    world.enter();
    world.key("G", keyG, true);
    world.env.scheduler().advance(1);
    EXPECT_TRUE(events(world).empty());
    auto posted = world.sim->simulatedEvents().postedEvents();
    ASSERT_EQ(posted.size(), 2u);
    for (const auto& event : posted) {
        EXPECT_EQ(event.processIdentifier, ScrollWorld::reader);
        EXPECT_EQ(event.event.keyCode, platform::KeyCode::end);
        EXPECT_EQ(event.event.userData, GlobalKeyEventMonitor::syntheticEventMarker);
        EXPECT_EQ(event.event.flags, 0u);
    }
    EXPECT_EQ(posted[0].event.type, platform::EventType::keyDown);
    EXPECT_EQ(posted[1].event.type, platform::EventType::keyUp);
}

TEST(ScrollModeJumpTest, TwoTargetsOrATextFieldScrollInABurstToTheBottom) {
    for (bool inField : {false, true}) {
        SCOPED_TRACE(inField ? "text field" : "two targets");
        ScrollWorld world(page(!inField));
        world.sim->setFocusedElement(ScrollWorld::reader,
                                     world.sim->elementWithIdentifier(inField ? "search" : "link"));
        world.enter();
        world.key("G", keyG, true);
        world.env.scheduler().runUntilIdle();
        EXPECT_EQ(events(world).size(), 8u) << "the first batch at once";
        world.env.scheduler().advance(1.0 / 120);
        EXPECT_EQ(events(world).size(), 16u);
        world.env.scheduler().advance(1);
        EXPECT_TRUE(world.sim->simulatedEvents().postedEvents().empty());
        auto burst = events(world);
        ASSERT_EQ(burst.size(), 512u);
        for (const auto& event : burst) {
            EXPECT_EQ(event.wheel1, -10);
            EXPECT_EQ(event.location, world.controller.currentScrollPoint());
        }
    }
}

TEST(ScrollModeJumpTest, PixelsPerLineFollowTheTargetHeight) {
    struct Row {
        std::vector<platform::ElementSetup> tree;
        double pixelsPerLine;
    };
    std::vector<Row> rows = {
        {{element("AXScrollArea", DesktopRect{100, 100, 800, 50})}, 10},
        {{element("AXScrollArea", DesktopRect{100, 100, 800, 400})}, 40},
        {{}, 60}, // no target: the 600 pt window
    };
    for (const auto& row : rows) {
        ScrollWorld world(row.tree);
        world.enter();
        world.key("G", keyG, true);
        world.env.scheduler().runUntilIdle();
        auto burst = events(world);
        ASSERT_FALSE(burst.empty());
        EXPECT_EQ(burst.front().pixelsPerLine, row.pixelsPerLine);
    }
}

TEST(ScrollModeJumpTest, AScrollKeyStopsTheBurstAtTheNextBatch) {
    ScrollWorld world(oneList());
    world.enter();
    world.key("G", keyG, true);
    world.env.scheduler().runUntilIdle();
    world.key("j", keyJ);
    world.env.scheduler().advance(1);
    EXPECT_EQ(events(world, ScrollEventUnit::line).size(), 8u);
    EXPECT_FALSE(events(world, ScrollEventUnit::pixel).empty());
}

TEST(ScrollModeJumpTest, LosingTheFrontBeforeTheDecisionPostsNothing) {
    ScrollWorld world(oneList());
    world.enter();
    world.key("G", keyG, true);
    world.sim->activateApplication(ScrollWorld::editor);
    world.env.scheduler().advance(1);
    EXPECT_TRUE(events(world).empty());
    EXPECT_TRUE(world.sim->simulatedEvents().postedEvents().empty());
}

std::vector<platform::ElementSetup> fields(int count) {
    std::vector<platform::ElementSetup> result;
    for (int index = 0; index < count; ++index) {
        result.push_back(element("AXTextField", DesktopRect{120.0 + 150 * (index % 5),
                                                            120.0 + 40 * (index / 5), 100, 20}));
    }
    return result;
}

TEST(ScrollModeInputHintsTest, OneFieldIsClickedAtOnce) {
    ScrollWorld world(fields(1));
    world.enter();
    world.key("i", keyI);
    world.settle();
    EXPECT_FALSE(world.controller.isActive());
    EXPECT_TRUE(world.neighbours->inputLabels.empty());
    auto clicks = world.clicks();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].type, platform::EventType::leftMouseDown);
    EXPECT_EQ(clicks[1].type, platform::EventType::leftMouseUp);
    EXPECT_EQ(clicks[0].location, (platform::DesktopPoint{170, 130}));
}

TEST(ScrollModeInputHintsTest, ThirtyFieldsGetTwentySixLabelsInReadingOrder) {
    ScrollWorld world(fields(30));
    world.enter();
    world.key("i", keyI);
    world.settle();
    ASSERT_TRUE(world.controller.isInputSelectionActive());
    auto& labels = world.neighbours->inputLabels;
    ASSERT_EQ(labels.size(), 26u);
    EXPECT_EQ(world.neighbours->inputLabelRoles.front(), "AXTextField");
    EXPECT_EQ(labels.front(), "A");
    EXPECT_EQ(labels[1], "S");
    EXPECT_EQ(labels[2], "D");
    EXPECT_EQ(labels.back(), "M");
    EXPECT_EQ(world.neighbours->inputLabelFrames[0],
              (platform::ScreenRect{120, 900 - 140, 100, 20}));

    world.key("s", keyS);
    EXPECT_FALSE(world.controller.isActive());
    auto clicks = world.clicks();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].location, (platform::DesktopPoint{320, 130}));
}

TEST(ScrollModeInputHintsTest, PickingAndRefusingLabels) {
    ScrollWorld world(fields(2));
    world.enter();
    world.key("i", keyI);
    world.settle();
    world.key("q", 12);
    EXPECT_EQ(world.neighbours->beeps, 1);
    EXPECT_TRUE(world.controller.isInputSelectionActive());
    world.key("s", keyS);
    EXPECT_FALSE(world.controller.isActive());
    auto clicks = world.clicks();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].location, (platform::DesktopPoint{320, 130}));
}

TEST(ScrollModeInputHintsTest, ReadingOrderHasARowTolerance) {
    ScrollWorld world(oneList());
    world.enter();
    auto firstLabelled = [&](double secondTop) {
        world.controller.presentInputHints({{{350, 110}, {300, 100, 100, 20}},
                                            {{150, secondTop + 10}, {100, secondTop, 100, 20}}});
        return world.neighbours->inputLabelFrames.front().x;
    };
    EXPECT_EQ(firstLabelled(105), 100) << "5 pt apart: left to right";
    EXPECT_EQ(firstLabelled(112), 300) << "12 pt apart: the higher first";
}

} // namespace
} // namespace tarvello::testing
