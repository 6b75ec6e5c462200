#include "clock/ClockDetailKeyMap.h"

#include "clock/ClockDetailCalendarCells.h"
#include "keyboard/KeyShortcuts.h"

namespace tarvello {

namespace {

using Command = ClockDetailKeyCommand;
using Kind = ClockDetailKeyCommand::Kind;
namespace Flag = platform::ModifierFlag;
namespace Key = platform::KeyCode;

constexpr platform::VirtualKeyCode keypadEnter = 76;

platform::ModifierFlags modifiers(const ClockDetailKey& key) {
    return key.modifierFlags & Flag::modifierKeysMask;
}

bool matches(const ClockDetailKey& key, std::optional<platform::VirtualKeyCode> keyCode,
             std::string_view character) {
    return eventMatchesKey(key.keyCode, key.charactersIgnoringModifiers, keyCode.value_or(0xFFFF),
                           character);
}

bool isCharacter(const ClockDetailKey& key, std::string_view character) {
    return matches(key, std::nullopt, character);
}

bool isOpenKey(platform::VirtualKeyCode code) {
    return code == Key::returnKey || code == Key::space || code == keypadEnter;
}

} // namespace

std::optional<Command> clockDetailKeyEquivalentCommand(const ClockDetailKey& key,
                                                       ClockDetailTab activeTab) {
    auto mods = modifiers(key);
    bool command = mods == Flag::command;
    if (command && isCharacter(key, "n")) {
        return Command{Kind::createEvent};
    }
    if (mods == (Flag::command | Flag::shift) && isCharacter(key, "n")) {
        return Command{Kind::createReminder};
    }
    if (command) {
        if (matches(key, Key::t, "t")) {
            return Command{Kind::showToday};
        }
        if (key.keyCode == Key::leftArrow || key.keyCode == Key::rightArrow) {
            return Command{Kind::shiftMonth, key.keyCode == Key::leftArrow ? -1 : 1};
        }
        if (key.keyCode == Key::returnKey || key.keyCode == keypadEnter) {
            return Command{Kind::openSelectedDayInCalendar};
        }
        if (activeTab == ClockDetailTab::today && matches(key, Key::o, "o")) {
            return Command{Kind::openSelectedItem};
        }
        if (activeTab == ClockDetailTab::today &&
            (key.keyCode == Key::deleteKey || key.keyCode == Key::forwardDelete)) {
            return Command{Kind::deleteSelectedItem};
        }
    }
    auto characters = key.charactersIgnoringModifiers.empty()
                          ? std::nullopt
                          : std::optional(key.charactersIgnoringModifiers);
    if (auto tab = tabIndexForKeyEquivalent(key.keyCode, key.modifierFlags, characters,
                                            static_cast<int>(activeTab), 2)) {
        return Command{Kind::chooseTab, *tab};
    }
    return std::nullopt;
}

std::optional<Command> clockDetailKeyDownCommand(const ClockDetailKey& key,
                                                 ClockDetailTab activeTab) {
    auto mods = modifiers(key);
    bool month = activeTab == ClockDetailTab::month;
    if (!month) {
        if (mods == Flag::command && matches(key, Key::o, "o")) {
            return Command{Kind::openSelectedItem};
        }
        if (mods == Flag::command &&
            (key.keyCode == Key::deleteKey || key.keyCode == Key::forwardDelete)) {
            return Command{Kind::deleteSelectedItem};
        }
        if (mods == Flag::none) {
            if (isOpenKey(key.keyCode) || matches(key, Key::o, "o")) {
                return Command{Kind::openSelectedItem};
            }
            if (key.keyCode == Key::downArrow || key.keyCode == Key::upArrow) {
                return Command{Kind::moveSelection, key.keyCode == Key::downArrow ? 1 : -1};
            }
            if (matches(key, Key::c, "c")) {
                return Command{Kind::completeSelectedReminder};
            }
        }
    }
    if (mods == Flag::option && (key.keyCode == Key::leftArrow || key.keyCode == Key::rightArrow)) {
        return Command{Kind::shiftWeek, key.keyCode == Key::leftArrow ? -1 : 1};
    }
    if (mods != Flag::none) {
        return std::nullopt;
    }
    switch (key.keyCode) {
    case Key::pageUp:
        return Command{Kind::shiftMonth, -1};
    case Key::pageDown:
        return Command{Kind::shiftMonth, 1};
    case Key::leftArrow:
        return Command{Kind::moveSelectedDay, -1};
    case Key::rightArrow:
        return Command{Kind::moveSelectedDay, 1};
    default:
        break;
    }
    if (month && isOpenKey(key.keyCode)) {
        return Command{Kind::showDayTab};
    }
    if (month && (key.keyCode == Key::downArrow || key.keyCode == Key::upArrow)) {
        return Command{Kind::moveSelectedDay, key.keyCode == Key::downArrow ? 7 : -7};
    }
    return std::nullopt;
}

} // namespace tarvello
