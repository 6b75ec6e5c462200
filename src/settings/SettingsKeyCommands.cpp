#include "settings/SettingsKeyCommands.h"

#include "platform/desktop/KeyCodes.h"
#include "platform/desktop/ModifierFlags.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tarvello::SettingsKeyCommands {

namespace {

platform::ModifierFlags modifiersOf(const platform::KeyInput& key) {
    return key.modifierFlags & platform::ModifierFlag::strictMask;
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::optional<StandardEditCommand> fieldEditorCommand(const platform::KeyInput& key) {
    return standardEditCommandForShortcut(key.keyCode, key.modifierFlags);
}

bool isCloseWindowKey(const platform::KeyInput& key) {
    auto modifiers = key.modifierFlags & platform::ModifierFlag::modifierKeysMask;
    return modifiers == platform::ModifierFlag::command &&
           (key.keyCode == platform::KeyCode::w ||
            lowercased(key.charactersIgnoringModifiers) == "w");
}

std::optional<std::size_t> tabShortcutTarget(const platform::KeyInput& key,
                                             std::optional<std::size_t> selectedIndex,
                                             std::size_t count) {
    std::optional<int> current;
    if (selectedIndex) {
        current = static_cast<int>(*selectedIndex);
    }
    auto target =
        tabIndexForKeyEquivalent(key.keyCode, key.modifierFlags, key.charactersIgnoringModifiers,
                                 current, static_cast<int>(count));
    if (!target) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(*target);
}

bool isDefaultButtonKey(const platform::KeyInput& key) {
    return modifiersOf(key) == platform::ModifierFlag::none &&
           (key.keyCode == platform::KeyCode::returnKey ||
            key.keyCode == platform::KeyCode::keypadEnter);
}

double preferencesContentHeightFor(bool isGeneralSelected, bool isDockAdvancedExpanded) {
    return isGeneralSelected && isDockAdvancedExpanded ? expandedGeneralContentHeight
                                                       : preferencesContentHeight;
}

} // namespace tarvello::SettingsKeyCommands
