#pragma once

#include "performance/sampling/PerformanceCounters.h"
#include "performance/sampling/RegistryDictionary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::PerformanceBatteryReader {

// The battery's hardware entry: its properties, and the adapter's details when the entry
// carries them as a dictionary.
struct BatteryService {
    RegistryDictionary properties;
    std::optional<RegistryDictionary> adapterDetails;
};

// The summary of all power sources.
struct PowerSourceInfo {
    std::optional<double> percentage; // not clamped yet
    std::optional<std::int64_t> timeToEmptyMinutes;
    std::optional<std::int64_t> timeToFullMinutes;
    std::optional<std::string> health;

    bool operator==(const PowerSourceInfo&) const = default;
};

// One description per power source in list order; an element is absent when its source has no
// description or one that is not a dictionary. Later sources overwrite what earlier ones set.
using PowerSourceDescriptions = std::vector<std::optional<RegistryDictionary>>;
PowerSourceInfo powerSourceInfo(const std::optional<PowerSourceDescriptions>& sources);

// Whether the machine has a battery: the service's "BatteryInstalled" flag, true when missing.
bool isBatteryInstalled(const std::optional<BatteryService>& service);

// Absent without a service or when its "BatteryInstalled" flag is not present and true.
std::optional<PerformanceCounters::Battery>
readBattery(const std::optional<BatteryService>& service, const PowerSourceInfo& powerSources);

} // namespace tarvello::PerformanceBatteryReader
