#pragma once

#include "foundation/TarvelloItemNavigationShortcut.h"
#include "foundation/TarvelloModifierKey.h"

#include <cstdint>

namespace tarvello {

namespace platform {
class UserDefaults;
}

// The settings the event-tap thread reads at its decisions. Read again only when the standard
// domain has changed since, so a change still takes effect at the next event while an
// unchanged domain costs one atomic load. Tap thread only.
class KeyboardTapSettings final {
public:
    struct Values {
        bool isHintModeEnabled = false;
        bool hintModeStaysOpen = false;
        bool isAutomaticScrollEntryEnabled = false;
        TarvelloModifierKey badgeTriggerModifierKey = TarvelloModifierKey::leftOrRightOption;
        TarvelloModifierKey launcherTriggerModifierKey = TarvelloModifierKey::rightCommand;
        TarvelloItemNavigationShortcut itemNavigationShortcut =
            TarvelloItemNavigationShortcut::makeDefault();
    };

    const Values& current();

private:
    const platform::UserDefaults* domain_ = nullptr;
    std::uint64_t generation_ = 0;
    Values values_;
};

} // namespace tarvello
