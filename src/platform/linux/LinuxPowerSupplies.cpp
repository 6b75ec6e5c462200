#include "platform/linux/LinuxPowerSupplies.h"

#include <charconv>

namespace tarvello::platform {

namespace {

constexpr std::string_view attributeNames[] = {
    "type",
    "scope",
    "present",
    "status",
    "online",
    "capacity",
    "energy_now",
    "energy_full",
    "charge_now",
    "charge_full",
    "current_now",
    "power_now",
    "voltage_now",
    "temp",
    "cycle_count",
    "health",
    "model_name",
    "time_to_empty_now",
    "time_to_full_now",
};

} // namespace

std::optional<std::string> LinuxPowerSupply::text(std::string_view attribute) const {
    auto found = attributes.find(attribute);
    if (found == attributes.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Signed: currents and powers are negative while discharging on some drivers.
std::optional<std::int64_t> LinuxPowerSupply::number(std::string_view attribute) const {
    auto value = text(attribute);
    if (!value || value->empty()) {
        return std::nullopt;
    }
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
    if (error != std::errc() || end != value->data() + value->size()) {
        return std::nullopt;
    }
    return number;
}

std::optional<std::vector<LinuxPowerSupply>> readPowerSupplies(LinuxSystemFileReader& files) {
    auto entries = files.list(files.path("/sys/class/power_supply"));
    if (!entries) {
        return std::nullopt;
    }
    std::vector<LinuxPowerSupply> supplies;
    for (const auto& entry : *entries) {
        LinuxPowerSupply supply;
        supply.name = entry.name;
        for (auto name : attributeNames) {
            // A driver that cannot answer now (EIO, ENODATA) leaves the attribute out.
            if (auto text = files.readText(entry.path + "/" + std::string(name))) {
                supply.attributes.emplace(std::string(name), std::move(*text));
            }
        }
        supplies.push_back(std::move(supply));
    }
    return supplies;
}

} // namespace tarvello::platform
