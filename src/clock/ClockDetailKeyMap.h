#pragma once

#include "platform/desktop/KeyCodes.h"
#include "platform/desktop/ModifierFlags.h"

#include <optional>
#include <string_view>

// The clock detail's keyboard: which keys do what on which tab. Ctrl stands for Command and
// Alt for Option on Linux.
namespace tarvello {

enum class ClockDetailTab { today = 0, month = 1 };

struct ClockDetailKey {
    platform::VirtualKeyCode keyCode = 0;
    platform::ModifierFlags modifierFlags = platform::ModifierFlag::none;
    std::string_view charactersIgnoringModifiers;
};

struct ClockDetailKeyCommand {
    enum class Kind {
        createEvent,
        createReminder,
        showToday,
        shiftMonth,      // by `value` months
        shiftWeek,       // by `value` weeks
        moveSelectedDay, // by `value` days
        openSelectedDayInCalendar,
        openSelectedItem,
        deleteSelectedItem,
        completeSelectedReminder,
        moveSelection, // by `value` rows
        chooseTab,     // `value` is the tab
        showDayTab,
    };
    Kind kind;
    int value = 0;
    bool operator==(const ClockDetailKeyCommand&) const = default;
};

// Key equivalents (Command and Command-Shift); none: not handled.
std::optional<ClockDetailKeyCommand> clockDetailKeyEquivalentCommand(const ClockDetailKey& key,
                                                                     ClockDetailTab activeTab);
// Plain key presses and Option-arrows; none: not handled.
std::optional<ClockDetailKeyCommand> clockDetailKeyDownCommand(const ClockDetailKey& key,
                                                               ClockDetailTab activeTab);

} // namespace tarvello
