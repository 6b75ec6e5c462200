#pragma once

#include "platform/desktop/InputSources.h"

#include <array>

namespace tarvello::platform {

// One XKB group's text for each key pressed alone, taken from the keymap once.
class X11KeyboardLayout final : public KeyboardLayout {
public:
    static constexpr std::size_t keyCount = 128;
    using Texts = std::array<KeyText, keyCount>;

    explicit X11KeyboardLayout(Texts texts) : texts_(texts) {}

    KeyText translateKeyDown(VirtualKeyCode keyCode) const override {
        return keyCode < keyCount ? texts_[keyCode] : KeyText{};
    }

private:
    Texts texts_;
};

} // namespace tarvello::platform
