#pragma once

#include "keyboard/KeyShortcuts.h"
#include "platform/ui/KeyInput.h"

#include <cstddef>
#include <optional>

// What the settings window does with a key before its controls see it. Pure functions of the
// key; Command is the Ctrl key here.
namespace tarvello::SettingsKeyCommands {

// Command-A, -X, -C, -V, -Z and Shift-Command-Z for a text field being edited, by key code, so
// they work on any keyboard layout.
std::optional<StandardEditCommand> fieldEditorCommand(const platform::KeyInput& key);

// Command-W, by key code or by the typed "w", with no other modifier.
bool isCloseWindowKey(const platform::KeyInput& key);

// The tab a Command-digit or Shift-Command-bracket picks among `count` tabs: a digit names one,
// a bracket steps from the selected one and wraps; none for anything else.
std::optional<std::size_t> tabShortcutTarget(const platform::KeyInput& key,
                                             std::optional<std::size_t> selectedIndex,
                                             std::size_t count);

// Return or the keypad's Enter without modifiers: the key of a default button.
bool isDefaultButtonKey(const platform::KeyInput& key);

// The content height of the preferences: taller while General shows its advanced Dock timing.
inline constexpr double preferencesContentWidth = 500;
inline constexpr double preferencesContentHeight = 536;
inline constexpr double expandedGeneralContentHeight = 562;
inline constexpr double initialSetupContentHeight = 440;
double preferencesContentHeightFor(bool isGeneralSelected, bool isDockAdvancedExpanded);

} // namespace tarvello::SettingsKeyCommands
