#pragma once

#include "keyboard/KeyboardTapSettings.h"

#include <cstdint>
#include <map>
#include <optional>

namespace tarvello {

// What an item-navigation key does: move the bar selection, or move the current window's
// button; -1 for the left key, +1 for the right one.
struct TarvelloItemNavigationShortcutAction {
    enum class Kind { moveSelection, moveCurrentWindowItem };
    Kind kind = Kind::moveSelection;
    int direction = 0;

    bool operator==(const TarvelloItemNavigationShortcutAction&) const = default;
};

// The item-navigation keys held during a badge-trigger press, so that a held key repeats its
// move, and the selection session the trigger's release commits. Tap thread only.
struct BadgeTriggerItemNavigationPressState {
    struct ActiveCycle {
        TarvelloItemNavigationShortcutAction action;
        std::uint64_t routingGeneration = 0;
        bool operator==(const ActiveCycle&) const = default;
    };
    struct KeyResult {
        enum class Kind { released, noCycle, cycle };
        Kind kind = Kind::noCycle;
        std::optional<ActiveCycle> cycle;
    };

    std::map<std::uint16_t, ActiveCycle> activeCycles;
    bool hasSelectionSessionStorage = false;
    bool didConsumeTriggerRelease = false;

    KeyResult handleKeyEvent(std::uint32_t eventType, std::uint16_t keyCode, bool isRepeat);
};

// The action of a key with these flags while the badge trigger is held; none when it is no
// item-navigation shortcut under these settings.
std::optional<TarvelloItemNavigationShortcutAction>
recognizeItemNavigationShortcut(std::uint16_t keyCode, std::uint64_t flags,
                                const KeyboardTapSettings::Values& settings);

} // namespace tarvello
