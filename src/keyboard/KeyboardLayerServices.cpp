#include "keyboard/KeyboardLayerServices.h"

#include "keyboard/KeyboardFocusContextTracker.h"

namespace tarvello {

platform::ServiceSlot<KeyboardLayerServices>& KeyboardLayerServices::serviceSlot() {
    static platform::ServiceSlot<KeyboardLayerServices> slot([] {
        auto services = std::make_shared<KeyboardLayerServices>();
        services->focusTracker = KeyboardFocusContextTracker::serviceSlot().shared();
        return services;
    });
    return slot;
}

} // namespace tarvello
