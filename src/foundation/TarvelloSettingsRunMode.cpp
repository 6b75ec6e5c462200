#include "foundation/TarvelloSettingsRunMode.h"

#include "foundation/TarvelloSettingsKeys.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

#include <string>

namespace tarvello::TarvelloSettings {

using platform::UserDefaults;
namespace Keys = TarvelloSettingsKeys;

namespace {

TarvelloRunMode effectiveRunMode(const std::optional<std::string>& stored) {
    return stored == "dockLauncher" ? TarvelloRunMode::dockLauncher : TarvelloRunMode::bar;
}

} // namespace

TarvelloRunMode runMode() {
    return effectiveRunMode(UserDefaults::standard().string(Keys::runMode));
}

void setRunMode(TarvelloRunMode mode) {
    auto& defaults = UserDefaults::standard();
    auto stored = defaults.string(Keys::runMode);
    auto previous = effectiveRunMode(stored);
    if (stored && previous == mode) {
        return;
    }
    if (defaults.set(Keys::runMode, std::string(rawValue(mode))) && previous != mode) {
        platform::NotificationCenter::defaultCenter().post(tarvelloRunModeDidChange);
    }
}

TarvelloDockModeIndicatorPlacement dockModeIndicatorPlacement() {
    return UserDefaults::standard().string(Keys::dockModeIndicatorPlacement) == "menuBar"
               ? TarvelloDockModeIndicatorPlacement::menuBar
               : TarvelloDockModeIndicatorPlacement::dockIcon;
}

void setDockModeIndicatorPlacement(TarvelloDockModeIndicatorPlacement placement) {
    if (dockModeIndicatorPlacement() == placement) {
        return;
    }
    if (UserDefaults::standard().set(Keys::dockModeIndicatorPlacement,
                                     std::string(rawValue(placement)))) {
        platform::NotificationCenter::defaultCenter().post(
            tarvelloDockModeIndicatorPlacementDidChange);
    }
}

} // namespace tarvello::TarvelloSettings
