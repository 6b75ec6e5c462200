#pragma once

#include "platform/desktop/AXError.h"
#include "platform/desktop/ApplicationIcon.h"
#include "platform/desktop/RunningApplication.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarvello {

class Windows;

// The application that owns a window, as far as the window model reads and calls it. Main
// thread only.
class WindowOwner {
public:
    virtual ~WindowOwner() = default;

    virtual const platform::RunningApplication& runningApplication() const = 0;
    virtual bool isBundlelessWineWindowOwner() const = 0;
    virtual bool isFocused() const = 0;
    virtual std::optional<std::uint32_t> focusedWindowID() const = 0;
    virtual std::optional<std::uint32_t> mainWindowID() const = 0;
    virtual const Windows& windowsStorage() const = 0;
    virtual platform::ApplicationIconRef resolveIcon() const = 0;
    // What the bar shows of the application beside its windows.
    virtual bool isUnresponsive() const { return false; }
    virtual std::optional<std::string> notificationBadgeText() const { return std::nullopt; }

    // Chooses the window that carries the application's focus flag.
    virtual void reconcileFocusedWindow() = 0;
    // Forgets a window of the application, in both tables.
    virtual void removeWindow(std::uint32_t windowID) = 0;
    // Records the outcome of an Accessibility call made for the application.
    virtual void updateUnresponsiveState(platform::AXError error) = 0;
};

} // namespace tarvello
