#pragma once

#include "platform/linux/LinuxSystemFileReader.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// One entry of /sys/class/power_supply with the attribute files the readers use, trimmed.
struct LinuxPowerSupply {
    std::string name; // "BAT0", "AC", "hidpp_battery_0"
    std::map<std::string, std::string, std::less<>> attributes;

    std::optional<std::string> text(std::string_view attribute) const;
    std::optional<std::int64_t> number(std::string_view attribute) const;
    std::string type() const { return text("type").value_or(""); }
    // "System" unless the supply says it powers a device of its own ("Device").
    bool isDeviceScope() const { return text("scope") == "Device"; }
};

// None when <root>/sys/class/power_supply cannot be listed. Missing attributes are left out.
std::optional<std::vector<LinuxPowerSupply>> readPowerSupplies(LinuxSystemFileReader& files);

} // namespace tarvello::platform
