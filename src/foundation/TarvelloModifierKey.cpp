#include "foundation/TarvelloModifierKey.h"

#include "platform/desktop/KeyCodes.h"

#include <algorithm>
#include <array>
#include <string>

namespace tarvello {

namespace {

using Key = TarvelloModifierKey;
namespace K = platform::KeyCode;

struct Entry {
    Key key;
    std::string_view raw;
    std::string_view menuTitle;
    std::set<std::uint16_t> codes;
};

const std::array<Entry, 13>& entries() {
    static const std::array<Entry, 13> table{{
        {Key::none, "none", "-", {}},
        {Key::leftOrRightOption,
         "leftOrRightOption",
         "Left or Right Option",
         {K::leftOption, K::rightOption}},
        {Key::leftOption, "leftOption", "Left Option", {K::leftOption}},
        {Key::rightOption, "rightOption", "Right Option", {K::rightOption}},
        {Key::leftOrRightCommand,
         "leftOrRightCommand",
         "Left or Right Command",
         {K::leftCommand, K::rightCommand}},
        {Key::leftCommand, "leftCommand", "Left Command", {K::leftCommand}},
        {Key::rightCommand, "rightCommand", "Right Command", {K::rightCommand}},
        {Key::leftOrRightControl,
         "leftOrRightControl",
         "Left or Right Control",
         {K::leftControl, K::rightControl}},
        {Key::leftControl, "leftControl", "Left Control", {K::leftControl}},
        {Key::rightControl, "rightControl", "Right Control", {K::rightControl}},
        {Key::leftOrRightShift,
         "leftOrRightShift",
         "Left or Right Shift",
         {K::leftShift, K::rightShift}},
        {Key::leftShift, "leftShift", "Left Shift", {K::leftShift}},
        {Key::rightShift, "rightShift", "Right Shift", {K::rightShift}},
    }};
    return table;
}

const Entry& entry(Key key) {
    return entries()[static_cast<std::size_t>(key)];
}

constexpr std::array allKeys{
    Key::none,         Key::leftOrRightOption,  Key::leftOption,
    Key::rightOption,  Key::leftOrRightCommand, Key::leftCommand,
    Key::rightCommand, Key::leftOrRightControl, Key::leftControl,
    Key::rightControl, Key::leftOrRightShift,   Key::leftShift,
    Key::rightShift,
};

} // namespace

std::span<const TarvelloModifierKey> allTarvelloModifierKeys() {
    return allKeys;
}

std::string_view rawValue(TarvelloModifierKey key) {
    return entry(key).raw;
}

std::string_view menuTitle(TarvelloModifierKey key) {
    return entry(key).menuTitle;
}

std::optional<TarvelloModifierKey> tarvelloModifierKeyFromRawValue(std::string_view raw) {
    for (const auto& candidate : entries()) {
        if (candidate.raw == raw) {
            return candidate.key;
        }
    }
    return std::nullopt;
}

const std::set<std::uint16_t>& keyCodes(TarvelloModifierKey key) {
    return entry(key).codes;
}

bool keyCodesOverlap(TarvelloModifierKey first, TarvelloModifierKey second) {
    const auto& a = keyCodes(first);
    const auto& b = keyCodes(second);
    return std::any_of(a.begin(), a.end(), [&](std::uint16_t code) { return b.contains(code); });
}

bool isAllowedForBadgeTrigger(TarvelloModifierKey key) {
    switch (key) {
    case Key::none:
    case Key::leftOrRightOption:
    case Key::leftOption:
    case Key::rightOption:
        return true;
    default:
        return false;
    }
}

bool isAllowedForLauncherTrigger(TarvelloModifierKey key) {
    return key == Key::none || !isAllowedForBadgeTrigger(key);
}

} // namespace tarvello
