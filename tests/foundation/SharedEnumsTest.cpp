#include "foundation/DockModeScrollIndicatorResolution.h"
#include "foundation/TarvelloDockModeIndicatorPlacement.h"
#include "foundation/TarvelloModifierKey.h"
#include "foundation/TarvelloRunMode.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tarvello;
using Key = TarvelloModifierKey;

namespace {

TEST(SharedEnumsTest, ParsingIsExactAndEveryCaseRoundTrips) {
    EXPECT_EQ(tarvelloRunModeFromRawValue("dockLauncher"), TarvelloRunMode::dockLauncher);
    for (const char* text : {"DockLauncher", " dockLauncher", "", "dock"}) {
        EXPECT_EQ(tarvelloRunModeFromRawValue(text), std::nullopt) << text;
    }
    EXPECT_EQ(tarvelloDockModeIndicatorPlacementFromRawValue("menuBar"),
              TarvelloDockModeIndicatorPlacement::menuBar);
    EXPECT_EQ(tarvelloDockModeIndicatorPlacementFromRawValue("MenuBar"), std::nullopt);

    ASSERT_EQ(allTarvelloModifierKeys().size(), 13u);
    EXPECT_EQ(allTarvelloModifierKeys().front(), Key::none);
    EXPECT_EQ(allTarvelloModifierKeys().back(), Key::rightShift);
    for (auto key : allTarvelloModifierKeys()) {
        EXPECT_EQ(tarvelloModifierKeyFromRawValue(rawValue(key)), key) << rawValue(key);
    }
    EXPECT_EQ(rawValue(Key::leftOrRightOption), "leftOrRightOption");
    EXPECT_EQ(tarvelloModifierKeyFromRawValue("RightCommand"), std::nullopt);
}

TEST(SharedEnumsTest, JSONDecodingFallsBackToTheFirstCase) {
    using nlohmann::json;
    EXPECT_EQ(tarvelloDockModeIndicatorPlacementFromJSON(json(3)),
              TarvelloDockModeIndicatorPlacement::dockIcon);
    EXPECT_EQ(tarvelloDockModeIndicatorPlacementFromJSON(json("top")),
              TarvelloDockModeIndicatorPlacement::dockIcon);
    EXPECT_EQ(tarvelloDockModeIndicatorPlacementFromJSON(json("menuBar")),
              TarvelloDockModeIndicatorPlacement::menuBar);
    EXPECT_EQ(tarvelloRunModeFromJSON(json::array()), TarvelloRunMode::bar);
    EXPECT_EQ(toJSON(TarvelloRunMode::dockLauncher), json("dockLauncher"));
}

TEST(SharedEnumsTest, KeyCodesAndOverlap) {
    EXPECT_TRUE(keyCodes(Key::none).empty());
    EXPECT_EQ(keyCodes(Key::leftOrRightCommand), (std::set<std::uint16_t>{54, 55}));
    EXPECT_EQ(keyCodes(Key::rightShift), (std::set<std::uint16_t>{60}));
    for (auto key : allTarvelloModifierKeys()) {
        EXPECT_FALSE(keyCodesOverlap(Key::none, key));
    }
    EXPECT_TRUE(keyCodesOverlap(Key::leftOrRightOption, Key::rightOption));
    EXPECT_FALSE(keyCodesOverlap(Key::leftOrRightCommand, Key::leftOrRightShift));
}

TEST(SharedEnumsTest, EachTriggerAcceptsItsOwnFamiliesAndNone) {
    for (auto key : allTarvelloModifierKeys()) {
        bool option =
            key == Key::leftOrRightOption || key == Key::leftOption || key == Key::rightOption;
        EXPECT_EQ(isAllowedForBadgeTrigger(key), key == Key::none || option) << rawValue(key);
        EXPECT_EQ(isAllowedForLauncherTrigger(key), !option) << rawValue(key);
    }
}

TEST(SharedEnumsTest, EveryModifierHasItsMenuTitle) {
    const std::vector<std::string_view> titles = {"-",
                                                  "Left or Right Option",
                                                  "Left Option",
                                                  "Right Option",
                                                  "Left or Right Command",
                                                  "Left Command",
                                                  "Right Command",
                                                  "Left or Right Control",
                                                  "Left Control",
                                                  "Right Control",
                                                  "Left or Right Shift",
                                                  "Left Shift",
                                                  "Right Shift"};
    ASSERT_EQ(allTarvelloModifierKeys().size(), titles.size());
    for (std::size_t index = 0; index < titles.size(); ++index) {
        EXPECT_EQ(menuTitle(allTarvelloModifierKeys()[index]), titles[index]);
    }
}

TEST(SharedEnumsTest, NeutralIndicatorResolution) {
    EXPECT_EQ(DockModeScrollIndicatorResolution::neutral(),
              (DockModeScrollIndicatorResolution{DockModeScrollIndicatorSurface::hidden,
                                                 ScrollModeIndicatorPresentation::inactive}));
    EXPECT_NE(DockModeScrollIndicatorResolution::neutral(),
              (DockModeScrollIndicatorResolution{DockModeScrollIndicatorSurface::menuBar,
                                                 ScrollModeIndicatorPresentation::inactive}));
}

} // namespace
