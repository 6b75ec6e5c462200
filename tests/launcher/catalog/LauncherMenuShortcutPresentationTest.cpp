#include "launcher/catalog/LauncherMenuShortcutPresentation.h"

#include "platform/desktop/KeyCodes.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using Presentation = LauncherMenuShortcutPresentation;
using Modifiers = Presentation::Modifiers;

struct MakeCase {
    const char* name;
    std::optional<std::string> character;
    std::optional<std::int64_t> keyCode;
    std::optional<std::int64_t> glyph;
    std::optional<std::uint32_t> mask;
    std::optional<Presentation> expected;
};

TEST(LauncherMenuShortcutPresentationTest, Make) {
    const std::vector<MakeCase> cases = {
        {"letter", "a", {}, {}, {}, Presentation{"⌘A", "a", {Modifiers::command}}},
        {"shift", "A", {}, {}, 1, Presentation{"⇧⌘A", "a", {Modifiers::shift, Modifiers::command}}},
        {"no command", "x", {}, {}, 8, Presentation{"X", "x", {}}},
        {"symbols in fixed order",
         {},
         {},
         98,
         6,
         Presentation{
             "⌃⌥⌘Page Up", "\uF72C", {Modifiers::control, Modifiers::option, Modifiers::command}}},
        {"all bits, unknown bits ignored",
         "k",
         {},
         {},
         0xF0 | 15,
         Presentation{"⌃⌥⇧K", "k", {Modifiers::control, Modifiers::option, Modifiers::shift}}},
        {"modifier glyph alone",
         {},
         {},
         5,
         0,
         Presentation{"⌘⇧", std::nullopt, {Modifiers::command}}},
        {"unlisted glyph falls to the character",
         "k",
         {},
         200,
         {},
         Presentation{"⌘K", "k", {Modifiers::command}}},
        {"glyph wins over the character",
         "q",
         {},
         2,
         {},
         Presentation{"⌘Tab", "\t", {Modifiers::command}}},
        {"one space", " ", {}, {}, 8, Presentation{"Space", " ", {}}},
        {"two spaces fall to the key code", "  ", 36, {}, 8, Presentation{"Return", "\r", {}}},
        {"two spaces and no known key code", "  ", 0, {}, {}, std::nullopt},
        {"function-key character", "\uF704", {}, {}, 8, Presentation{"F1", "\uF704", {}}},
        {"key code only", {}, 122, {}, 8, Presentation{"F1", "\uF704", {}}},
        {"unlisted key code only", {}, 0, {}, {}, std::nullopt},
        {"nothing at all", {}, {}, {}, 4, std::nullopt},
        {"empty character", "", {}, {}, {}, std::nullopt},
        {"glyph 138 is control too", {}, {}, 138, 8, Presentation{"⌃", std::nullopt, {}}},
    };
    for (const auto& c : cases) {
        const auto made = Presentation::make(c.character, c.keyCode, c.glyph, c.mask);
        EXPECT_EQ(made.has_value(), c.expected.has_value()) << c.name;
        if (made && c.expected) {
            EXPECT_EQ(made->displayText, c.expected->displayText) << c.name;
            EXPECT_EQ(made->keyEquivalent, c.expected->keyEquivalent) << c.name;
            EXPECT_EQ(made->modifiers.rawValue, c.expected->modifiers.rawValue) << c.name;
        }
    }
}

TEST(LauncherMenuShortcutPresentationTest, FunctionKeyGlyphBoundaries) {
    struct Case {
        std::int64_t glyph;
        std::optional<std::string> name;
        std::optional<char32_t> keyEquivalent;
    };
    for (const auto& c : std::vector<Case>{
             {110, "Power", {}},
             {111, "F1", 0xF704},
             {122, "F12", 0xF70F},
             {123, std::nullopt, {}},
             {134, std::nullopt, {}},
             {135, "F13", 0xF710},
             {137, "F15", 0xF712},
             {138, "⌃", {}},
             {142, "Kana", {}},
             {143, "F16", 0xF713},
             {146, "F19", 0xF716},
             {147, std::nullopt, {}},
             {-1, std::nullopt, {}},
         }) {
        EXPECT_EQ(Presentation::glyphKeyName(c.glyph), c.name) << c.glyph;
        const auto expectedEquivalent =
            c.keyEquivalent ? Presentation::characterFromScalar(*c.keyEquivalent) : std::nullopt;
        EXPECT_EQ(Presentation::glyphKeyEquivalent(c.glyph), expectedEquivalent) << c.glyph;
    }
}

