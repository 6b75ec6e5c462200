#include "keyboard/KeyboardLayerServices.h"

namespace tarvello {

platform::ServiceSlot<KeyboardLayerServices>& KeyboardLayerServices::serviceSlot() {
    static platform::ServiceSlot<KeyboardLayerServices> slot(
        [] { return std::make_shared<KeyboardLayerServices>(); });
    return slot;
}

} // namespace tarvello
