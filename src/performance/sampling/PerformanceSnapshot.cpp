#include "performance/sampling/PerformanceSnapshot.h"

#include <algorithm>

namespace tarvello {

std::optional<PerformanceVolumeSnapshot> PerformanceSnapshot::primaryVolume() const {
    auto primary = std::find_if(volumes.begin(), volumes.end(),
                                [](const auto& volume) { return volume.isPrimary; });
    if (primary != volumes.end()) {
        return *primary;
    }
    if (volumes.empty()) {
        return std::nullopt;
    }
    return volumes.front();
}

std::optional<double> PerformanceSnapshot::fastestFanRPM() const {
    std::optional<double> fastest;
    for (const auto& fan : fans) {
        if (!fastest || fan.actualRPM > *fastest) {
            fastest = fan.actualRPM;
        }
    }
    return fastest;
}

std::int64_t PerformanceSnapshot::performanceCoreCount() const {
    return std::count(cpuCoreKinds.begin(), cpuCoreKinds.end(),
                      PerformanceCPUCoreKind::performance);
}

std::int64_t PerformanceSnapshot::efficiencyCoreCount() const {
    return std::count(cpuCoreKinds.begin(), cpuCoreKinds.end(), PerformanceCPUCoreKind::efficiency);
}

} // namespace tarvello