TEST(LauncherMenuShortcutPresentationTest, KeyCodeNamesAndEquivalents) {
    namespace KeyCode = platform::KeyCode;
    struct Case {
        std::int64_t keyCode;
        std::optional<std::string> name;
        std::optional<std::string> keyEquivalent;
    };
    const Case cases[] = {
        {KeyCode::returnKey, "Return", "\r"},
        {KeyCode::keypadEnter, "Enter", "\x03"},
        {KeyCode::deleteKey, "⌫", "\b"},
        {KeyCode::forwardDelete, "⌦", "\uF728"},
        {KeyCode::keypadClear, "Clear", "\uF739"},
        {KeyCode::f1, "F1", "\uF704"},
        {KeyCode::f13, "F13", "\uF710"},
        {KeyCode::f16, "F16", "\uF713"},
        {KeyCode::upArrow, "↑", "\uF700"},
        {KeyCode::f17, std::nullopt, std::nullopt}, // beyond the keys a menu names
        {KeyCode::a, std::nullopt, std::nullopt},
        {-1, std::nullopt, std::nullopt},
        {65536 + KeyCode::returnKey, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Presentation::keyCodeName(c.keyCode), c.name) << c.keyCode;
        EXPECT_EQ(Presentation::keyCodeKeyEquivalent(c.keyCode), c.keyEquivalent) << c.keyCode;
    }
}

TEST(LauncherMenuShortcutPresentationTest, CharacterNamesAndEquivalents) {
    struct Case {
        std::string character;
        std::optional<std::string> name;
        std::optional<std::string> keyEquivalent;
    };
    for (const auto& c : std::vector<Case>{
             {"\t", "Tab", "\t"},
             {"\r", "Return", "\r"},
             {"\n", "Return", "\r"},
             {"\x03", "Enter", "\x03"},
             {"\b", "⌫", "\b"},
             {"\x7f", "⌫", "\b"},
             {"\x1b", "Esc", "\x1b"},
             {",", ",", ","},
             {"É", "É", "é"},
             {"e\u0301", "E\u0301", "e\u0301"}, // one character of two scalars
             {"\uF726", "F35", "\uF726"},
             {"\uF72C", "Page Up", "\uF72C"},
             {"\uF746", "Help", "\uF746"},
             {"\uF747", "\uF747", "\uF747"}, // not a function key: shown as it is
             {" ab ", "AB", std::nullopt},
         }) {
        EXPECT_EQ(Presentation::characterKeyName(c.character), c.name) << c.character;
        EXPECT_EQ(Presentation::characterKeyEquivalent(c.character), c.keyEquivalent)
            << c.character;
    }
}

TEST(LauncherMenuShortcutPresentationTest, CharacterFromScalar) {
    EXPECT_EQ(Presentation::characterFromScalar(0x41), "A");
    EXPECT_EQ(Presentation::characterFromScalar(0x10FFFF), "\U0010FFFF");
    EXPECT_EQ(Presentation::characterFromScalar(0xD7FF), "\uD7FF");
    EXPECT_EQ(Presentation::characterFromScalar(0xD800), std::nullopt);
    EXPECT_EQ(Presentation::characterFromScalar(0xDFFF), std::nullopt);
    EXPECT_EQ(Presentation::characterFromScalar(0x110000), std::nullopt);
}

TEST(LauncherMenuShortcutPresentationTest, ModifierSetOperations) {
    Modifiers set{Modifiers::control, Modifiers::command};
    EXPECT_EQ(set.rawValue, 9);
    EXPECT_TRUE(set.contains(Modifiers::command));
    EXPECT_FALSE(set.contains(Modifiers::shift));
    EXPECT_EQ(set.unionWith(Modifiers::shift).rawValue, 13);
    EXPECT_EQ(set.intersection({Modifiers::command, Modifiers::option}), Modifiers::command);
    EXPECT_EQ(set.symmetricDifference({Modifiers::command, Modifiers::option}).rawValue, 3);
    EXPECT_TRUE(Modifiers{Modifiers::command}.isSubset(set));
    EXPECT_TRUE(set.isDisjoint({Modifiers::option, Modifiers::shift}));
    set.remove(Modifiers::control);
    set.remove(Modifiers::command);
    EXPECT_TRUE(set.isEmpty());
    set.insert(Modifiers::option);
    EXPECT_EQ(set, Modifiers::option);
}

} // namespace
} // namespace tarvello
