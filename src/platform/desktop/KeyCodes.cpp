#include "platform/desktop/KeyCodes.h"

#include <algorithm>
#include <array>

namespace tarvello::platform {

namespace {

namespace K = KeyCode;

constexpr std::array<NamedKeyCode, 94> table{{
    {K::a, "A"},
    {K::s, "S"},
    {K::d, "D"},
    {K::f, "F"},
    {K::h, "H"},
    {K::g, "G"},
    {K::z, "Z"},
    {K::x, "X"},
    {K::c, "C"},
    {K::v, "V"},
    {K::b, "B"},
    {K::q, "Q"},
    {K::w, "W"},
    {K::e, "E"},
    {K::r, "R"},
    {K::y, "Y"},
    {K::t, "T"},
    {K::digit1, "1"},
    {K::digit2, "2"},
    {K::digit3, "3"},
    {K::digit4, "4"},
    {K::digit6, "6"},
    {K::digit5, "5"},
    {K::equal, "="},
    {K::digit9, "9"},
    {K::digit7, "7"},
    {K::minus, "-"},
    {K::digit8, "8"},
    {K::digit0, "0"},
    {K::rightBracket, "]"},
    {K::o, "O"},
    {K::u, "U"},
    {K::leftBracket, "["},
    {K::i, "I"},
    {K::p, "P"},
    {K::returnKey, "Return"},
    {K::l, "L"},
    {K::j, "J"},
    {K::quote, "'"},
    {K::k, "K"},
    {K::semicolon, ";"},
    {K::backslash, "\\"},
    {K::comma, ","},
    {K::slash, "/"},
    {K::n, "N"},
    {K::m, "M"},
    {K::period, "."},
    {K::tab, "Tab"},
    {K::space, "Space"},
    {K::grave, "`"},
    {K::deleteKey, "Delete"},
    {K::escape, "Escape"},
    {K::rightCommand, "Right Command"},
    {K::leftCommand, "Left Command"},
    {K::leftShift, "Left Shift"},
    {K::capsLock, "Caps Lock"},
    {K::leftOption, "Left Option"},
    {K::leftControl, "Left Control"},
    {K::rightShift, "Right Shift"},
    {K::rightOption, "Right Option"},
    {K::rightControl, "Right Control"},
    {K::function, "Function"},
    {K::f17, "F17"},
    {K::keypadClear, "Keypad Clear"},
    {K::keypadEnter, "Keypad Enter"},
    {K::f18, "F18"},
    {K::f19, "F19"},
    {K::f20, "F20"},
    {K::f5, "F5"},
    {K::f6, "F6"},
    {K::f7, "F7"},
    {K::f3, "F3"},
    {K::f8, "F8"},
    {K::f9, "F9"},
    {K::f11, "F11"},
    {K::f13, "F13"},
    {K::f16, "F16"},
    {K::f14, "F14"},
    {K::f10, "F10"},
    {K::f12, "F12"},
    {K::f15, "F15"},
    {K::help, "Help"},
    {K::home, "Home"},
    {K::pageUp, "Page Up"},
    {K::forwardDelete, "Forward Delete"},
    {K::f4, "F4"},
    {K::end, "End"},
    {K::f2, "F2"},
    {K::pageDown, "Page Down"},
    {K::f1, "F1"},
    {K::leftArrow, "Left Arrow"},
    {K::rightArrow, "Right Arrow"},
    {K::downArrow, "Down Arrow"},
    {K::upArrow, "Up Arrow"},
}};

static_assert(std::is_sorted(table.begin(), table.end(),
                             [](const NamedKeyCode& a, const NamedKeyCode& b) {
                                 return a.code < b.code;
                             }));

} // namespace

std::span<const NamedKeyCode> namedKeyCodes() {
    return table;
}

std::optional<std::string_view> keyCodeName(VirtualKeyCode code) {
    auto it = std::lower_bound(
        table.begin(), table.end(), code,
        [](const NamedKeyCode& entry, VirtualKeyCode wanted) { return entry.code < wanted; });
    if (it == table.end() || it->code != code) {
        return std::nullopt;
    }
    return it->name;
}

std::optional<VirtualKeyCode> keyCodeNamed(std::string_view name) {
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const NamedKeyCode& entry) { return entry.name == name; });
    return it == table.end() ? std::nullopt : std::optional(it->code);
}

bool carriesFunctionFlag(VirtualKeyCode code) {
    switch (code) {
    case K::home:
    case K::end:
    case K::pageUp:
    case K::pageDown:
    case K::forwardDelete:
    case K::help:
    case K::leftArrow:
    case K::rightArrow:
    case K::upArrow:
    case K::downArrow:
        return true;
    default:
        break;
    }
    auto name = keyCodeName(code);
    return name && name->size() >= 2 && name->size() <= 3 && name->front() == 'F' &&
           (*name)[1] >= '0' && (*name)[1] <= '9';
}

} // namespace tarvello::platform
