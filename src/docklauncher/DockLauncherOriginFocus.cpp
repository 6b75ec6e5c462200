#include "docklauncher/DockLauncherOriginFocus.h"

#include "docklauncher/DockLauncherExternalFocusTracker.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/OwnWindowRegistry.h"

#include <limits>

namespace tarvello {

std::optional<LauncherOriginFocusContext> captureOriginFocusContext() {
    const auto& own = platform::OwnWindowRegistry::shared();
    if (own.isActive()) {
        auto key = own.keyWindow();
        if (key && key->isVisible && key->windowNumber >= 1 &&
            key->windowNumber <= std::numeric_limits<std::uint32_t>::max()) {
            return LauncherOriginFocusContext{platform::ProcessInfo::current().processIdentifier(),
                                              static_cast<std::uint32_t>(key->windowNumber)};
        }
    }
    return DockLauncherExternalFocusTracker::shared()->currentExternalFocusContext();
}

} // namespace tarvello
