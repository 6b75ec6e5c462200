#include "keyboard/ItemNavigation.h"

#include "keyboard/ModifierTriggers.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTypes.h"

namespace tarvello {

BadgeTriggerItemNavigationPressState::KeyResult
BadgeTriggerItemNavigationPressState::handleKeyEvent(std::uint32_t eventType, std::uint16_t keyCode,
                                                     bool isRepeat) {
    using Kind = KeyResult::Kind;
    if (eventType == platform::EventType::keyUp) {
        return {activeCycles.erase(keyCode) ? Kind::released : Kind::noCycle, std::nullopt};
    }
    if (!isRepeat) {
        activeCycles.erase(keyCode);
        return {};
    }
    if (auto found = activeCycles.find(keyCode); found != activeCycles.end()) {
        return {Kind::cycle, found->second};
    }
    return {};
}

std::optional<TarvelloItemNavigationShortcutAction>
recognizeItemNavigationShortcut(std::uint16_t keyCode, std::uint64_t flags,
                                const KeyboardTapSettings::Values& settings) {
    auto badgeFlag = modifierFlag(settings.badgeTriggerModifierKey);
    if (badgeFlag == 0) {
        return std::nullopt;
    }
    const auto& shortcut = settings.itemNavigationShortcut;
    int direction = 0;
    if (keyCode == shortcut.left.keyCode) {
        direction = -1;
    } else if (keyCode == shortcut.right.keyCode) {
        direction = 1;
    } else {
        return std::nullopt;
    }
    using Kind = TarvelloItemNavigationShortcutAction::Kind;
    auto held = flags & platform::EventFlag::shortcutModifiers;
    if (held == badgeFlag) {
        return TarvelloItemNavigationShortcutAction{Kind::moveSelection, direction};
    }
    if (held == (badgeFlag | platform::EventFlag::shift)) {
        return TarvelloItemNavigationShortcutAction{Kind::moveCurrentWindowItem, direction};
    }
    return std::nullopt;
}

} // namespace tarvello
