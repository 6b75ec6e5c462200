#include "platform/ui/MenuModel.h"

#include "platform/ui/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvello::platform;
namespace K = KeyCode;
namespace M = ModifierFlag;

namespace {

MenuItem item(std::string title, std::string keyEquivalent, ModifierFlags mask,
              std::vector<std::string>* chosen) {
    MenuItem result;
    result.title = title;
    result.keyEquivalent = std::move(keyEquivalent);
    result.keyEquivalentModifierMask = mask;
    result.action = [chosen](const MenuItem& item) { chosen->push_back(item.title); };
    return result;
}

KeyInput key(VirtualKeyCode code, ModifierFlags flags, std::string characters = {}) {
    return {code, flags, std::move(characters), false};
}

TEST(MenuModelTest, KeyEquivalentsMatchCharacterAndExactModifiers) {
    struct Case {
        std::string keyEquivalent;
        ModifierFlags mask;
        KeyInput typed;
        bool matches;
    };
    const Case cases[] = {
        {"h", M::command, key(K::h, M::command, "h"), true},
        {"h", M::command, key(K::h, M::command), true}, // characters from the key code
        {"h", M::command, key(K::h, M::command | M::option, "h"), false},
        {"h", M::command, key(K::h, M::command | M::shift, "H"), false},
        {"h", M::command, key(K::h, M::none, "h"), false},
        {"h", M::command, key(K::j, M::command, "j"), false},
        // Caps Lock, Function and the numeric pad never matter.
        {"h", M::command, key(K::h, M::command | M::capsLock | M::function, "h"), true},
        // An upper-case equivalent asks for Shift.
        {"H", M::command, key(K::h, M::command | M::shift, "H"), true},
        {"H", M::command, key(K::h, M::command, "h"), false},
        {"h", M::command | M::shift, key(K::h, M::command | M::shift, "H"), true},
        // The layout decides the character, not the place.
        {"z", M::command, key(K::y, M::command, "z"), true},
        // Shift is part of a symbol's character.
        {"?", M::command, key(K::slash, M::command | M::shift, "?"), true},
        {",", M::command, key(K::comma, M::command, ","), true},
        {",", M::command, key(K::comma, M::command | M::shift, "<"), false},
        // Function keys: no modifiers means none held.
        {"\uF708", M::none, key(K::f5, M::none, "\uF708"), true},
        {"\uF708", M::none, key(K::f5, M::none), true},
        {"\uF708", M::none, key(K::f5, M::shift, "\uF708"), false},
        {"", M::command, key(K::h, M::command, "h"), false},
        {"ab", M::command, key(K::a, M::command, "a"), false},
    };
    for (const auto& c : cases) {
        MenuItem entry;
        entry.keyEquivalent = c.keyEquivalent;
        entry.keyEquivalentModifierMask = c.mask;
        EXPECT_EQ(matchesKeyEquivalent(entry, c.typed), c.matches)
            << c.keyEquivalent << " " << c.typed.charactersIgnoringModifiers << " "
            << c.typed.modifierFlags;
    }
}

TEST(MenuModelTest, PerformKeyEquivalentRunsTheFirstEnabledItemWithAnAction) {
    ensureApplication();
    std::vector<std::string> chosen;
    auto submenu = std::make_shared<MenuModel>();
    submenu->title = "Menu";
    submenu->items = {item("Copy Window Screenshot", "c", M::command | M::shift, &chosen)};

    MenuModel menu;
    menu.title = "Bar";
    menu.items.push_back(item("Hide", "h", M::command, &chosen));
    menu.items.push_back(MenuItem::separator());
    auto disabled = item("Settings", ",", M::command, &chosen);
    disabled.isEnabled = false;
    menu.items.push_back(disabled);
    menu.items.push_back(item("Also Settings", ",", M::command, &chosen));
    MenuItem parent;
    parent.title = "Menu";
    parent.submenu = submenu;
    menu.items.push_back(parent);
    auto noAction = item("Label", "l", M::command, &chosen);
    noAction.action = nullptr;
    menu.items.push_back(noAction);

    EXPECT_TRUE(menu.performKeyEquivalent(key(K::h, M::command, "h")));
    EXPECT_TRUE(menu.performKeyEquivalent(key(K::comma, M::command, ",")));
    EXPECT_TRUE(menu.performKeyEquivalent(key(K::c, M::command | M::shift, "C")));
    EXPECT_FALSE(menu.performKeyEquivalent(key(K::l, M::command, "l")));
    EXPECT_FALSE(menu.performKeyEquivalent(key(K::q, M::command, "q")));
    EXPECT_EQ(chosen,
              (std::vector<std::string>{"Hide", "Also Settings", "Copy Window Screenshot"}));

    EXPECT_EQ(menu.item("Hide"), &menu.items[0]);
    EXPECT_EQ(menu.item("Copy Window Screenshot"), nullptr); // the submenu's own
    EXPECT_EQ(menu.item(""), nullptr);                       // separators have no title
}

TEST(MenuModelTest, AnActionMayChangeItsMenu) {
    MenuModel menu;
    MenuItem hide;
    hide.title = "Hide";
    hide.keyEquivalent = "h";
    std::string seen;
    hide.action = [&](const MenuItem& chosen) {
        menu.items.clear();
        seen = chosen.title;
    };
    menu.items.push_back(hide);
    EXPECT_TRUE(menu.performKeyEquivalent(key(K::h, M::command, "h")));
    EXPECT_EQ(seen, "Hide");
    EXPECT_TRUE(menu.items.empty());
}

TEST(MenuModelTest, ItemsNameTheirSymbol) {
    ensureApplication();
    MenuItem entry;
    EXPECT_EQ(entry.symbolName(), std::nullopt);
    entry.image = *SymbolImage::named("star.fill");
    EXPECT_EQ(entry.symbolName(), "star.fill");
    entry.image = QImage(16, 16, QImage::Format_ARGB32);
    EXPECT_EQ(entry.symbolName(), std::nullopt);
    EXPECT_TRUE(MenuItem::separator().isSeparator);
    EXPECT_EQ(MenuItem().keyEquivalentModifierMask, M::command);
}

} // namespace
