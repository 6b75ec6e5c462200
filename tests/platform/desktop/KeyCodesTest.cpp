#include "platform/desktop/KeyCodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tarvello::platform;

namespace {

TEST(KeyCodesTest, TheKeysTheKeyboardLayersUseHaveTheirPhysicalCodes) {
    struct Case {
        VirtualKeyCode constant;
        VirtualKeyCode code;
        const char* name;
    };
    const Case cases[] = {
        {KeyCode::a, 0, "A"},
        {KeyCode::g, 5, "G"},
        {KeyCode::z, 6, "Z"},
        {KeyCode::x, 7, "X"},
        {KeyCode::c, 8, "C"},
        {KeyCode::v, 9, "V"},
        {KeyCode::q, 12, "Q"},
        {KeyCode::rightBracket, 30, "]"},
        {KeyCode::leftBracket, 33, "["},
        {KeyCode::i, 34, "I"},
        {KeyCode::returnKey, 36, "Return"},
        {KeyCode::l, 37, "L"},
        {KeyCode::tab, 48, "Tab"},
        {KeyCode::space, 49, "Space"},
        {KeyCode::deleteKey, 51, "Delete"},
        {KeyCode::escape, 53, "Escape"},
        {KeyCode::rightCommand, 54, "Right Command"},
        {KeyCode::leftCommand, 55, "Left Command"},
        {KeyCode::leftShift, 56, "Left Shift"},
        {KeyCode::capsLock, 57, "Caps Lock"},
        {KeyCode::leftOption, 58, "Left Option"},
        {KeyCode::leftControl, 59, "Left Control"},
        {KeyCode::rightShift, 60, "Right Shift"},
        {KeyCode::rightOption, 61, "Right Option"},
        {KeyCode::rightControl, 62, "Right Control"},
        {KeyCode::function, 63, "Function"},
        {KeyCode::keypadEnter, 76, "Keypad Enter"},
        {KeyCode::home, 115, "Home"},
        {KeyCode::pageUp, 116, "Page Up"},
        {KeyCode::end, 119, "End"},
        {KeyCode::pageDown, 121, "Page Down"},
        {KeyCode::leftArrow, 123, "Left Arrow"},
        {KeyCode::rightArrow, 124, "Right Arrow"},
        {KeyCode::downArrow, 125, "Down Arrow"},
        {KeyCode::upArrow, 126, "Up Arrow"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.constant, c.code) << c.name;
        EXPECT_EQ(keyCodeName(c.code), c.name) << c.code;
        EXPECT_EQ(keyCodeNamed(c.name), c.code) << c.name;
    }
}

TEST(KeyCodesTest, EveryCodeAndNameIsListedOnce) {
    std::set<VirtualKeyCode> codes;
    std::set<std::string> names;
    for (const auto& key : namedKeyCodes()) {
        EXPECT_TRUE(codes.insert(key.code).second) << key.code;
        EXPECT_TRUE(names.insert(std::string(key.name)).second) << key.name;
    }
    // Every letter, digit and function key can be typed by name.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        EXPECT_TRUE(keyCodeNamed(std::string(1, letter))) << letter;
    }
    for (char digit = '0'; digit <= '9'; ++digit) {
        EXPECT_TRUE(keyCodeNamed(std::string(1, digit))) << digit;
    }
    for (int number = 1; number <= 20; ++number) {
        EXPECT_TRUE(keyCodeNamed("F" + std::to_string(number))) << number;
    }
    EXPECT_EQ(keyCodeName(10), std::nullopt); // the ISO key, absent on ANSI keyboards
    EXPECT_EQ(keyCodeName(127), std::nullopt);
    EXPECT_EQ(keyCodeNamed("Return "), std::nullopt);
}

} // namespace
