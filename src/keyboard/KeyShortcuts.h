#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// Key mappings that the bar, the Launcher, the clock panel, the Stash and the settings window
// share with the keyboard layers. Pure functions of the key code, flags and typed text.
namespace tarvello {

// The Launcher's Command shortcuts (O R T E H Q Y I C → 0 to 8) and Command-Option-C (9).
std::optional<int> launcherCommandForShortcut(std::uint16_t keyCode, std::uint64_t flags);

enum class StandardEditCommand { cut, copy, paste, selectAll, undo, redo };
std::optional<StandardEditCommand> standardEditCommandForShortcut(std::uint16_t keyCode,
                                                                  std::uint64_t flags);

// 1 to 9 from the typed digit, else from the top-row or keypad key; nothing for 0.
std::optional<int> itemNumberForDigitKey(std::uint16_t keyCode,
                                         std::optional<std::string_view> characters);

// -1 for the left bracket key or "[" "{", +1 for the right one or "]" "}".
std::optional<int> bracketNavigationStep(std::uint16_t keyCode,
                                         std::optional<std::string_view> characters);

// An absolute index below `count`, or a relative step (-1 or +1) from the current index that
// wraps around; none when the result names no item.
std::optional<int> steppedItemIndex(int value, bool isRelative, std::optional<int> currentIndex,
                                    int count);

// The tab a panel's key equivalent selects among `count` tabs: Command with a digit names one
// (1-based), Shift-Command with a bracket steps from the current one and wraps; none for any
// other key or modifier (Function counts as one).
std::optional<int> tabIndexForKeyEquivalent(std::uint16_t keyCode, std::uint64_t modifierFlags,
                                            std::optional<std::string_view> characters,
                                            std::optional<int> currentIndex, int count);

// The letter or digit of the US ANSI key at that position, for when no layout gives one.
std::optional<char> keyCharacterForKeyCode(std::uint16_t keyCode);

// Text fields, text areas, search fields, combo boxes and secure text fields.
bool isTextEntryRole(std::optional<std::string_view> role, std::optional<std::string_view> subrole);

} // namespace tarvello
