#include "performance/sampling/linux/LinuxBatteryRecords.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tarvello::LinuxBatteryRecords {

namespace {

using platform::LinuxPowerSupply;

// Kernel numbers are signed 64-bit texts; a damaged one must not overflow what is made of it.
std::optional<std::int64_t> magnitude(std::optional<std::int64_t> value) {
    if (!value) {
        return std::nullopt;
    }
    return *value == INT64_MIN ? INT64_MAX : std::llabs(*value);
}

std::optional<std::int64_t> rounded(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::llround(value));
}

bool isSystemBattery(const LinuxPowerSupply& supply) {
    return supply.type() == "Battery" && !supply.isDeviceScope();
}

bool isOnlineExternalSupply(const LinuxPowerSupply& supply) {
    auto type = supply.type();
    return (type == "Mains" || type.starts_with("USB")) && !supply.isDeviceScope() &&
           supply.number("online").value_or(0) > 0;
}

// The stored and full amounts in one unit: energy (µWh) when the driver gives it, else charge.
struct Amounts {
    std::optional<std::int64_t> now;
    std::optional<std::int64_t> full;
    // The rate that drains or fills them, in the same unit per hour.
    std::optional<std::int64_t> rate;
};

Amounts amounts(const LinuxPowerSupply& battery) {
    if (battery.number("energy_now") && battery.number("energy_full")) {
        return {battery.number("energy_now"), battery.number("energy_full"),
                magnitude(battery.number("power_now"))};
    }
    return {battery.number("charge_now"), battery.number("charge_full"),
            magnitude(battery.number("current_now"))};
}

std::optional<std::int64_t> milliamperes(const LinuxPowerSupply& battery) {
    if (auto current = battery.number("current_now")) {
        return *current / 1000;
    }
    auto power = battery.number("power_now");
    auto voltage = battery.number("voltage_now");
    if (power && voltage && *voltage != 0) {
        return rounded(static_cast<double>(*power) / static_cast<double>(*voltage) * 1000);
    }
    return std::nullopt;
}

// Minutes the amount lasts at the rate; none when nothing flows.
std::optional<std::int64_t> minutes(std::optional<std::int64_t> amount,
                                    std::optional<std::int64_t> rate) {
    if (!amount || !rate || *rate <= 0 || *amount < 0) {
        return std::nullopt;
    }
    return rounded(static_cast<double>(*amount) / static_cast<double>(*rate) * 60);
}

std::optional<std::int64_t> kernelMinutes(const LinuxPowerSupply& battery, std::string_view name) {
    auto seconds = battery.number(name);
    return seconds && *seconds > 0 ? std::optional<std::int64_t>(*seconds / 60) : std::nullopt;
}

RegistryDictionary description(const LinuxPowerSupply& battery) {
    RegistryDictionary entry;
    if (auto present = battery.number("present")) {
        entry["Is Present"] = *present != 0;
    }
    if (auto capacity = battery.number("capacity")) {
        entry["Current Capacity"] = *capacity;
        entry["Max Capacity"] = std::int64_t{100};
    }
    auto status = battery.text("status");
    auto stored = amounts(battery);
    auto toEmpty = kernelMinutes(battery, "time_to_empty_now");
    if (!toEmpty && status == "Discharging") {
        toEmpty = minutes(stored.now, stored.rate);
    }
    auto toFull = kernelMinutes(battery, "time_to_full_now");
    if (!toFull && status == "Charging" && stored.now && stored.full && *stored.now >= 0 &&
        *stored.full >= *stored.now) {
        toFull = minutes(*stored.full - *stored.now, stored.rate);
    }
    if (toEmpty) {
        entry["Time to Empty"] = *toEmpty;
    }
    if (toFull) {
        entry["Time to Full Charge"] = *toFull;
    }
    if (auto health = battery.text("health")) {
        entry["BatteryHealth"] = *health;
    }
    return entry;
}

} // namespace

std::optional<PerformanceBatteryReader::BatteryService>
batteryService(const std::vector<LinuxPowerSupply>& supplies) {
    const LinuxPowerSupply* battery = nullptr;
    bool externalPower = false;
    for (const auto& supply : supplies) {
        if (!battery && isSystemBattery(supply)) {
            battery = &supply;
        }
        externalPower = externalPower || isOnlineExternalSupply(supply);
    }
    if (!battery) {
        return std::nullopt;
    }
    PerformanceBatteryReader::BatteryService service;
    auto& properties = service.properties;
    properties["BatteryInstalled"] = battery->number("present").value_or(1) != 0;
    auto stored = amounts(*battery);
    if (stored.full) {
        properties["AppleRawMaxCapacity"] = *stored.full;
    }
    if (stored.now) {
        properties["AppleRawCurrentCapacity"] = *stored.now;
    }
    if (auto current = milliamperes(*battery)) {
        properties["Amperage"] = *current;
    }
    if (auto voltage = battery->number("voltage_now")) {
        properties["Voltage"] = *voltage / 1000;
    }
    if (auto temperature = battery->number("temp");
        temperature && magnitude(temperature) < 1'000'000) {
        properties["Temperature"] = *temperature * 10;
    }
    auto status = battery->text("status");
    properties["IsCharging"] = status == "Charging";
    properties["FullyCharged"] = status == "Full";
    properties["ExternalConnected"] = externalPower;
    if (auto cycles = battery->number("cycle_count")) {
        properties["CycleCount"] = *cycles;
    }
    return service;
}

PerformanceBatteryReader::PowerSourceDescriptions
powerSources(const std::vector<LinuxPowerSupply>& supplies) {
    PerformanceBatteryReader::PowerSourceDescriptions descriptions;
    for (const auto& supply : supplies) {
        if (isSystemBattery(supply)) {
            descriptions.push_back(description(supply));
        }
    }
    return descriptions;
}

std::vector<PerformanceBluetoothBatteries::HIDBatteryService>
deviceBatteries(const std::vector<LinuxPowerSupply>& supplies) {
    std::vector<PerformanceBluetoothBatteries::HIDBatteryService> services;
    for (const auto& supply : supplies) {
        if (!supply.isDeviceScope()) {
            continue;
        }
        PerformanceBluetoothBatteries::HIDBatteryService service;
        if (auto model = supply.text("model_name")) {
            service.product = RegistryValue(*model);
        }
        if (auto capacity = supply.number("capacity")) {
            service.batteryPercent = RegistryValue(*capacity);
        }
        services.push_back(std::move(service));
    }
    return services;
}

} // namespace tarvello::LinuxBatteryRecords
