#include "settings/KeyboardShortcutRules.h"

#include "platform/desktop/KeyNames.h"

namespace tarvello {

using Key = TarvelloModifierKey;

const ModifierGroups& modifierGroups(KeyboardTrigger trigger) {
    static const ModifierGroups badge = {
        {Key::none, Key::leftOrRightOption, Key::leftOption, Key::rightOption}};
    static const ModifierGroups launcher = {
        {Key::none},
        {Key::leftOrRightCommand, Key::leftCommand, Key::rightCommand},
        {Key::leftOrRightControl, Key::leftControl, Key::rightControl},
        {Key::leftOrRightShift, Key::leftShift, Key::rightShift}};
    return trigger == KeyboardTrigger::badge ? badge : launcher;
}

ModifierPopupContent populateModifierPopup(const ModifierGroups& groups, Key selected, Key other,
                                           std::string_view suffix) {
    ModifierPopupContent content;
    for (const auto& group : groups) {
        if (!content.items.empty()) {
            content.items.push_back({true, "", std::nullopt, false});
        }
        for (auto choice : group) {
            bool conflicts = keyCodesOverlap(choice, other);
            std::string title = platform::keyText(menuTitle(choice));
            if (conflicts) {
                title += " (" + std::string(suffix) + ")";
            }
            if (choice == selected && !content.selectedIndex) {
                content.selectedIndex = content.items.size();
            }
            content.items.push_back({false, title, choice, !conflicts || choice == selected});
        }
    }
    return content;
}

ModifierPopupContent triggerPopupContent(KeyboardTrigger trigger, Key badge, Key launcher) {
    return trigger == KeyboardTrigger::badge
               ? populateModifierPopup(modifierGroups(trigger), badge, launcher, "Used by Launcher")
               : populateModifierPopup(modifierGroups(trigger), launcher, badge, "Used by Badge");
}

bool isTriggerChoiceAccepted(KeyboardTrigger trigger, Key choice, Key other) {
    bool allowed = trigger == KeyboardTrigger::badge ? isAllowedForBadgeTrigger(choice)
                                                     : isAllowedForLauncherTrigger(choice);
    return allowed && !keyCodesOverlap(choice, other);
}

std::optional<TarvelloItemNavigationShortcut>
itemNavigationShortcutRecording(const TarvelloItemNavigationShortcut& stored,
                                ItemNavigationSide side, const TarvelloRecordedKey& key) {
    const bool isLeft = side == ItemNavigationSide::left;
    const auto& otherSide = isLeft ? stored.right : stored.left;
    if (key.keyCode == otherSide.keyCode) {
        return std::nullopt;
    }
    auto shortcut = stored;
    (isLeft ? shortcut.left : shortcut.right) = key;
    return shortcut;
}

} // namespace tarvello
