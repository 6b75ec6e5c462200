#include "keyboard/TriggerKeyReservation.h"

#include "keyboard/ModifierTriggers.h"
#include "platform/core/Log.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTaps.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/desktop/KeyNames.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tarvello {

namespace {

namespace EventFlag = platform::EventFlag;

std::string modifierNames(std::uint64_t flags) {
    return platform::modifierKeysPrefix(flags);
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
    keys_.clear();
    names_.clear();
    taken_.clear();
    if (!taps) {
        return;
    }
    const auto& wanted = *reserved_;
    if (auto trigger = modifierFlag(wanted.trigger)) {
        for (const auto* key : {&wanted.navigation.left, &wanted.navigation.right}) {
            for (auto flags : {trigger, trigger | EventFlag::shift}) {
                keys_.push_back({key->keyCode, flags});
                names_.push_back(modifierNames(flags) + key->displayName);
            }
        }
        keys_.push_back({platform::KeyCode::space, trigger});
        names_.push_back(modifierNames(trigger) + "Space");
    }
    // Control-I and Control-Z are swallowed whatever the trigger.
    for (auto [key, name] : {std::pair{platform::KeyCode::i, "I"}, {platform::KeyCode::z, "Z"}}) {
        keys_.push_back({key, EventFlag::control});
        names_.push_back(modifierNames(EventFlag::control) + name);
    }
    reserve(*taps);
}

void TriggerKeyReservation::retryTakenKeys(platform::EventTaps* taps, double now) {
    if (taken_.empty() || !taps || (lastAsked_ && now - *lastAsked_ < retryInterval)) {
        return;
    }
    lastAsked_ = now;
    reserve(*taps);
}

// Logs each key that became taken, and each taken one that came free.
void TriggerKeyReservation::reserve(platform::EventTaps& taps) {
    auto taken = taps.reserveKeys(keys_);
    auto isIn = [](const std::vector<platform::TapReservedKey>& keys, const auto& key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    for (std::size_t index = 0; index < keys_.size(); ++index) {
        bool nowTaken = isIn(taken, keys_[index]);
        bool wasTaken = isIn(taken_, keys_[index]);
        if (nowTaken && !wasTaken) {
            platform::Log::line("[EventTap] " + names_[index] +
                                " is taken by another program; that shortcut is unavailable");
        } else if (wasTaken && !nowTaken) {
            platform::Log::line("[EventTap] " + names_[index] + " is free again and reserved");
        }
    }
    taken_ = std::move(taken);
}

void TriggerKeyReservation::release(platform::EventTaps* taps) {
    if (reserved_ && taps) {
        taps->reserveKeys({});
    }
    reserved_.reset();
    keys_.clear();
    names_.clear();
    taken_.clear();
    lastAsked_.reset();
}

} // namespace tarvello
