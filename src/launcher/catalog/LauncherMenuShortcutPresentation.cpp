#include "launcher/catalog/LauncherMenuShortcutPresentation.h"

#include "platform/desktop/KeyCodes.h"
#include "platform/text/Folding.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Trimming.h"
#include "platform/text/UTF8.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace tarvello {

namespace {

using Presentation = LauncherMenuShortcutPresentation;
namespace KeyCode = platform::KeyCode;

std::string functionKeyNumbered(std::int64_t number) {
    // Formatted in place: GCC 12 at -O3 misreads "F" + std::to_string(...) as an overlapping copy.
    char name[24];
    const int length = std::snprintf(name, sizeof name, "F%lld", static_cast<long long>(number));
    return std::string(name, static_cast<std::size_t>(length));
}

std::optional<std::string> scalarText(std::int64_t scalar) {
    if (scalar < 0 || scalar > 0xFFFFFFFF) {
        return std::nullopt;
    }
    return Presentation::characterFromScalar(static_cast<std::uint32_t>(scalar));
}

// The only scalar of `text`, when it holds exactly one.
std::optional<char32_t> soleScalar(std::string_view text) {
    if (text.empty() || !platform::isValidUTF8(text)) {
        return std::nullopt;
    }
    const auto scalars = platform::decodeUTF8(text);
    if (scalars.size() != 1) {
        return std::nullopt;
    }
    return scalars.front();
}

// How a menu shows a key, and the character the key types when it has one.
struct KeyPresentation {
    std::int64_t key;
    std::string_view name;
    const char* keyEquivalent = nullptr;
};

// The menu glyphs that name a key; function keys are numbered apart (functionKeyGlyphNumber).
constexpr KeyPresentation glyphKeys[] = {
    {2, "Tab", "\t"},
    {3, "⇤", "\x19"},
    {4, "Enter", "\x03"},
    {5, "⇧"},
    {6, "⌃"},
    {7, "⌥"},
    {9, "Space", " "},
    {10, "⌦", "\uF728"},
    {11, "Return", "\r"},
    {12, "Return", "\r"},
    {13, "Return", "\r"},
    {16, "⇣"},
    {17, "⌘"},
    {18, "✓"},
    {19, "◆"},
    {20, "\uF8FF"},
    {23, "⌫", "\b"},
    {24, "⇠"},
    {25, "⇡"},
    {26, "⇢"},
    {27, "Esc", "\x1b"},
    {28, "Clear", "\uF739"},
    {98, "Page Up", "\uF72C"},
    {99, "Caps Lock"},
    {100, "←", "\uF702"},
    {101, "→", "\uF703"},
    {102, "Home", "\uF729"},
    {103, "Help", "\uF746"},
    {104, "↑", "\uF700"},
    {105, "End", "\uF72B"},
    {106, "↓", "\uF701"},
    {107, "Page Down", "\uF72D"},
    {109, "Menu", "\uF735"},
    {110, "Power"},
    {138, "⌃"},
    {140, "⏏"},
    {141, "Eisu"},
    {142, "Kana"},
};

constexpr KeyPresentation keyCodeKeys[] = {
    {KeyCode::returnKey, "Return", "\r"},
    {KeyCode::tab, "Tab", "\t"},
    {KeyCode::space, "Space", " "},
    {KeyCode::deleteKey, "⌫", "\b"},
    {KeyCode::escape, "Esc", "\x1b"},
    {KeyCode::keypadClear, "Clear", "\uF739"},
    {KeyCode::keypadEnter, "Enter", "\x03"},
    {KeyCode::f1, "F1", "\uF704"},
    {KeyCode::f2, "F2", "\uF705"},
    {KeyCode::f3, "F3", "\uF706"},
    {KeyCode::f4, "F4", "\uF707"},
    {KeyCode::f5, "F5", "\uF708"},
    {KeyCode::f6, "F6", "\uF709"},
    {KeyCode::f7, "F7", "\uF70A"},
    {KeyCode::f8, "F8", "\uF70B"},
    {KeyCode::f9, "F9", "\uF70C"},
    {KeyCode::f10, "F10", "\uF70D"},
    {KeyCode::f11, "F11", "\uF70E"},
    {KeyCode::f12, "F12", "\uF70F"},
    {KeyCode::f13, "F13", "\uF710"},
    {KeyCode::f14, "F14", "\uF711"},
    {KeyCode::f15, "F15", "\uF712"},
    {KeyCode::f16, "F16", "\uF713"},
    {KeyCode::help, "Help", "\uF746"},
    {KeyCode::home, "Home", "\uF729"},
    {KeyCode::pageUp, "Page Up", "\uF72C"},
    {KeyCode::forwardDelete, "⌦", "\uF728"},
    {KeyCode::end, "End", "\uF72B"},
    {KeyCode::pageDown, "Page Down", "\uF72D"},
    {KeyCode::leftArrow, "←", "\uF702"},
    {KeyCode::rightArrow, "→", "\uF703"},
    {KeyCode::downArrow, "↓", "\uF701"},
    {KeyCode::upArrow, "↑", "\uF700"},
};

template <std::size_t N>
const KeyPresentation* find(const KeyPresentation (&table)[N], std::int64_t key) {
    auto it = std::find_if(std::begin(table), std::end(table),
                           [&](const KeyPresentation& entry) { return entry.key == key; });
    return it == std::end(table) ? nullptr : it;
}

std::optional<std::string> keyEquivalentOf(const KeyPresentation* key) {
    if (!key || !key->keyEquivalent) {
        return std::nullopt;
    }
    return std::string(key->keyEquivalent);
}

// F1 types U+F704, and each later function key the next character.
constexpr std::int64_t firstFunctionKeyScalar = 0xF704;

// Menu glyphs 111-122 stand for F1-F12, 135-137 for F13-F15 and 143-146 for F16-F19.
std::optional<std::int64_t> functionKeyGlyphNumber(std::int64_t glyph) {
    struct Range {
        std::int64_t firstGlyph, lastGlyph, firstNumber;
    };
    for (auto range : {Range{111, 122, 1}, Range{135, 137, 13}, Range{143, 146, 16}}) {
        if (glyph >= range.firstGlyph && glyph <= range.lastGlyph) {
            return range.firstNumber + glyph - range.firstGlyph;
        }
    }
    return std::nullopt;
}

struct KeySource {
    std::string name;
    std::optional<std::string> keyEquivalent;
};

std::optional<KeySource> keySource(const std::optional<std::string>& character,
                                   std::optional<std::int64_t> virtualKeyCode,
                                   std::optional<std::int64_t> glyph) {
    if (glyph) {
        if (auto name = Presentation::glyphKeyName(*glyph)) {
            return KeySource{*name, Presentation::glyphKeyEquivalent(*glyph)};
        }
    }
    if (character) {
        if (auto name = Presentation::characterKeyName(*character)) {
            return KeySource{*name, Presentation::characterKeyEquivalent(*character)};
        }
    }
    if (virtualKeyCode) {
        if (auto name = Presentation::keyCodeName(*virtualKeyCode)) {
            return KeySource{*name, Presentation::keyCodeKeyEquivalent(*virtualKeyCode)};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<LauncherMenuShortcutPresentation> LauncherMenuShortcutPresentation::make(
    const std::optional<std::string>& character, std::optional<std::int64_t> virtualKeyCode,
    std::optional<std::int64_t> glyph, std::optional<std::uint32_t> modifierMask) {
    auto source = keySource(character, virtualKeyCode, glyph);
    if (!source) {
        return std::nullopt;
    }
    const std::uint32_t mask = modifierMask.value_or(0);
    LauncherMenuShortcutPresentation presentation;
    // Symbols always read ⌃ ⌥ ⇧ ⌘, whatever the order of the mask bits.
    if (mask & 4) {
        presentation.displayText += "⌃";
        presentation.modifiers.insert(Modifiers::control);
    }
    if (mask & 2) {
        presentation.displayText += "⌥";
        presentation.modifiers.insert(Modifiers::option);
    }
    if (mask & 1) {
        presentation.displayText += "⇧";
        presentation.modifiers.insert(Modifiers::shift);
    }
    if (!(mask & 8)) {
        presentation.displayText += "⌘";
        presentation.modifiers.insert(Modifiers::command);
    }
    presentation.displayText += source->name;
    presentation.keyEquivalent = std::move(source->keyEquivalent);
    return presentation;
}

std::optional<std::string> LauncherMenuShortcutPresentation::glyphKeyName(std::int64_t glyph) {
    if (auto number = functionKeyGlyphNumber(glyph)) {
        return functionKeyNumbered(*number);
    }
    if (const auto* key = find(glyphKeys, glyph)) {
        return std::string(key->name);
    }
    return std::nullopt;
}

std::optional<std::string>
LauncherMenuShortcutPresentation::glyphKeyEquivalent(std::int64_t glyph) {
    if (auto number = functionKeyGlyphNumber(glyph)) {
        return scalarText(firstFunctionKeyScalar - 1 + *number);
    }
    return keyEquivalentOf(find(glyphKeys, glyph));
}

std::optional<std::string> LauncherMenuShortcutPresentation::functionKeyName(char32_t character) {
    if (character >= 0xF704 && character <= 0xF726) {
        return functionKeyNumbered(static_cast<std::int64_t>(character) - 0xF703);
    }
    switch (character) {
    case 0xF700:
        return "↑";
    case 0xF701:
        return "↓";
    case 0xF702:
        return "←";
    case 0xF703:
        return "→";
    case 0xF727:
        return "Insert";
    case 0xF728:
        return "⌦";
    case 0xF729:
        return "Home";
    case 0xF72A:
        return "Begin";
    case 0xF72B:
        return "End";
    case 0xF72C:
        return "Page Up";
    case 0xF72D:
        return "Page Down";
    case 0xF746:
        return "Help";
    default:
        return std::nullopt;
    }
}

std::optional<std::string>
LauncherMenuShortcutPresentation::characterKeyName(std::string_view character) {
    if (character == " ") {
        return "Space";
    }
    if (character == "\t") {
        return "Tab";
    }
    if (character == "\r" || character == "\n") {
        return "Return";
    }
    if (character == "\x03") {
        return "Enter";
    }
    if (character == "\b" || character == "\x7f") {
        return "⌫";
    }
    if (character == "\x1b") {
        return "Esc";
    }
    if (auto scalar = soleScalar(character)) {
        if (auto name = functionKeyName(*scalar)) {
            return name;
        }
    }
    const auto trimmed = platform::trimmingWhitespaceAndNewlines(character);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return platform::uppercased(trimmed);
}

std::optional<std::string>
LauncherMenuShortcutPresentation::characterKeyEquivalent(std::string_view character) {
    if (character == " " || character == "\t" || character == "\r" || character == "\x03" ||
        character == "\b" || character == "\x1b") {
        return std::string(character);
    }
    if (character == "\n") {
        return "\r";
    }
    if (character == "\x7f") {
        return "\b";
    }
    if (platform::graphemeCount(character) == 1) {
        return platform::lowercased(character);
    }
    return std::nullopt;
}

std::optional<std::string> LauncherMenuShortcutPresentation::keyCodeName(std::int64_t keyCode) {
    if (const auto* key = find(keyCodeKeys, keyCode)) {
        return std::string(key->name);
    }
    return std::nullopt;
}

std::optional<std::string>
LauncherMenuShortcutPresentation::keyCodeKeyEquivalent(std::int64_t keyCode) {
    return keyEquivalentOf(find(keyCodeKeys, keyCode));
}

std::optional<std::string>
LauncherMenuShortcutPresentation::characterFromScalar(std::uint32_t scalar) {
    if ((scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF) {
        return std::nullopt;
    }
    return platform::encodeUTF8(static_cast<char32_t>(scalar));
}

} // namespace tarvello
