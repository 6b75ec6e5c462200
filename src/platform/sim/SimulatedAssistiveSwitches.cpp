#include "platform/core/DispatchQueue.h"
#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedWorld.h"

namespace tarvello::platform {

AXError SimulatedWorld::writeAssistiveSwitchLocked(Application& application,
                                                   std::string_view attribute,
                                                   const AXValue& value) {
    auto& script = application.assistiveSwitches;
    const bool isEnhanced = attribute == AXAttribute::enhancedUserInterface;
    const bool accepts =
        isEnhanced ? script.acceptsEnhancedUserInterface : script.acceptsManualAccessibility;
    if (!accepts) {
        return AXError::attributeUnsupported;
    }
    if (!value.is<bool>()) {
        return AXError::illegalArgument;
    }
    if (isEnhanced) {
        const bool on = *value.get<bool>();
        if (auto& answers = application.enhancedUserInterfaceAnswers[on]; !answers.empty()) {
            auto answer = answers.front();
            answers.pop_front();
            if (answer != AXError::success) {
                return answer;
            }
        } else if (auto lasting = application.enhancedUserInterfaceLastingAnswers[on]) {
            return *lasting;
        }
        script.enhancedUserInterface = on;
    }
    if (!script.exposedContent || application.assistiveContentRequested || !*value.get<bool>()) {
        return AXError::success;
    }
    application.assistiveContentRequested = true;
    std::weak_ptr<SimulatedWorld> weakWorld = weak_from_this();
    auto process = application.running;
    auto content = *script.exposedContent;
    MainQueue::asyncAfter(script.contentDelay, [weakWorld, process, content] {
        auto world = weakWorld.lock();
        if (!world) {
            return;
        }
        SimulatedEffects effects;
        {
            std::lock_guard lock(world->mutex);
            auto* running = world->applicationLocked(process->processIdentifier());
            if (!running || running->running != process) {
                return;
            }
            auto windowsOfProcess = world->applicationWindowsLocked(process->processIdentifier());
            auto target = running->focusedWindow;
            if (!target && !windowsOfProcess.empty()) {
                target = windowsOfProcess.front();
            }
            auto* window = target ? world->windowLocked(*target) : nullptr;
            if (!window || !window->node) {
                return;
            }
            world->addElementTreeLocked(process->processIdentifier(), window->node, content,
                                        effects);
        }
        world->flush(std::move(effects));
    });
    return AXError::success;
}

std::uint64_t SimulatedWorld::addElementTreeLocked(int processIdentifier, std::uint64_t parent,
                                                   const ElementSetup& setup,
                                                   SimulatedEffects& effects) {
    auto token = makeElementTreeLocked(processIdentifier, parent, setup);
    notifyLocked(token, AXNotification::created, effects);
    return token;
}

std::optional<std::uint32_t> SimulatedWorld::windowAtLocked(DesktopPoint point) const {
    for (auto number : windowOrder) {
        const auto& window = windows.at(number);
        if (isOnScreenLocked(window) && window.bounds.contains(point)) {
            return number;
        }
    }
    return std::nullopt;
}

} // namespace tarvello::platform
