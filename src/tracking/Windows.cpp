#include "tracking/Windows.h"

#include "platform/core/ServiceSlot.h"
#include "tracking/Window.h"

namespace tarvello {

namespace {

platform::ServiceSlot<Windows>& slot() {
    static platform::ServiceSlot<Windows> instance([] { return std::make_shared<Windows>(); });
    return instance;
}

} // namespace

void Windows::remove(std::uint32_t windowID) {
    if (focusedWindowID == windowID) {
        focusedWindowID.reset();
    }
    storage.erase(windowID);
}

Windows& Windows::shared() {
    return slot().get();
}

std::shared_ptr<Windows> Windows::install(std::shared_ptr<Windows> windows) {
    return slot().replace(std::move(windows));
}

WindowPtr Windows::lookupWindow(std::uint32_t windowID) {
    auto& table = shared().storage;
    auto found = table.find(windowID);
    return found == table.end() ? nullptr : found->second;
}

} // namespace tarvello
