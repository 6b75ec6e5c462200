#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tarvello::platform {

// A physical key as the keyboard reports it, whatever the layout: the code of the key at that
// place on an ANSI keyboard.
using VirtualKeyCode = std::uint16_t;

namespace KeyCode {
inline constexpr VirtualKeyCode a = 0;
inline constexpr VirtualKeyCode s = 1;
inline constexpr VirtualKeyCode d = 2;
inline constexpr VirtualKeyCode f = 3;
inline constexpr VirtualKeyCode h = 4;
inline constexpr VirtualKeyCode g = 5;
inline constexpr VirtualKeyCode z = 6;
inline constexpr VirtualKeyCode x = 7;
inline constexpr VirtualKeyCode c = 8;
inline constexpr VirtualKeyCode v = 9;
inline constexpr VirtualKeyCode b = 11;
inline constexpr VirtualKeyCode q = 12;
inline constexpr VirtualKeyCode w = 13;
inline constexpr VirtualKeyCode e = 14;
inline constexpr VirtualKeyCode r = 15;
inline constexpr VirtualKeyCode y = 16;
inline constexpr VirtualKeyCode t = 17;
inline constexpr VirtualKeyCode digit1 = 18;
inline constexpr VirtualKeyCode digit2 = 19;
inline constexpr VirtualKeyCode digit3 = 20;
inline constexpr VirtualKeyCode digit4 = 21;
inline constexpr VirtualKeyCode digit6 = 22;
inline constexpr VirtualKeyCode digit5 = 23;
inline constexpr VirtualKeyCode equal = 24;
inline constexpr VirtualKeyCode digit9 = 25;
inline constexpr VirtualKeyCode digit7 = 26;
inline constexpr VirtualKeyCode minus = 27;
inline constexpr VirtualKeyCode digit8 = 28;
inline constexpr VirtualKeyCode digit0 = 29;
inline constexpr VirtualKeyCode rightBracket = 30;
inline constexpr VirtualKeyCode o = 31;
inline constexpr VirtualKeyCode u = 32;
inline constexpr VirtualKeyCode leftBracket = 33;
inline constexpr VirtualKeyCode i = 34;
inline constexpr VirtualKeyCode p = 35;
inline constexpr VirtualKeyCode returnKey = 36;
inline constexpr VirtualKeyCode l = 37;
inline constexpr VirtualKeyCode j = 38;
inline constexpr VirtualKeyCode quote = 39;
inline constexpr VirtualKeyCode k = 40;
inline constexpr VirtualKeyCode semicolon = 41;
inline constexpr VirtualKeyCode backslash = 42;
inline constexpr VirtualKeyCode comma = 43;
inline constexpr VirtualKeyCode slash = 44;
inline constexpr VirtualKeyCode n = 45;
inline constexpr VirtualKeyCode m = 46;
inline constexpr VirtualKeyCode period = 47;
inline constexpr VirtualKeyCode tab = 48;
inline constexpr VirtualKeyCode space = 49;
inline constexpr VirtualKeyCode grave = 50;
inline constexpr VirtualKeyCode deleteKey = 51; // backwards delete
inline constexpr VirtualKeyCode escape = 53;
inline constexpr VirtualKeyCode rightCommand = 54;
inline constexpr VirtualKeyCode leftCommand = 55;
inline constexpr VirtualKeyCode leftShift = 56;
inline constexpr VirtualKeyCode capsLock = 57;
inline constexpr VirtualKeyCode leftOption = 58;
inline constexpr VirtualKeyCode leftControl = 59;
inline constexpr VirtualKeyCode rightShift = 60;
inline constexpr VirtualKeyCode rightOption = 61;
inline constexpr VirtualKeyCode rightControl = 62;
inline constexpr VirtualKeyCode function = 63;
inline constexpr VirtualKeyCode f17 = 64;
inline constexpr VirtualKeyCode keypadClear = 71;
inline constexpr VirtualKeyCode keypadEnter = 76;
inline constexpr VirtualKeyCode f18 = 79;
inline constexpr VirtualKeyCode f19 = 80;
inline constexpr VirtualKeyCode f20 = 90;
inline constexpr VirtualKeyCode f5 = 96;
inline constexpr VirtualKeyCode f6 = 97;
inline constexpr VirtualKeyCode f7 = 98;
inline constexpr VirtualKeyCode f3 = 99;
inline constexpr VirtualKeyCode f8 = 100;
inline constexpr VirtualKeyCode f9 = 101;
inline constexpr VirtualKeyCode f11 = 103;
inline constexpr VirtualKeyCode f13 = 105;
inline constexpr VirtualKeyCode f16 = 106;
inline constexpr VirtualKeyCode f14 = 107;
inline constexpr VirtualKeyCode f10 = 109;
inline constexpr VirtualKeyCode f12 = 111;
inline constexpr VirtualKeyCode f15 = 113;
inline constexpr VirtualKeyCode help = 114;
inline constexpr VirtualKeyCode home = 115;
inline constexpr VirtualKeyCode pageUp = 116;
inline constexpr VirtualKeyCode forwardDelete = 117;
inline constexpr VirtualKeyCode f4 = 118;
inline constexpr VirtualKeyCode end = 119;
inline constexpr VirtualKeyCode f2 = 120;
inline constexpr VirtualKeyCode pageDown = 121;
inline constexpr VirtualKeyCode f1 = 122;
inline constexpr VirtualKeyCode leftArrow = 123;
inline constexpr VirtualKeyCode rightArrow = 124;
inline constexpr VirtualKeyCode downArrow = 125;
inline constexpr VirtualKeyCode upArrow = 126;
} // namespace KeyCode

struct NamedKeyCode {
    VirtualKeyCode code = 0;
    std::string_view name; // "A", "Return", "Left Command", "F12", "Left Arrow"
};

// Every key above with its plain English name, in the order of the codes; names are unique.
std::span<const NamedKeyCode> namedKeyCodes();
std::optional<std::string_view> keyCodeName(VirtualKeyCode code);
std::optional<VirtualKeyCode> keyCodeNamed(std::string_view name);
// The arrows, Home, End, the page keys, forward delete, Help and the function keys: their events
// carry the Function flag.
bool carriesFunctionFlag(VirtualKeyCode code);

} // namespace tarvello::platform
