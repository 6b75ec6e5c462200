#pragma once

#include "foundation/TarvelloItemNavigationShortcut.h"
#include "foundation/TarvelloModifierKey.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// One entry of a trigger pop-up: a separator between groups, or a modifier choice.
struct ModifierPopupItem {
    bool isSeparator = false;
    std::string title;
    std::optional<TarvelloModifierKey> choice;
    bool isEnabled = true;

    bool operator==(const ModifierPopupItem&) const = default;
};

struct ModifierPopupContent {
    std::vector<ModifierPopupItem> items;
    std::optional<std::size_t> selectedIndex; // none: no entry is the stored choice

    bool operator==(const ModifierPopupContent&) const = default;
};

using ModifierGroups = std::vector<std::vector<TarvelloModifierKey>>;

enum class KeyboardTrigger { badge, launcher };

// The choices of each trigger's pop-up, in groups.
const ModifierGroups& modifierGroups(KeyboardTrigger trigger);

// The pop-up's entries: the choices that share a key with `other` carry " (<suffix>)" and are
// disabled unless they are the selected one.
ModifierPopupContent populateModifierPopup(const ModifierGroups& groups,
                                           TarvelloModifierKey selected, TarvelloModifierKey other,
                                           std::string_view suffix);
// The full pop-up of a trigger for the stored pair of triggers.
ModifierPopupContent triggerPopupContent(KeyboardTrigger trigger, TarvelloModifierKey badge,
                                         TarvelloModifierKey launcher);

// Whether `choice` may be stored for `trigger` while the other trigger holds `other`.
bool isTriggerChoiceAccepted(KeyboardTrigger trigger, TarvelloModifierKey choice,
                             TarvelloModifierKey other);

enum class ItemNavigationSide { left, right };

// The shortcut after one side recorded `key`; none when the other side holds that key code.
std::optional<TarvelloItemNavigationShortcut>
itemNavigationShortcutRecording(const TarvelloItemNavigationShortcut& stored,
                                ItemNavigationSide side, const TarvelloRecordedKey& key);

} // namespace tarvello
