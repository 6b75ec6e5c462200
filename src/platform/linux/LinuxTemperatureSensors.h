#pragma once

#include "platform/linux/LinuxSystemFileReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// One temperature input of /sys/class/hwmon (temp<N>_input) or of a thermal zone that has no
// hwmon device of its own.
struct LinuxTemperatureInput {
    std::string driver;               // the hwmon "name" or the zone's "type"
    std::optional<std::string> label; // temp<N>_label
    // hwmon index × 256 + channel; zones 65536 + zone index. Stable while the devices stay.
    std::uint64_t location = 0;
    std::optional<double> celsius; // none when the input cannot be read now (EIO)

    bool operator==(const LinuxTemperatureInput&) const = default;
};

std::vector<LinuxTemperatureInput> readTemperatureInputs(LinuxSystemFileReader& files);

} // namespace tarvello::platform
