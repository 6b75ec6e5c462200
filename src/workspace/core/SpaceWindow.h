#pragma once

#include "platform/desktop/ApplicationIcon.h"

#include <cstdint>
#include <optional>

namespace tarvello {

// A window of the window model as the Spaces see it; the window model implements it. Main
// thread only.
class SpaceWindow {
public:
    virtual ~SpaceWindow() = default;

    virtual std::uint32_t spaceWindowID() const = 0;
    virtual std::optional<std::uint32_t> spaceWindowDisplayID() const = 0;
    // The window model's focused window is this one, and it and its application are flagged
    // focused.
    virtual bool isFocusedInWindowModel() const = 0;
    // The window model lists the window (no exclusion reason).
    virtual bool isListedInWindowModel() const = 0;
    virtual platform::ApplicationIconRef applicationIcon() const = 0;
};

} // namespace tarvello
