#pragma once

#include "platform/desktop/ModifierFlags.h"

#include <string>
#include <string_view>

namespace tarvello::platform {

// How a text names keys on this desktop. The program reads Ctrl where the key codes say Command,
// Alt for Option and Super for Control (see KeyInput); every text that names a key says so too.

// "Ctrl", "Alt", "Shift" or "Super" for one modifier bit; empty for any other.
std::string_view modifierKeyName(ModifierFlags modifier);

// The modifiers of a mask in this desktop's order, each followed by "+": "Ctrl+Alt+Shift+".
std::string modifierKeysPrefix(ModifierFlags modifiers);

// A key text written with the other desktop's symbols or names, as this desktop writes it:
// "⌘⌥C" reads "Ctrl+Alt+C", "Space, ⌘Y" "Space, Ctrl+Y", "⌘⇧[ / ]" "Ctrl+Shift+[ / ]",
// "Right Option" "Right Alt", "Control-I" "Super+I". Other words and characters stay.
std::string keyText(std::string_view text);

} // namespace tarvello::platform
