#pragma once

#include "performance/sampling/PerformanceCounters.h"
#include "performance/sampling/RegistryDictionary.h"

#include <optional>
#include <vector>

namespace tarvello::PerformanceGPUStatistics {

// One graphics accelerator: its core count and the statistics dictionary it publishes.
struct Accelerator {
    std::optional<RegistryValue> gpuCoreCount;               // "gpu-core-count"
    std::optional<RegistryDictionary> performanceStatistics; // "PerformanceStatistics"
};

// Utilisations averaged (each clamped to 0...100), memory summed, the largest core count, and
// the number of accelerators that publish statistics. Without accelerators (or without a list)
// every optional member is absent and the count is 0.
PerformanceCounters::GPU
gpuStatisticsFromAccelerators(const std::optional<std::vector<Accelerator>>& accelerators);

} // namespace tarvello::PerformanceGPUStatistics
