#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string_view>

namespace tarvello {

// The modifier that triggers the shortcut badges or the Launcher. Travels as its raw value,
// which equals the case name.
enum class TarvelloModifierKey {
    none,
    leftOrRightOption,
    leftOption,
    rightOption,
    leftOrRightCommand,
    leftCommand,
    rightCommand,
    leftOrRightControl,
    leftControl,
    rightControl,
    leftOrRightShift,
    leftShift,
    rightShift,
};

std::span<const TarvelloModifierKey> allTarvelloModifierKeys();
std::string_view rawValue(TarvelloModifierKey key);
// What the settings' trigger pop-ups call the choice ("-" for `none`).
std::string_view menuTitle(TarvelloModifierKey key);
// Exact and case-sensitive.
std::optional<TarvelloModifierKey> tarvelloModifierKeyFromRawValue(std::string_view raw);

// The virtual key codes of the physical keys the choice stands for (empty for `none`). The
// event-tap thread compares modifier events with these, so they are built once.
const std::set<std::uint16_t>& keyCodes(TarvelloModifierKey key);
bool keyCodesOverlap(TarvelloModifierKey first, TarvelloModifierKey second);

// The Option family belongs to the badge trigger, Command, Control and Shift to the Launcher
// trigger; `none` turns either off.
bool isAllowedForBadgeTrigger(TarvelloModifierKey key);
bool isAllowedForLauncherTrigger(TarvelloModifierKey key);

} // namespace tarvello
