#include "performance/sampling/PerformanceVolumeCounters.h"

#include "platform/text/StringComparison.h"

#include <algorithm>

namespace tarvello::PerformanceVolumeCounters {

namespace {

std::string lastPathComponent(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    if (path == "/") {
        return path;
    }
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::vector<PerformanceCounters::Volume>
volumesFromResources(const std::vector<VolumeResources>& resources) {
    std::vector<PerformanceCounters::Volume> volumes;
    for (const auto& volume : resources) {
        if (!volume.isBrowsable.value_or(false) || !volume.isLocal.value_or(false) ||
            !volume.totalCapacity || *volume.totalCapacity <= 0) {
            continue;
        }
        auto available = volume.availableCapacityForImportantUsage.value_or(0);
        std::optional<std::uint64_t> used;
        if (volume.usedCapacity) {
            used = static_cast<std::uint64_t>(std::max<std::int64_t>(*volume.usedCapacity, 0));
        }
        volumes.push_back({volume.name ? *volume.name : lastPathComponent(volume.location),
                           static_cast<std::uint64_t>(*volume.totalCapacity),
                           available > 0 ? static_cast<std::uint64_t>(available) : 0,
                           volume.isRootFileSystem.value_or(false), used});
    }
    std::stable_sort(volumes.begin(), volumes.end(), [](const auto& a, const auto& b) {
        if (a.isPrimary != b.isPrimary) {
            return a.isPrimary;
        }
        return platform::localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    });
    return volumes;
}

} // namespace tarvello::PerformanceVolumeCounters
