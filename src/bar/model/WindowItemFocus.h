#pragma once

#include <cstdint>
#include <functional>

namespace tarvello {

class Window;

// The window actions that bringing up a window from the bar needs of the window model. Their
// owner fills them; an empty entry counts as a failure.
struct WindowFocusActions {
    // Brings a window of the model to the front with keyboard focus.
    std::function<void(Window&)> focus;
    // Makes the window key and its owner frontmost through the window server; true on success.
    std::function<bool(std::uint32_t windowID)> activateThroughWindowServer;
};

// What a click on a window's button does: the model's window is focused; a window the model does
// not know is brought up through the window server, then every window and the focused
// application are read again; one neither can bring up is forgotten as the last-accessed window
// of every Space. Nothing happens in demo mode. Main thread.
void focusWindowItem(std::uint32_t windowID, const WindowFocusActions& actions);

} // namespace tarvello
