#pragma once

#include "platform/core/ServiceSlot.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace tarvello {

class Window;
using WindowPtr = std::shared_ptr<Window>;

// A table of windows by window number with one focused window. The shared table holds every
// tracked window; each application holds another with its own. Main thread only.
class Windows final {
public:
    std::map<std::uint32_t, WindowPtr> storage; // the key is always the window's id
    std::optional<std::uint32_t> focusedWindowID;

    // Forgets the window and, when it was the focused one, the focus.
    void remove(std::uint32_t windowID);

    static Windows& shared();
    static platform::ServiceSlot<Windows>& serviceSlot();
    // The window under this number in the shared table.
    static WindowPtr lookupWindow(std::uint32_t windowID);
};

} // namespace tarvello
