#pragma once

#include "platform/desktop/KeyNames.h"

#include <string>

namespace tarvello {

// The lock button's look for the lock state.
struct LauncherLockToggleAppearance {
    std::string symbolName;
    // The image's accessibility description and the button's label.
    std::string accessibilityLabel;
    std::string toolTip;
    // Locked: the control accent colour; unlocked: the shared tertiary label colour.
    bool usesAccentTint = false;
    static constexpr double symbolPointSize = 12;

    bool operator==(const LauncherLockToggleAppearance&) const = default;
};

inline LauncherLockToggleAppearance launcherLockToggleAppearance(bool isLocked) {
    if (isLocked) {
        return {"lock.fill", "Launcher locked open",
                platform::keyText("Launcher stays open after actions \u2014 \u2318L to unlock"),
                true};
    }
    return {"lock.open", "Launcher unlocked",
            platform::keyText("Keep launcher open after actions \u2014 \u2318L to lock"), false};
}

} // namespace tarvello
