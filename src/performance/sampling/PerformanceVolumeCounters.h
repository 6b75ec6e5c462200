#pragma once

#include "performance/sampling/PerformanceCounters.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::PerformanceVolumeCounters {

// What the file system tells of one mounted volume; a value it could not give is absent.
struct VolumeResources {
    std::string location; // the mount path
    std::optional<std::string> name;
    std::optional<std::int64_t> totalCapacity;
    std::optional<std::int64_t> availableCapacityForImportantUsage;
    std::optional<bool> isBrowsable;
    std::optional<bool> isLocal;
    std::optional<bool> isRootFileSystem;
    std::optional<std::int64_t> usedCapacity{}; // blocks in use, the superuser's reserve apart
};

// The browsable local volumes with a capacity, named by their path when they have no name,
// the root volume first and the rest by name.
std::vector<PerformanceCounters::Volume>
volumesFromResources(const std::vector<VolumeResources>& resources);

} // namespace tarvello::PerformanceVolumeCounters
