#pragma once

#include "platform/desktop/InputSources.h"
#include "platform/desktop/KeyCodes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xkb_keymap;

namespace tarvello::platform {

// One layout of the keymap: an XKB group.
struct X11KeyboardGroup {
    std::string name;       // the keymap's own name ("English (US)")
    std::string identifier; // "xkb:<layout>:<variant>"
};

// What the desktop reads of one XKB keymap, made once per keymap and then shared read-only:
// the X key code of each of the desktop's keys (by the XKB key names, so any keymap of the
// server maps), the groups and the text of each group's keys.
class X11KeyTable final {
public:
    // `rulesNames` is the root's _XKB_RULES_NAMES value (rules, model, layouts, variants,
    // options, NUL-separated), which names the groups as the user chose them.
    static std::shared_ptr<const X11KeyTable> make(xkb_keymap* keymap,
                                                   const std::string& rulesNames);
    ~X11KeyTable();
    X11KeyTable(const X11KeyTable&) = delete;
    X11KeyTable& operator=(const X11KeyTable&) = delete;

    std::optional<VirtualKeyCode> keyCode(std::uint8_t x11KeyCode) const;
    std::optional<std::uint8_t> x11KeyCode(VirtualKeyCode keyCode) const;
    // At most four: the XKB protocol has no more groups.
    const std::vector<X11KeyboardGroup>& groups() const { return groups_; }
    // None for a group the keymap does not have.
    KeyboardLayoutPtr layout(std::size_t group) const;
    xkb_keymap* keymap() const { return keymap_; }

private:
    explicit X11KeyTable(xkb_keymap* keymap);

    xkb_keymap* keymap_;
    std::array<VirtualKeyCode, 256> fromX11_{};
    std::array<bool, 256> known_{};
    std::vector<X11KeyboardGroup> groups_;
    std::vector<KeyboardLayoutPtr> layouts_;
};

// Ctrl stands for Command, Super for Control and Alt for Option, as in the program's own
// windows; Caps Lock from the lock state. `modifiers` is an XKB modifier-state mask of the
// real modifiers (Shift 0, Lock 1, Control 2, Mod1 3, Mod4 6).
std::uint64_t eventFlagsForX11Modifiers(std::uint32_t modifiers);
// The core modifier mask of the flags, the same pairs the other way.
std::uint16_t x11ModifiersForEventFlags(std::uint64_t flags);

} // namespace tarvello::platform
