#include "performance/sampling/PerformanceBatteryReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarvello::PerformanceBatteryReader {

namespace {

std::optional<RegistryValue> value(const RegistryDictionary& dictionary, std::string_view key) {
    auto found = dictionary.find(key);
    if (found == dictionary.end()) {
        return std::nullopt;
    }
    return found->second;
}

// A Boolean gives itself, a number is true when non-zero; anything else is false.
bool booleanReading(const std::optional<RegistryValue>& reading) {
    if (!reading) {
        return false;
    }
    if (const auto* flag = std::get_if<bool>(&*reading)) {
        return *flag;
    }
    if (std::holds_alternative<std::string>(*reading) ||
        std::holds_alternative<RegistryData>(*reading) ||
        std::holds_alternative<RegistryUnsupportedValue>(*reading)) {
        return false;
    }
    auto number = registryDoubleValue(reading);
    return number && *number != 0;
}

// Texts only, as they are.
std::optional<std::string> textReading(const std::optional<RegistryValue>& reading) {
    if (!reading) {
        return std::nullopt;
    }
    if (const auto* text = std::get_if<std::string>(&*reading)) {
        return *text;
    }
    return std::nullopt;
}

std::optional<std::int64_t> positiveMinutes(const std::optional<RegistryValue>& reading) {
    auto minutes = registryIntValue(reading);
    return minutes && *minutes >= 1 ? minutes : std::nullopt;
}

double clampedPercentage(double percentage) {
    if (!(percentage >= 0)) {
        return 0;
    }
    return std::min(percentage, 100.0);
}

} // namespace

PowerSourceInfo powerSourceInfo(const std::optional<PowerSourceDescriptions>& sources) {
    PowerSourceInfo info;
    if (!sources) {
        return info;
    }
    for (const auto& description : *sources) {
        if (!description) {
            continue;
        }
        auto present = value(*description, "Is Present");
        if (present && std::holds_alternative<bool>(*present) && !std::get<bool>(*present)) {
            continue;
        }
        if (auto current = registryDoubleValue(value(*description, "Current Capacity"))) {
            auto maximum = registryDoubleValue(value(*description, "Max Capacity"));
            if (maximum && *maximum > 0) {
                info.percentage = *current / *maximum * 100;
            }
        }
        if (auto minutes = positiveMinutes(value(*description, "Time to Empty"))) {
            info.timeToEmptyMinutes = minutes;
        }
        if (auto minutes = positiveMinutes(value(*description, "Time to Full Charge"))) {
            info.timeToFullMinutes = minutes;
        }
        if (auto health = textReading(value(*description, "BatteryHealth"));
            health && !health->empty()) {
            info.health = health;
        }
    }
    return info;
}

bool isBatteryInstalled(const std::optional<BatteryService>& service) {
    if (!service) {
        return false;
    }
    auto installed = value(service->properties, "BatteryInstalled");
    if (!installed) {
        return true;
    }
    if (const auto* flag = std::get_if<bool>(&*installed)) {
        return *flag;
    }
    if (auto number = registryDoubleValue(installed);
        number && !std::holds_alternative<std::string>(*installed)) {
        return *number != 0;
    }
    return true;
}

std::optional<PerformanceCounters::Battery>
readBattery(const std::optional<BatteryService>& service, const PowerSourceInfo& powerSources) {
    if (!service || !booleanReading(value(service->properties, "BatteryInstalled"))) {
        return std::nullopt;
    }
    const auto& properties = service->properties;
    auto rawMaximum = registryIntValue(value(properties, "AppleRawMaxCapacity"));
    auto amperage = registryIntValue(value(properties, "Amperage"));
    auto voltage = registryIntValue(value(properties, "Voltage"));
    auto temperature = registryIntValue(value(properties, "Temperature"));

    PerformanceCounters::Battery battery;
    if (amperage && voltage) {
        battery.powerWatts =
            std::abs(static_cast<double>(*amperage) * static_cast<double>(*voltage)) / 1e6;
    }
    if (service->adapterDetails) {
        if (auto watts = registryIntValue(value(*service->adapterDetails, "Watts"));
            watts && *watts >= 1) {
            battery.adapterWatts = watts;
        }
    }
    battery.percentage = powerSources.percentage;
    if (!battery.percentage && rawMaximum && *rawMaximum >= 1) {
        if (auto rawCurrent = registryIntValue(value(properties, "AppleRawCurrentCapacity"))) {
            battery.percentage =
                static_cast<double>(*rawCurrent) / static_cast<double>(*rawMaximum) * 100;
        }
    }
    if (battery.percentage) {
        battery.percentage = clampedPercentage(*battery.percentage);
    }
    battery.isCharging = booleanReading(value(properties, "IsCharging"));
    battery.isConnectedToPower = booleanReading(value(properties, "ExternalConnected"));
    battery.isFullyCharged = booleanReading(value(properties, "FullyCharged"));
    battery.cycleCount = registryIntValue(value(properties, "CycleCount"));
    if (voltage) {
        battery.voltage = static_cast<double>(*voltage) / 1000;
    }
    if (temperature) {
        battery.temperatureCelsius = static_cast<double>(*temperature) / 100;
    }
    battery.timeToEmptyMinutes = powerSources.timeToEmptyMinutes;
    battery.timeToFullMinutes = powerSources.timeToFullMinutes;
    if (auto condition = textReading(value(properties, "BatteryHealthCondition"));
        condition && !condition->empty()) {
        battery.condition = condition;
    } else {
        battery.condition = powerSources.health;
    }
    return battery;
}

} // namespace tarvello::PerformanceBatteryReader
