#include "foundation/DemoAppearanceOverride.h"

#include "platform/core/ProcessInfo.h"
#include "runtime/LaunchSwitches.h"

#include <string>

namespace tarvello {

namespace {

std::string demoAppearanceValue() {
    const auto& process = platform::ProcessInfo::current();
    // The command line decides before the environment.
    for (const auto& argument : process.arguments()) {
        std::string_view text = argument;
        if (text.starts_with(LaunchSwitches::demoAppearanceArgumentPrefix)) {
            return std::string(text.substr(LaunchSwitches::demoAppearanceArgumentPrefix.size()));
        }
    }
    return process.environmentValue(LaunchSwitches::demoAppearanceVariable)
        .value_or("followSystem");
}

} // namespace

std::optional<TarvelloSettings::InterfaceStyle> demoAppearanceOverride() {
    using TarvelloSettings::InterfaceStyle;
    if (!isDemoModeEnabled()) {
        return std::nullopt;
    }
    auto value = demoAppearanceValue();
    if (value == "light") {
        return InterfaceStyle::light;
    }
    if (value == "dark") {
        return InterfaceStyle::dark;
    }
    return InterfaceStyle::followSystem;
}

} // namespace tarvello
