#pragma once

#include "platform/linux/LinuxSystemFileReader.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// One fan<N>_input of /sys/class/hwmon with its bounds' files when the driver has them.
struct LinuxFan {
    std::string speedPath;
    std::optional<std::string> minimumPath;
    std::optional<std::string> maximumPath;

    bool operator==(const LinuxFan&) const = default;
};

// Every fan in hwmon order, then channel order.
std::vector<LinuxFan> listFans(LinuxSystemFileReader& files);
// Revolutions per minute; none when the file cannot be read now.
std::optional<double> readFanSpeed(LinuxSystemFileReader& files, const std::string& path);

} // namespace tarvello::platform
