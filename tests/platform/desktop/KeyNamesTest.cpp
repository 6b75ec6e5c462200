#include "platform/desktop/KeyNames.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

TEST(KeyNamesTest, KeyTextsNameTheKeysAsThisDesktopDoes) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"⌘⌥C", "Ctrl+Alt+C"},
        {"⌥⌘C", "Ctrl+Alt+C"}, // this desktop's order, whatever the written one
        {"Space, ⌘Y", "Space, Ctrl+Y"},
        {"CPU (⌘2, ⌘⇧[ / ])", "CPU (Ctrl+2, Ctrl+Shift+[ / ])"},
        {"Previous week (⌥Left)", "Previous week (Alt+Left)"},
        {"⌃I always rescans", "Super+I always rescans"},
        {"⌃⌥⇧⌘Page Up", "Ctrl+Alt+Shift+Super+Page Up"},
        {"⇧1", "Shift+1"},
        {"the single-tap ⌥ badge", "the single-tap Alt badge"},
        {"Right Option", "Right Alt"},
        {"Left or Right Command", "Left or Right Ctrl"},
        {"Left Control", "Left Super"},
        {"Press Control-I to enter again.", "Press Super+I to enter again."},
        {"Optional Commands", "Optional Commands"}, // only whole words
        {"Escape", "Escape"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(keyText(text), expected) << text;
    }
}

TEST(KeyNamesTest, ModifierNamesFollowTheKeysTheProgramReads) {
    EXPECT_EQ(modifierKeyName(ModifierFlag::command), "Ctrl");
    EXPECT_EQ(modifierKeyName(ModifierFlag::option), "Alt");
    EXPECT_EQ(modifierKeyName(ModifierFlag::control), "Super");
    EXPECT_EQ(modifierKeyName(ModifierFlag::shift), "Shift");
    EXPECT_EQ(modifierKeyName(ModifierFlag::function), "");
    EXPECT_EQ(modifierKeysPrefix(ModifierFlag::shift | ModifierFlag::command), "Ctrl+Shift+");
    EXPECT_EQ(modifierKeysPrefix(0), "");
}

} // namespace
