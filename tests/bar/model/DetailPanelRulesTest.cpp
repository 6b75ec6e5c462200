#include "bar/model/DetailPanelRules.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarvello;
using namespace tarvello::DetailPanelRules;
using platform::ScreenRect;

namespace {

constexpr std::uint32_t leftDown = 1, leftUp = 2, rightDown = 3, rightUp = 4;

TEST(DetailPanelRulesTest, PanelStandsAboveTheBarAtTheRightEdgeOfTheFullFrame) {
    struct Case {
        const char* name;
        ScreenRect screen;
        ScreenRect bar;
        ScreenRect expected;
    };
    const Case cases[] = {
        {"bottom bar", {0, 0, 1440, 900}, {0, 0, 1440, 42}, {988, 50, 448, 574}},
        {"negative origin",
         {1440, -200, 1920, 1080},
         {1440, -200, 1920, 42},
         {2908, -150, 448, 574}},
        // The bar's top 585 points below the screen top: 4 points below the top instead.
        {"bar too high", {0, 0, 1440, 900}, {0, 273, 1440, 42}, {988, 322, 448, 574}},
        {"bar just low enough", {0, 0, 1440, 900}, {0, 272, 1440, 42}, {988, 322, 448, 574}},
        // Lower than 582 points: 4 above the bottom, the top cut off.
        {"short screen", {0, 0, 800, 500}, {0, 0, 800, 42}, {348, 4, 448, 574}},
        {"fractions round", {0.4, 0, 1440, 900}, {0, 0.3, 1440, 42}, {988, 50, 448, 574}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(panelFrame(c.screen, c.bar), c.expected) << c.name;
    }
}

struct Step {
    std::uint32_t type;
    bool onPanel;
    bool closes;
};

bool runs(Content content, const std::vector<Step>& steps, bool dragTargeted = false) {
    OutsideClickState state;
    state.isStashDragTargeted = dragTargeted;
    for (const auto& step : steps) {
        if (mouseEventCloses(content, step.type, step.onPanel, state) != step.closes) {
            return false;
        }
    }
    return true;
}

TEST(DetailPanelRulesTest, OutsideClicksCloseTheStashOnReleaseAndOthersOnPress) {
    // Stash: a press outside then a release inside keeps it.
    EXPECT_TRUE(runs(Content::stash,
                     {{leftDown, false, false}, {leftUp, true, false}, {leftUp, false, false}}));
    // A press and release outside close on the release.
    EXPECT_TRUE(runs(Content::stash, {{leftDown, false, false}, {leftUp, false, true}}));
    // A release outside without a press first does nothing.
    EXPECT_TRUE(runs(Content::stash, {{leftUp, false, false}}));
    // A right press closes at once; a right release only clears what was pending.
    EXPECT_TRUE(runs(Content::stash, {{rightDown, false, true}}));
    EXPECT_TRUE(runs(Content::stash,
                     {{leftDown, false, false}, {rightUp, false, false}, {leftUp, false, false}}));
    // A drag over the Stash's drop target never closes on release.
    EXPECT_TRUE(runs(Content::stash, {{leftDown, false, false}, {leftUp, false, false}}, true));

    for (auto content : {Content::clock, Content::performance}) {
        EXPECT_TRUE(runs(content, {{leftDown, false, true}}));
        EXPECT_TRUE(runs(content, {{rightDown, false, true}}));
        EXPECT_TRUE(runs(content, {{leftUp, false, false}, {rightUp, false, false}}));
        // On the panel or its own bar item: left to the item's toggle.
        EXPECT_TRUE(runs(content, {{leftDown, true, false}, {rightDown, true, false}}));
    }
}

TEST(DetailPanelRulesTest, DeactivationClosesUnlessAStashDragIsUnderWay) {
    OutsideClickState state;
    EXPECT_TRUE(resignActiveCloses(Content::clock, true, state));
    EXPECT_TRUE(resignActiveCloses(Content::stash, false, state));
    EXPECT_FALSE(resignActiveCloses(Content::stash, true, state));
    EXPECT_TRUE(state.pendingStashOutsideMouseDismiss);
    EXPECT_TRUE(mouseEventCloses(Content::stash, leftUp, false, state));
}

} // namespace
