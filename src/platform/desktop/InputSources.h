#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/desktop/KeyCodes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// The text a key produces: at most four UTF-16 units, held inline so that reading it on the
// event-tap thread allocates nothing.
struct KeyText {
    static constexpr std::size_t capacity = 4;

    std::array<char16_t, capacity> units{};
    std::uint8_t length = 0;

    bool empty() const { return length == 0; }
    std::u16string_view view() const { return {units.data(), length}; }
    bool operator==(const KeyText& other) const { return view() == other.view(); }

    // Keeps the first `capacity` units of `text`.
    static KeyText fromUTF16(std::u16string_view text);
};

// The key layout of a keyboard: which text each key produces when pressed alone. Immutable once
// made, so threads share one layout through a pointer without a lock.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;

    // A key down without modifiers and with dead keys off; empty when the key gives no text.
    virtual KeyText translateKeyDown(VirtualKeyCode keyCode) const = 0;
};

using KeyboardLayoutPtr = std::shared_ptr<const KeyboardLayout>;

// The layout's text for a key, as above.
inline KeyText translate(const KeyboardLayout& layout, VirtualKeyCode keyCode) {
    return layout.translateKeyDown(keyCode);
}

// Posted on `InputSources::notificationCenter()` whenever the selected keyboard input source
// changes, also while the program is not the active application.
inline constexpr const char* selectedKeyboardInputSourceDidChangeNotification =
    "SelectedKeyboardInputSourceDidChange";

// The user's keyboard input sources: the one selected now and the key layout behind it (for an
// input method, the layout it types with).
class InputSources {
public:
    virtual ~InputSources() = default;

    // None when no source is selected or it has no identifier.
    virtual std::optional<std::string> currentInputSourceIdentifier() = 0;
    // None when there is no keyboard layout or it carries no key table.
    virtual KeyboardLayoutPtr currentKeyboardLayout() = 0;
    // The installed sources a text field may switch to; none when they cannot be listed.
    virtual std::optional<std::vector<std::string>> keyboardInputSourceIdentifiers() {
        return std::nullopt;
    }
    // Switches to an installed source; false when it is not installed or cannot be selected.
    virtual bool selectKeyboardInputSource(std::string_view /*identifier*/) { return false; }

    virtual NotificationCenter& notificationCenter() = 0;

    // The input sources of the installed desktop.
    static InputSources& current();
};

} // namespace tarvello::platform
