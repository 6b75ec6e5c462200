#include "tracking/Windows.h"

#include "platform/core/ServiceSlot.h"
#include "tracking/Window.h"

namespace tarvello {

void Windows::remove(std::uint32_t windowID) {
    if (focusedWindowID == windowID) {
        focusedWindowID.reset();
    }
    storage.erase(windowID);
}

platform::ServiceSlot<Windows>& Windows::serviceSlot() {
    static platform::ServiceSlot<Windows> instance([] { return std::make_shared<Windows>(); });
    return instance;
}

Windows& Windows::shared() {
    return serviceSlot().get();
}

WindowPtr Windows::lookupWindow(std::uint32_t windowID) {
    auto& table = shared().storage;
    auto found = table.find(windowID);
    return found == table.end() ? nullptr : found->second;
}

} // namespace tarvello
