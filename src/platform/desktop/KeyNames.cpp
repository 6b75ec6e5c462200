#include "platform/desktop/KeyNames.h"

#include <array>
#include <cctype>

namespace tarvello::platform {

namespace {

struct ModifierName {
    ModifierFlags flag;
    std::string_view name;
    std::string_view symbol; // the other desktop's
    std::string_view word;   // the other desktop's
};

// In the order this desktop writes them.
constexpr std::array<ModifierName, 4> modifierNames{{
    {ModifierFlag::command, "Ctrl", "\u2318", "Command"},
    {ModifierFlag::option, "Alt", "\u2325", "Option"},
    {ModifierFlag::shift, "Shift", "\u21E7", ""},
    {ModifierFlag::control, "Super", "\u2303", "Control"},
}};

bool isWordCharacter(char character) {
    return std::isalnum(static_cast<unsigned char>(character)) != 0;
}

// The modifier whose symbol starts `text` at `position`, if any.
const ModifierName* symbolAt(std::string_view text, std::size_t position) {
    for (const auto& modifier : modifierNames) {
        if (text.substr(position).starts_with(modifier.symbol)) {
            return &modifier;
        }
    }
    return nullptr;
}

// The modifier whose whole word starts `text` at `position`, if any.
const ModifierName* wordAt(std::string_view text, std::size_t position) {
    if (position > 0 && isWordCharacter(text[position - 1])) {
        return nullptr;
    }
    for (const auto& modifier : modifierNames) {
        const auto& word = modifier.word;
        if (!word.empty() && text.substr(position).starts_with(word) &&
            (position + word.size() == text.size() ||
             !isWordCharacter(text[position + word.size()]))) {
            return &modifier;
        }
    }
    return nullptr;
}

// A key follows the modifiers ("⌘C"); a space, a comma or the end means the modifier is named
// alone ("the ⌥ badge").
bool isKeyAfterModifiers(std::string_view text, std::size_t position) {
    if (position >= text.size()) {
        return false;
    }
    char next = text[position];
    return next != ' ' && next != ',' && next != ')' && next != '.' && next != ';';
}

std::string joinedNames(ModifierFlags modifiers, bool withKey) {
    std::string joined;
    for (const auto& modifier : modifierNames) {
        if ((modifiers & modifier.flag) != 0) {
            joined += (joined.empty() ? "" : "+") + std::string(modifier.name);
        }
    }
    return withKey && !joined.empty() ? joined + "+" : joined;
}

} // namespace

std::string_view modifierKeyName(ModifierFlags modifier) {
    for (const auto& entry : modifierNames) {
        if (entry.flag == modifier) {
            return entry.name;
        }
    }
    return {};
}

std::string modifierKeysPrefix(ModifierFlags modifiers) {
    return joinedNames(modifiers, true);
}

std::string keyText(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 8);
    std::size_t position = 0;
    while (position < text.size()) {
        ModifierFlags symbols = 0;
        while (const auto* modifier = symbolAt(text, position)) {
            symbols |= modifier->flag;
            position += modifier->symbol.size();
        }
        if (symbols != 0) {
            result += joinedNames(symbols, isKeyAfterModifiers(text, position));
            continue;
        }
        if (const auto* modifier = wordAt(text, position)) {
            result += modifier->name;
            position += modifier->word.size();
            // "Control-I": this desktop joins with "+".
            if (position + 1 < text.size() && text[position] == '-' && text[position + 1] != ' ') {
                result += '+';
                ++position;
            }
            continue;
        }
        result += text[position++];
    }
    return result;
}

} // namespace tarvello::platform
