#include "keyboard/KeyboardTapSettings.h"

#include "foundation/TarvelloSettingsKeyboard.h"
#include "platform/core/UserDefaults.h"

namespace tarvello {

const KeyboardTapSettings::Values& KeyboardTapSettings::current() {
    const auto& domain = platform::UserDefaults::standard();
    auto generation = domain.changeGeneration();
    if (domain_ == &domain && generation_ == generation) {
        return values_;
    }
    values_ = {TarvelloSettings::isHintModeEnabled(),
               TarvelloSettings::hintModeStaysOpen(),
               TarvelloSettings::isAutomaticScrollEntryEnabled(),
               TarvelloSettings::badgeTriggerModifierKey(),
               TarvelloSettings::launcherTriggerModifierKey(),
               TarvelloSettings::itemNavigationShortcut()};
    domain_ = &domain;
    generation_ = generation;
    return values_;
}

} // namespace tarvello
