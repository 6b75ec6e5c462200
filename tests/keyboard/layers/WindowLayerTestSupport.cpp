#include "WindowLayerTestSupport.h"

#include "platform/desktop/AXNames.h"

namespace tarvello::testing {

WindowLayerWorld::WindowLayerWorld(std::function<void(platform::ApplicationSetup&)> customise,
                                   platform::DesktopRect windowFrame,
                                   std::vector<platform::ElementSetup> windowChildren)
    : world(std::move(windowChildren), windowFrame, std::move(customise)) {
    auto& services = KeyboardLayerServices::current();
    services.windowLayer = commands;
    services.commandGuide = guide;
}

WindowLayerWorld::~WindowLayerWorld() {
    world.controller.deactivate();
    world.settle();
}

void WindowLayerWorld::enterWindowLayer() {
    world.enter();
    world.key("w", platform::KeyCode::w);
    world.settle();
    world.controller.releaseHeldScrollModeKey(platform::KeyCode::w);
}

void WindowLayerWorld::key(std::string characters, std::uint16_t keyCode, bool shift, bool repeat) {
    world.key(std::move(characters), keyCode, shift, repeat);
    world.settle();
}

std::vector<bool> WindowLayerWorld::enhancedInterfaceWrites() const {
    std::vector<bool> writes;
    for (const auto& call : world.sim->accessibilityCalls()) {
        if (call.operation == "setAttributeValue" &&
            call.name == platform::AXAttribute::enhancedUserInterface && call.value &&
            call.value->is<bool>()) {
            writes.push_back(*call.value->get<bool>());
        }
    }
    return writes;
}

} // namespace tarvello::testing
