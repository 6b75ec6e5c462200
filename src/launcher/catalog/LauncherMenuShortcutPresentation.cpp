#include "launcher/catalog/LauncherMenuShortcutPresentation.h"

#include "platform/text/Folding.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Trimming.h"
#include "platform/text/UTF8.h"

#include <cstdio>

namespace tarvello {

namespace {

using Presentation = LauncherMenuShortcutPresentation;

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
    if (glyph >= 111 && glyph <= 122) {
        return functionKeyNumbered(glyph - 110);
    }
    if (glyph >= 135 && glyph <= 137) {
        return functionKeyNumbered(glyph - 122);
    }
    if (glyph >= 143 && glyph <= 146) {
        return functionKeyNumbered(glyph - 127);
    }
    switch (glyph) {
    case 2:
        return "Tab";
    case 3:
        return "⇤";
    case 4:
        return "Enter";
    case 5:
        return "⇧";
    case 6:
    case 138:
        return "⌃";
    case 7:
        return "⌥";
    case 9:
        return "Space";
    case 10:
        return "⌦";
    case 11:
    case 12:
    case 13:
        return "Return";
    case 16:
        return "⇣";
    case 17:
        return "⌘";
    case 18:
        return "✓";
    case 19:
        return "◆";
    case 20:
        return "\uF8FF";
    case 23:
        return "⌫";
    case 24:
        return "⇠";
    case 25:
        return "⇡";
    case 26:
        return "⇢";
    case 27:
        return "Esc";
    case 28:
        return "Clear";
    case 98:
        return "Page Up";
    case 99:
        return "Caps Lock";
    case 100:
        return "←";
    case 101:
        return "→";
    case 102:
        return "Home";
    case 103:
        return "Help";
    case 104:
        return "↑";
    case 105:
        return "End";
    case 106:
        return "↓";
    case 107:
        return "Page Down";
    case 109:
        return "Menu";
    case 110:
        return "Power";
    case 140:
        return "⏏";
    case 141:
        return "Eisu";
    case 142:
        return "Kana";
    default:
        return std::nullopt;
    }
}

std::optional<std::string>
LauncherMenuShortcutPresentation::glyphKeyEquivalent(std::int64_t glyph) {
    if (glyph >= 111 && glyph <= 122) {
        return scalarText(glyph + 0xF695);
    }
    if (glyph >= 135 && glyph <= 137) {
        return scalarText(glyph + 0xF689);
    }
    if (glyph >= 143 && glyph <= 146) {
        return scalarText(glyph + 0xF684);
    }
    switch (glyph) {
    case 2:
        return "\t";
    case 3:
        return "\x19";
    case 4:
        return "\x03";
    case 9:
        return " ";
    case 10:
        return "\uF728";
    case 11:
    case 12:
    case 13:
        return "\r";
    case 23:
        return "\b";
    case 27:
        return "\x1b";
    case 28:
        return "\uF739";
    case 98:
        return "\uF72C";
    case 100:
        return "\uF702";
    case 101:
        return "\uF703";
    case 102:
        return "\uF729";
    case 103:
        return "\uF746";
    case 104:
        return "\uF700";
    case 105:
        return "\uF72B";
    case 106:
        return "\uF701";
    case 107:
        return "\uF72D";
    case 109:
        return "\uF735";
    default:
        return std::nullopt;
    }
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
    switch (keyCode) {
    case 36:
        return "Return";
    case 48:
        return "Tab";
    case 49:
        return "Space";
    case 51:
        return "⌫";
    case 53:
        return "Esc";
    case 71:
        return "Clear";
    case 76:
        return "Enter";
    case 96:
        return "F5";
    case 97:
        return "F6";
    case 98:
        return "F7";
    case 99:
        return "F3";
    case 100:
        return "F8";
    case 101:
        return "F9";
    case 103:
        return "F11";
    case 105:
        return "F13";
    case 106:
        return "F16";
    case 107:
        return "F14";
    case 109:
        return "F10";
    case 111:
        return "F12";
    case 113:
        return "F15";
    case 114:
        return "Help";
    case 115:
        return "Home";
    case 116:
        return "Page Up";
    case 117:
        return "⌦";
    case 118:
        return "F4";
    case 119:
        return "End";
    case 120:
        return "F2";
    case 121:
        return "Page Down";
    case 122:
        return "F1";
    case 123:
        return "←";
    case 124:
        return "→";
    case 125:
        return "↓";
    case 126:
        return "↑";
    default:
        return std::nullopt;
    }
}

std::optional<std::string>
LauncherMenuShortcutPresentation::keyCodeKeyEquivalent(std::int64_t keyCode) {
    switch (keyCode) {
    case 36:
        return "\r";
    case 48:
        return "\t";
    case 49:
        return " ";
    case 51:
        return "\b";
    case 53:
        return "\x1b";
    case 71:
        return "\uF739";
    case 76:
        return "\x03";
    case 96:
        return "\uF708";
    case 97:
        return "\uF709";
    case 98:
        return "\uF70A";
    case 99:
        return "\uF706";
    case 100:
        return "\uF70B";
    case 101:
        return "\uF70C";
    case 103:
        return "\uF70E";
    case 105:
        return "\uF710";
    case 106:
        return "\uF713";
    case 107:
        return "\uF711";
    case 109:
        return "\uF70D";
    case 111:
        return "\uF70F";
    case 113:
        return "\uF712";
    case 114:
        return "\uF746";
    case 115:
        return "\uF729";
    case 116:
        return "\uF72C";
    case 117:
        return "\uF728";
    case 118:
        return "\uF707";
    case 119:
        return "\uF72B";
    case 120:
        return "\uF705";
    case 121:
        return "\uF72D";
    case 122:
        return "\uF704";
    case 123:
        return "\uF702";
    case 124:
        return "\uF703";
    case 125:
        return "\uF701";
    case 126:
        return "\uF700";
    default:
        return std::nullopt;
    }
}

std::optional<std::string>
LauncherMenuShortcutPresentation::characterFromScalar(std::uint32_t scalar) {
    if ((scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF) {
        return std::nullopt;
    }
    return platform::encodeUTF8(static_cast<char32_t>(scalar));
}

} // namespace tarvello
