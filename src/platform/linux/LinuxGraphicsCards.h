#pragma once

#include "platform/linux/LinuxSystemFileReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// One graphics device of /sys/class/drm ("card0"), with what its driver publishes. Only some
// drivers publish a busy share and video memory (amdgpu does); the rest stay absent.
struct LinuxGraphicsCard {
    std::string name;
    std::optional<double> busyPercent;
    std::optional<std::uint64_t> videoMemoryUsedBytes;
};

// None when <root>/sys/class/drm cannot be listed; display connectors ("card0-HDMI-A-1") and
// render nodes are not cards.
std::optional<std::vector<LinuxGraphicsCard>> readGraphicsCards(const std::string& root);
std::optional<std::vector<LinuxGraphicsCard>> readGraphicsCards(LinuxSystemFileReader& files);

} // namespace tarvello::platform
