#include "docklauncher/DockLauncherDockDynamics.h"

#include "foundation/DockPreferences.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/DockService.h"

#include <cmath>
#include <cstdint>

namespace tarvello {

bool isDockMagnificationEnabled() {
    auto domain = platform::Desktop::current().systemPreferenceDomain(initDockPreferencesDomain());
    auto value = domain ? domain->object(initDockMagnificationKey()) : std::nullopt;
    if (!value) {
        return false;
    }
    if (const auto* flag = value->get<bool>()) {
        return *flag;
    }
    if (const auto* integer = value->get<std::int64_t>()) {
        return *integer != 0;
    }
    const auto* real = value->get<double>();
    return real && !std::isnan(*real) && *real != 0;
}

bool isDockAutoHideEnabled() {
    return platform::Desktop::current().dock().isAutoHideEnabled();
}

} // namespace tarvello
