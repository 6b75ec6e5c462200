#include "platform/x11/X11KeyTable.h"

#include "platform/desktop/EventFlags.h"
#include "platform/x11/X11KeyboardLayout.h"

#include <xkbcommon/xkbcommon.h>

#include <utility>

namespace tarvello::platform {

namespace {

namespace K = KeyCode;

// The XKB name of the key at each place of an ANSI keyboard. Ctrl is Command, Super Control and
// Alt Option, as in the program's own windows.
constexpr std::pair<const char*, VirtualKeyCode> keyNames[] = {
    {"ESC", K::escape},
    {"AE01", K::digit1},
    {"AE02", K::digit2},
    {"AE03", K::digit3},
    {"AE04", K::digit4},
    {"AE05", K::digit5},
    {"AE06", K::digit6},
    {"AE07", K::digit7},
    {"AE08", K::digit8},
    {"AE09", K::digit9},
    {"AE10", K::digit0},
    {"AE11", K::minus},
    {"AE12", K::equal},
    {"BKSP", K::deleteKey},
    {"TAB", K::tab},
    {"AD01", K::q},
    {"AD02", K::w},
    {"AD03", K::e},
    {"AD04", K::r},
    {"AD05", K::t},
    {"AD06", K::y},
    {"AD07", K::u},
    {"AD08", K::i},
    {"AD09", K::o},
    {"AD10", K::p},
    {"AD11", K::leftBracket},
    {"AD12", K::rightBracket},
    {"RTRN", K::returnKey},
    {"LCTL", K::leftCommand},
    {"AC01", K::a},
    {"AC02", K::s},
    {"AC03", K::d},
    {"AC04", K::f},
    {"AC05", K::g},
    {"AC06", K::h},
    {"AC07", K::j},
    {"AC08", K::k},
    {"AC09", K::l},
    {"AC10", K::semicolon},
    {"AC11", K::quote},
    {"TLDE", K::grave},
    {"LFSH", K::leftShift},
    {"BKSL", K::backslash},
    {"AB01", K::z},
    {"AB02", K::x},
    {"AB03", K::c},
    {"AB04", K::v},
    {"AB05", K::b},
    {"AB06", K::n},
    {"AB07", K::m},
    {"AB08", K::comma},
    {"AB09", K::period},
    {"AB10", K::slash},
    {"RTSH", K::rightShift},
    {"LALT", K::leftOption},
    {"SPCE", K::space},
    {"CAPS", K::capsLock},
    {"FK01", K::f1},
    {"FK02", K::f2},
    {"FK03", K::f3},
    {"FK04", K::f4},
    {"FK05", K::f5},
    {"FK06", K::f6},
    {"FK07", K::f7},
    {"FK08", K::f8},
    {"FK09", K::f9},
    {"FK10", K::f10},
    {"FK11", K::f11},
    {"FK12", K::f12},
    {"FK13", K::f13},
    {"FK14", K::f14},
    {"FK15", K::f15},
    {"FK16", K::f16},
    {"FK17", K::f17},
    {"FK18", K::f18},
    {"FK19", K::f19},
    {"FK20", K::f20},
    {"KPEN", K::keypadEnter},
    {"RCTL", K::rightCommand},
    {"RALT", K::rightOption},
    {"HOME", K::home},
    {"UP", K::upArrow},
    {"PGUP", K::pageUp},
    {"LEFT", K::leftArrow},
    {"RGHT", K::rightArrow},
    {"END", K::end},
    {"DOWN", K::downArrow},
    {"PGDN", K::pageDown},
    {"DELE", K::forwardDelete},
    {"LWIN", K::leftControl},
    {"RWIN", K::rightControl},
    {"HELP", K::help},
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// The layouts and variants the user chose, in group order.
std::pair<std::vector<std::string>, std::vector<std::string>>
chosenLayouts(const std::string& rulesNames) {
    auto fields = split(rulesNames, '\0');
    if (fields.size() < 4 || fields[2].empty()) {
        return {};
    }
    return {split(fields[2], ','), split(fields[3], ',')};
}

KeyText textOf(xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t group) {
    const xkb_keysym_t* symbols = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, key, group, 0, &symbols) < 1) {
        return {};
    }
    // Dead keys and keys without a character give none.
    auto scalar = xkb_keysym_to_utf32(symbols[0]);
    if (scalar == 0 || scalar > 0x10FFFF) {
        return {};
    }
    std::u16string units;
    if (scalar >= 0x10000) {
        scalar -= 0x10000;
        units.push_back(static_cast<char16_t>(0xD800 + (scalar >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + (scalar & 0x3FF)));
    } else {
        units.push_back(static_cast<char16_t>(scalar));
    }
    return KeyText::fromUTF16(units);
}

} // namespace

X11KeyTable::X11KeyTable(xkb_keymap* keymap) : keymap_(xkb_keymap_ref(keymap)) {}

X11KeyTable::~X11KeyTable() {
    xkb_keymap_unref(keymap_);
}

std::shared_ptr<const X11KeyTable> X11KeyTable::make(xkb_keymap* keymap,
                                                     const std::string& rulesNames) {
    auto table = std::shared_ptr<X11KeyTable>(new X11KeyTable(keymap));
    for (auto [name, code] : keyNames) {
        auto key = xkb_keymap_key_by_name(keymap, name);
        if (key != XKB_KEYCODE_INVALID && key < table->fromX11_.size()) {
            table->fromX11_[key] = code;
            table->known_[key] = true;
        }
    }
    auto [layouts, variants] = chosenLayouts(rulesNames);
    auto count = std::min<xkb_layout_index_t>(xkb_keymap_num_layouts(keymap), 4);
    for (xkb_layout_index_t group = 0; group < count; ++group) {
        const char* name = xkb_keymap_layout_get_name(keymap, group);
        X11KeyboardGroup entry{name ? name : "", {}};
        auto layout = group < layouts.size() ? layouts[group] : entry.name;
        auto variant = group < variants.size() ? variants[group] : std::string();
        entry.identifier = "xkb:" + layout + ":" + variant;
        table->groups_.push_back(std::move(entry));

        X11KeyboardLayout::Texts texts{};
        for (std::size_t key = 0; key < table->fromX11_.size(); ++key) {
            if (table->known_[key] && table->fromX11_[key] < texts.size()) {
                texts[table->fromX11_[key]] =
                    textOf(keymap, static_cast<xkb_keycode_t>(key), group);
            }
        }
        table->layouts_.push_back(std::make_shared<X11KeyboardLayout>(texts));
    }
    return table;
}

std::optional<VirtualKeyCode> X11KeyTable::keyCode(std::uint8_t x11KeyCode) const {
    return known_[x11KeyCode] ? std::optional(fromX11_[x11KeyCode]) : std::nullopt;
}

std::optional<std::uint8_t> X11KeyTable::x11KeyCode(VirtualKeyCode keyCode) const {
    for (std::size_t key = 0; key < fromX11_.size(); ++key) {
        if (known_[key] && fromX11_[key] == keyCode) {
            return static_cast<std::uint8_t>(key);
        }
    }
    return std::nullopt;
}

KeyboardLayoutPtr X11KeyTable::layout(std::size_t group) const {
    return group < layouts_.size() ? layouts_[group] : nullptr;
}

namespace {

constexpr std::pair<std::uint32_t, std::uint64_t> modifierFlags[] = {
    {1u << 0, EventFlag::shift},  {1u << 1, EventFlag::capsLock}, {1u << 2, EventFlag::command},
    {1u << 3, EventFlag::option}, {1u << 6, EventFlag::control},
};

} // namespace

std::uint64_t eventFlagsForX11Modifiers(std::uint32_t modifiers) {
    std::uint64_t flags = 0;
    for (auto [mask, flag] : modifierFlags) {
        if (modifiers & mask) {
            flags |= flag;
        }
    }
    return flags;
}

std::uint16_t x11ModifiersForEventFlags(std::uint64_t flags) {
    std::uint16_t modifiers = 0;
    for (auto [mask, flag] : modifierFlags) {
        if (flags & flag) {
            modifiers = static_cast<std::uint16_t>(modifiers | mask);
        }
    }
    return modifiers;
}

} // namespace tarvello::platform
