#include "foundation/TarvelloSettingsKeyboard.h"

#include "foundation/TarvelloSettingsFeatures.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/InputSources.h"
#include "platform/text/Trimming.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvello::TarvelloSettings {

using platform::UserDefaults;
namespace Keys = TarvelloSettingsKeys;

namespace {

TarvelloModifierKey storedModifierKey(std::string_view key, TarvelloModifierKey fallback) {
    auto stored = UserDefaults::standard().string(key);
    return stored ? tarvelloModifierKeyFromRawValue(*stored).value_or(fallback) : fallback;
}

std::optional<std::uint16_t> storedKeyCode(std::string_view key) {
    auto value = UserDefaults::standard().object(key);
    if (!value) {
        return std::nullopt;
    }
    if (const auto* number = value->get<double>(); number && *number != std::floor(*number)) {
        return std::nullopt;
    }
    auto code = UserDefaults::integerValue(*value);
    if (!code || *code < 0 || *code > std::numeric_limits<std::uint16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*code);
}

std::string storedKeyName(std::string_view key, std::uint16_t code) {
    return UserDefaults::standard().string(key).value_or("Key " + std::to_string(code));
}

} // namespace

TarvelloModifierKey badgeTriggerModifierKey() {
    return storedModifierKey(Keys::badgeTriggerModifierKey, TarvelloModifierKey::leftOrRightOption);
}

TarvelloModifierKey launcherTriggerModifierKey() {
    return storedModifierKey(Keys::launcherTriggerModifierKey, TarvelloModifierKey::rightCommand);
}

TarvelloItemNavigationShortcut itemNavigationShortcut() {
    auto left = storedKeyCode(Keys::itemNavigationLeftKeyCode);
    auto right = storedKeyCode(Keys::itemNavigationRightKeyCode);
    if (!left || !right) {
        return TarvelloItemNavigationShortcut::makeDefault();
    }
    return {{*left, storedKeyName(Keys::itemNavigationLeftDisplayName, *left)},
            {*right, storedKeyName(Keys::itemNavigationRightDisplayName, *right)}};
}

void setItemNavigationShortcut(const TarvelloItemNavigationShortcut& shortcut) {
    auto& defaults = UserDefaults::standard();
    defaults.set(Keys::itemNavigationLeftKeyCode, static_cast<std::int64_t>(shortcut.left.keyCode));
    defaults.set(Keys::itemNavigationLeftDisplayName, shortcut.left.displayName);
    defaults.set(Keys::itemNavigationRightKeyCode,
                 static_cast<std::int64_t>(shortcut.right.keyCode));
    defaults.set(Keys::itemNavigationRightDisplayName, shortcut.right.displayName);
}

bool isAutomaticScrollEntryEnabled() {
    return boolForKey(Keys::automaticScrollEntryEnabled, false);
}

void setAutomaticScrollEntryEnabled(bool enabled) {
    bool old = isAutomaticScrollEntryEnabled();
    if (UserDefaults::standard().set(Keys::automaticScrollEntryEnabled, enabled) &&
        old != enabled) {
        platform::NotificationCenter::defaultCenter().post(
            tarvelloAutomaticScrollEntryEnabledDidChange);
    }
}

bool isHintModeEnabled() {
    return boolForKey(Keys::hintModeEnabled, false);
}

bool hintModeStaysOpen() {
    return boolForKey(Keys::hintModeStaysOpen, false);
}

std::optional<std::string> launcherSearchInputSourceIdentifier() {
    auto stored = UserDefaults::standard().string(Keys::launcherSearchInputSourceIdentifier);
    if (!stored || stored->empty()) {
        return std::nullopt;
    }
    return stored;
}

void setLauncherSearchInputSourceIdentifier(const std::optional<std::string>& identifier) {
    auto trimmed = identifier ? platform::trimmingWhitespaceAndNewlines(*identifier) : "";
    if (trimmed.empty()) {
        UserDefaults::standard().removeObject(Keys::launcherSearchInputSourceIdentifier);
    } else {
        UserDefaults::standard().set(Keys::launcherSearchInputSourceIdentifier, trimmed);
    }
}

void applyLauncherSearchInputSource(platform::InputSources& context) {
    auto stored = launcherSearchInputSourceIdentifier();
    if (!stored) {
        return;
    }
    if (auto listed = context.keyboardInputSourceIdentifiers();
        listed && std::find(listed->begin(), listed->end(), *stored) == listed->end()) {
        // Removed since: forgotten rather than tried at every focus.
        setLauncherSearchInputSourceIdentifier(std::nullopt);
        return;
    }
    if (context.currentInputSourceIdentifier() != stored) {
        context.selectKeyboardInputSource(*stored);
    }
}

void saveLauncherSearchInputSource(platform::InputSources& context) {
    if (auto selected = context.currentInputSourceIdentifier(); selected && !selected->empty()) {
        setLauncherSearchInputSourceIdentifier(selected);
    }
}

} // namespace tarvello::TarvelloSettings
