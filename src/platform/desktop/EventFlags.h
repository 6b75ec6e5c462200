#pragma once

#include <cstdint>

namespace tarvello::platform {

// Modifier bits of an input event's flags.
namespace EventFlag {
inline constexpr std::uint64_t capsLock = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t secondaryFunction = 0x800000;

// Shift, Control, Option and Command: the modifiers that matter for shortcuts.
inline constexpr std::uint64_t shortcutModifiers = 0x1E0000;
// Control, Option and Command: a key with one of them held belongs to the application.
inline constexpr std::uint64_t commandModifiers = 0x1C0000;
// The four and the function key; an exact-modifier test compares against it.
inline constexpr std::uint64_t exactModifiers = 0x9E0000;
// Caps Lock and the four.
inline constexpr std::uint64_t allModifiers = 0x1F0000;
} // namespace EventFlag

} // namespace tarvello::platform
