#include "foundation/TarvelloSettingsPerformanceBar.h"

#include "foundation/TarvelloSettingsKeys.h"
#include "platform/core/UserDefaults.h"
#include "runtime/LaunchSwitches.h"

namespace tarvello::TarvelloSettings {

using platform::UserDefaults;

PerformanceBarConfiguration performanceBarConfiguration() {
    if (isDemoModeEnabled()) {
        return PerformanceBarConfiguration::makeDefault();
    }
    auto data = UserDefaults::standard().data(TarvelloSettingsKeys::performanceBarConfiguration);
    if (auto decoded = data ? PerformanceBarConfiguration::decode(*data) : std::nullopt) {
        return *decoded;
    }
    return PerformanceBarConfiguration::makeDefault();
}

void setPerformanceBarConfiguration(const PerformanceBarConfiguration& configuration) {
    if (isDemoModeEnabled()) {
        return;
    }
    UserDefaults::standard().set(TarvelloSettingsKeys::performanceBarConfiguration,
                                 configuration.encodedData());
}

} // namespace tarvello::TarvelloSettings
