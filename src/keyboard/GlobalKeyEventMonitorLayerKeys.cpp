#include "keyboard/GlobalKeyEventMonitor.h"

// The modifier triggers, the badge layers, item navigation and the keys that act on the
// application receiving them arrive with their own layers; until then their hooks pass every
// event on.

namespace tarvello {

using platform::InputEvent;

InputEvent* GlobalKeyEventMonitor::routeBadgeLayerKey(std::uint32_t, InputEvent& event,
                                                      std::uint64_t) {
    return &event;
}

void GlobalKeyEventMonitor::handleModifierFlagsChanged(const InputEvent&, std::uint64_t) {}

bool GlobalKeyEventMonitor::handleScrollModeItemNavigationKey(const InputEvent&) {
    return false;
}

InputEvent* GlobalKeyEventMonitor::handleContextualKeyEvent(std::uint32_t, InputEvent& event,
                                                            std::uint64_t) {
    return &event;
}

} // namespace tarvello
