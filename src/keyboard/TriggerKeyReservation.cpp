#include "keyboard/TriggerKeyReservation.h"

#include "keyboard/ModifierTriggers.h"
#include "platform/core/Log.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTaps.h"
#include "platform/desktop/KeyCodes.h"

#include <string>
#include <utility>
#include <vector>

namespace tarvello {

namespace {

namespace EventFlag = platform::EventFlag;

std::string modifierNames(std::uint64_t flags) {
    constexpr std::pair<std::uint64_t, const char*> names[] = {
        {EventFlag::control, "Control+"},
        {EventFlag::option, "Option+"},
        {EventFlag::shift, "Shift+"},
        {EventFlag::command, "Command+"},
    };
    std::string text;
    for (auto [flag, name] : names) {
        if (flags & flag) {
            text += name;
        }
    }
    return text;
}

} // namespace

bool TriggerKeyReservation::isCurrent(const KeyboardTapSettings::Values& settings) const {
    // Compared in place: this runs at every event and must not copy the names.
    return reserved_ && reserved_->trigger == settings.badgeTriggerModifierKey &&
           reserved_->navigation == settings.itemNavigationShortcut;
}

void TriggerKeyReservation::refresh(const KeyboardTapSettings::Values& settings,
                                    platform::EventTaps* taps) {
    if (isCurrent(settings)) {
        return;
    }
    reserved_ = Keys{settings.badgeTriggerModifierKey, settings.itemNavigationShortcut};
    if (!taps) {
        return;
    }
    const auto& wanted = *reserved_;
    std::vector<platform::TapReservedKey> keys;
    std::vector<std::string> names;
    if (auto trigger = modifierFlag(wanted.trigger)) {
        for (const auto* key : {&wanted.navigation.left, &wanted.navigation.right}) {
            for (auto flags : {trigger, trigger | EventFlag::shift}) {
                keys.push_back({key->keyCode, flags});
                names.push_back(modifierNames(flags) + key->displayName);
            }
        }
        keys.push_back({platform::KeyCode::space, trigger});
        names.push_back(modifierNames(trigger) + "Space");
    }
    // Control-I and Control-Z are swallowed whatever the trigger.
    for (auto [key, name] : {std::pair{platform::KeyCode::i, "I"}, {platform::KeyCode::z, "Z"}}) {
        keys.push_back({key, EventFlag::control});
        names.push_back(modifierNames(EventFlag::control) + name);
    }
    for (const auto& refused : taps->reserveKeys(keys)) {
        for (std::size_t index = 0; index < keys.size(); ++index) {
            if (keys[index] == refused) {
                platform::Log::line("[EventTap] " + names[index] +
                                    " is taken by another program; that shortcut is unavailable");
                break;
            }
        }
    }
}

void TriggerKeyReservation::release(platform::EventTaps* taps) {
    if (reserved_ && taps) {
        taps->reserveKeys({});
    }
    reserved_.reset();
}

} // namespace tarvello
