#include "keyboard/KeyShortcuts.h"
#include "keyboard/CalloutPlacement.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/KeyCodes.h"

#include <gtest/gtest.h>

using namespace tarvello;
namespace KeyCode = platform::KeyCode;
namespace EventFlag = platform::EventFlag;

namespace {

TEST(KeyShortcutsTest, SteppedItemIndex) {
    struct Case {
        int value;
        bool isRelative;
        std::optional<int> current;
        int count;
        std::optional<int> expected;
    };
    for (const auto& c : std::vector<Case>{
             {-1, true, 0, 5, 4},
             {1, true, 4, 5, 0},
             {1, true, 2, 5, 3},
             {1, true, 0, 1, std::nullopt},
             {1, true, std::nullopt, 5, std::nullopt},
             {1, true, 5, 5, std::nullopt},
             {1, true, -1, 5, std::nullopt},
             {5, false, std::nullopt, 5, std::nullopt},
             {4, false, std::nullopt, 5, 4},
             {-1, false, std::nullopt, 5, std::nullopt},
             {0, false, std::nullopt, 0, std::nullopt},
         }) {
        EXPECT_EQ(steppedItemIndex(c.value, c.isRelative, c.current, c.count), c.expected)
            << c.value << (c.isRelative ? " relative " : " absolute ") << c.count;
    }
}

TEST(KeyShortcutsTest, ItemNumberForDigitKey) {
    struct Case {
        std::uint16_t keyCode;
        std::optional<std::string_view> characters;
        std::optional<int> expected;
    };
    for (const auto& c : std::vector<Case>{
             {KeyCode::digit0, "0", std::nullopt},
             {KeyCode::digit3, "3", 3},
             {KeyCode::digit3, "é", 3}, // a layout that types no digit there
             {KeyCode::a, "7", 7},      // the typed digit wins
             {KeyCode::digit9, std::nullopt, 9},
             {89, std::nullopt, 7}, // keypad
             {92, "", 9},
             {KeyCode::digit1, "12", 1},
             {KeyCode::a, std::nullopt, std::nullopt},
         }) {
        EXPECT_EQ(itemNumberForDigitKey(c.keyCode, c.characters), c.expected) << c.keyCode;
    }
}

TEST(KeyShortcutsTest, LauncherAndEditShortcuts) {
    auto command = EventFlag::command;
    EXPECT_EQ(launcherCommandForShortcut(KeyCode::o, command), 0);
    EXPECT_EQ(launcherCommandForShortcut(KeyCode::c, command), 8);
    EXPECT_EQ(launcherCommandForShortcut(KeyCode::c, command | EventFlag::option), 9);
    EXPECT_EQ(launcherCommandForShortcut(KeyCode::o, command | EventFlag::shift), std::nullopt);
    EXPECT_EQ(launcherCommandForShortcut(KeyCode::o, command | EventFlag::secondaryFunction),
              std::nullopt);
    EXPECT_EQ(launcherCommandForShortcut(KeyCode::o, command | EventFlag::capsLock), 0);
    EXPECT_EQ(launcherCommandForShortcut(KeyCode::a, command), std::nullopt);

    EXPECT_EQ(standardEditCommandForShortcut(KeyCode::z, command), StandardEditCommand::undo);
    EXPECT_EQ(standardEditCommandForShortcut(KeyCode::z, command | EventFlag::shift),
              StandardEditCommand::redo);
    EXPECT_EQ(standardEditCommandForShortcut(KeyCode::v, command | EventFlag::shift), std::nullopt);
    EXPECT_EQ(standardEditCommandForShortcut(KeyCode::a, command), StandardEditCommand::selectAll);
    EXPECT_EQ(standardEditCommandForShortcut(KeyCode::x, EventFlag::control), std::nullopt);
}

TEST(KeyShortcutsTest, BracketStepsAndKeyCharacters) {
    EXPECT_EQ(bracketNavigationStep(KeyCode::leftBracket, "]"), -1);
    EXPECT_EQ(bracketNavigationStep(KeyCode::rightBracket, std::nullopt), 1);
    EXPECT_EQ(bracketNavigationStep(KeyCode::a, "{"), -1);
    EXPECT_EQ(bracketNavigationStep(KeyCode::a, "}"), 1);
    EXPECT_EQ(bracketNavigationStep(KeyCode::a, "a"), std::nullopt);

    EXPECT_EQ(keyCharacterForKeyCode(KeyCode::j), 'j');
    EXPECT_EQ(keyCharacterForKeyCode(KeyCode::digit6), '6');
    EXPECT_EQ(keyCharacterForKeyCode(KeyCode::digit0), '0');
    EXPECT_EQ(keyCharacterForKeyCode(KeyCode::leftBracket), std::nullopt);
    EXPECT_EQ(keyCharacterForKeyCode(KeyCode::space), std::nullopt);

    EXPECT_TRUE(isTextEntryRole("AXComboBox", std::nullopt));
    EXPECT_TRUE(isTextEntryRole("AXGroup", "AXSecureTextField"));
    EXPECT_FALSE(isTextEntryRole("AXButton", std::nullopt));
    EXPECT_FALSE(isTextEntryRole(std::nullopt, std::nullopt));
}

TEST(CalloutPlacementTest, BesideThePointInsideTheBounds) {
    platform::ScreenRect bounds{0, 0, 1920, 1055};
    platform::Size size{28, 18};
    struct Case {
        platform::ScreenPoint point;
        platform::ScreenRect expected;
    };
    for (const auto& c : std::vector<Case>{
             {{1910, 500}, {1872, 491, 28, 18}},   // no room on the right: left of the point
             {{3, 2}, {13, 6, 28, 18}},            // raised to the bottom margin
             {{500, 1054}, {510, 1031, 28, 18}},   // lowered below the top margin
             {{100.4, 300.5}, {110, 292, 28, 18}}, // halves round away from zero
         }) {
        EXPECT_EQ(calloutOriginBesidePoint(c.point, bounds, size), c.expected)
            << c.point.x << ", " << c.point.y;
    }
    // Too narrow for either side: against the right margin.
    EXPECT_EQ(calloutOriginBesidePoint({20, 20}, {0, 0, 40, 40}, size),
              (platform::ScreenRect{6, 11, 28, 18}));
}

} // namespace
