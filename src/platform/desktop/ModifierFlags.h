#pragma once

#include <cstdint>

namespace tarvello::platform {

// The device-independent modifier bits of a keyboard or mouse event, as the event tap, the
// simulated desktop and the program's own windows report them.
using ModifierFlags = std::uint64_t;

namespace ModifierFlag {
inline constexpr ModifierFlags none = 0;
inline constexpr ModifierFlags capsLock = 0x10000;
inline constexpr ModifierFlags shift = 0x20000;
inline constexpr ModifierFlags control = 0x40000;
inline constexpr ModifierFlags option = 0x80000;
inline constexpr ModifierFlags command = 0x100000;
inline constexpr ModifierFlags numericPad = 0x200000;
inline constexpr ModifierFlags help = 0x400000;
inline constexpr ModifierFlags function = 0x800000;

// Shift, Control, Option and Command.
inline constexpr ModifierFlags modifierKeysMask = shift | control | option | command;
// Control, Option and Command: the keys that turn a key press into a command.
inline constexpr ModifierFlags commandKeysMask = control | option | command;
// The four modifier keys and Function: a test for exactly a set of modifiers compares under it.
inline constexpr ModifierFlags strictMask = modifierKeysMask | function;
} // namespace ModifierFlag

} // namespace tarvello::platform
