#pragma once

#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarvello::platform {

// One of the program's own windows as the window toolkit shows it.
struct OwnWindowState {
    std::string title;
    DesktopRect frame;
    bool minimized = false;
    std::optional<std::string> identifier{};
};

// Where the program's own windows go on a desktop that does not see them by itself (the
// simulated one); a real desktop's window server lists them on its own. Main thread.
class OwnWindowMirror {
public:
    virtual ~OwnWindowMirror() = default;

    // Opens the window (number 0: a new number) or brings it up to date, and answers its
    // number. Throws std::invalid_argument when the desktop refuses it.
    virtual std::uint32_t show(std::uint32_t number, const OwnWindowState& state) = 0;
    // The window no longer shows; nothing for a number not open.
    virtual void hide(std::uint32_t number) = 0;
};

} // namespace tarvello::platform
