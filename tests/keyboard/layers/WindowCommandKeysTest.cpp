#include "keyboard/layers/WindowCommandKeys.h"
#include "platform/desktop/KeyCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvello {
namespace {

namespace KeyCode = platform::KeyCode;
constexpr std::uint16_t keypad1 = 83;
constexpr std::uint16_t keypad3 = 85;

TEST(WindowCommandKeysTest, KeysGiveTheirCommands) {
    struct Row {
        const char* name;
        std::optional<std::string> character;
        std::uint16_t keyCode;
        bool shift;
        int command;
    };
    const std::vector<Row> rows = {
        {"Delete", std::nullopt, KeyCode::deleteKey, false, 20},
        {"Shift-Delete", "x", KeyCode::deleteKey, true, 20},
        {"Shift-Left", std::nullopt, KeyCode::leftArrow, true, 23},
        {"Right", std::nullopt, KeyCode::rightArrow, false, 24},
        {"Up", std::nullopt, KeyCode::upArrow, false, 25},
        {"Down", std::nullopt, KeyCode::downArrow, false, 26},
        {"f", "f", KeyCode::f, false, 37},
        {"Shift-f", "F", KeyCode::f, true, 1},
        {"digit-row 1", "1", KeyCode::digit1, false, 6},
        {"Shift + digit-row 1 on any layout", "&", KeyCode::digit1, true, 10},
        {"Shift + digit-row 7", "/", KeyCode::digit7, true, 19},
        {"digit-row 5 typing another character", "(", KeyCode::digit5, false, 14},
        {"keypad 1", "1", keypad1, false, 6},
        {"Shift + keypad 1", "1", keypad1, true, 37},
        {"another script's three", "٣", keypad3, false, 8},
        {"digit-row 8", "8", KeyCode::digit8, false, 37},
        {"digit-row 9", "9", KeyCode::digit9, false, 37},
        {"0", "0", KeyCode::digit0, false, 4},
        {"Caps Lock Q", "Q", KeyCode::q, false, 29},
        {"Shift-q", "Q", KeyCode::q, true, 33},
        {"Shift-w", "W", KeyCode::w, true, 34},
        {"Shift-e", "E", KeyCode::e, true, 35},
        {"Shift-r", "R", KeyCode::r, true, 36},
        {"w", "w", KeyCode::w, false, 30},
        {"e", "e", KeyCode::e, false, 31},
        {"r", "r", KeyCode::r, false, 32},
        {"+ with Shift", "+", KeyCode::equal, true, 27},
        {"= without Shift", "=", KeyCode::equal, false, 27},
        {"+ without Shift", "+", 69, false, 27},
        {"-", "-", KeyCode::minus, false, 28},
        {"Shift -", "_", KeyCode::minus, true, 37},
        {"Shift - typing a minus", "-", KeyCode::minus, true, 37},
        {"h", "h", KeyCode::h, false, 23},
        {"j", "j", KeyCode::j, false, 26},
        {"k", "k", KeyCode::k, false, 25},
        {"l", "l", KeyCode::l, false, 24},
        {"c", "c", KeyCode::c, false, 5},
        {"]", "]", KeyCode::rightBracket, false, 21},
        {"[", "[", KeyCode::leftBracket, false, 22},
        {"m", "m", KeyCode::m, false, 0},
        {"x", "x", KeyCode::x, false, 2},
        {"p", "p", KeyCode::p, false, 3},
        {"Shift-m", "M", KeyCode::m, true, 37},
        {"no character", std::nullopt, KeyCode::a, false, 37},
        {"two characters", "ab", KeyCode::a, false, 37},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(static_cast<int>(windowCommandForKey(row.character, row.keyCode, row.shift)),
                  row.command)
            << row.name;
    }
}

TEST(WindowCommandKeysTest, PlacementsFollowTheCommandTable) {
    std::vector<int> placements;
    for (int command = 0; command < 37; ++command) {
        placements.push_back(windowPlacementIndexForCommand(static_cast<std::uint8_t>(command)));
    }
    EXPECT_EQ(placements, (std::vector<int>{30, 30, 30, 30, 0,  1,  2,  3,  4,  5,  6,  7,  8,
                                            9,  10, 11, 12, 13, 14, 15, 30, 30, 30, 16, 17, 18,
                                            19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
    EXPECT_EQ(windowPlacementIndexForCommand(static_cast<std::uint8_t>(200)), noWindowPlacement);
}

} // namespace
} // namespace tarvello
