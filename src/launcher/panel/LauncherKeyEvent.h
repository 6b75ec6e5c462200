#pragma once

#include "platform/desktop/KeyCodes.h"
#include "platform/desktop/ModifierFlags.h"

#include <string>

namespace tarvello {

// A key down as the Launcher's key handling reads it.
struct LauncherKeyEvent {
    platform::VirtualKeyCode keyCode = 0;
    platform::ModifierFlags modifierFlags = platform::ModifierFlag::none;
    // What the key types with every modifier held, and with Shift alone.
    std::string characters;
    std::string charactersIgnoringModifiers;

    // The flags under Shift, Control, Option, Command and Function.
    platform::ModifierFlags strictFlags() const {
        return modifierFlags & platform::ModifierFlag::strictMask;
    }
    // The same without Function, so arrow keys compare like any other.
    platform::ModifierFlags plainFlags() const {
        return modifierFlags & platform::ModifierFlag::modifierKeysMask;
    }
};

} // namespace tarvello
