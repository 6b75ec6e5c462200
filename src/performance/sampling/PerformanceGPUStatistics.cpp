#include "performance/sampling/PerformanceGPUStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tarvello::PerformanceGPUStatistics {

namespace {

constexpr const char* memoryInUseKeys[] = {"In use system memory", "In use system memory (driver)",
                                           "In use VRAM", "VRAM Used Bytes"};
constexpr const char* memoryAllocatedKeys[] = {"Alloc system memory", "Allocated system memory",
                                               "Alloc VRAM", "VRAM Allocated Bytes"};

constexpr double twoToThe64 = 18446744073709551616.0;
constexpr std::uint64_t maximum = std::numeric_limits<std::uint64_t>::max();

// The first key with a finite, non-negative value decides; later keys are not looked at.
template <std::size_t Count>
std::optional<std::uint64_t> memoryFigure(const RegistryDictionary& statistics,
                                          const char* const (&keys)[Count]) {
    for (const char* key : keys) {
        auto value = registryDoubleValue(registryDictionaryValue(statistics, key));
        if (value && std::isfinite(*value) && *value >= 0) {
            double rounded = std::round(*value);
            // Beyond 64 bits the figure saturates rather than wrapping.
            return rounded >= twoToThe64 ? maximum : static_cast<std::uint64_t>(rounded);
        }
    }
    return std::nullopt;
}

void addTo(std::optional<std::uint64_t>& total, std::optional<std::uint64_t> figure) {
    if (!figure) {
        return;
    }
    std::uint64_t base = total.value_or(0);
    total = base > maximum - *figure ? maximum : base + *figure;
}

void collectUtilisation(const RegistryDictionary& statistics, const char* key,
                        std::vector<double>& values) {
    auto value = registryDoubleValue(registryDictionaryValue(statistics, key));
    if (value && std::isfinite(*value)) {
        values.push_back(std::clamp(*value, 0.0, 100.0));
    }
}

std::optional<double> mean(const std::vector<double>& values) {
    if (values.empty()) {
        return std::nullopt;
    }
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

} // namespace

PerformanceCounters::GPU
gpuStatisticsFromAccelerators(const std::optional<std::vector<Accelerator>>& accelerators) {
    PerformanceCounters::GPU gpu;
    if (!accelerators) {
        return gpu;
    }
    std::vector<double> device, renderer, tiler;
    for (const auto& accelerator : *accelerators) {
        if (!accelerator.performanceStatistics) {
            continue;
        }
        const auto& statistics = *accelerator.performanceStatistics;
        ++gpu.deviceCount;
        auto cores = registryIntValue(accelerator.gpuCoreCount);
        if (cores && *cores > 0 && (!gpu.coreCount || *cores > *gpu.coreCount)) {
            gpu.coreCount = cores;
        }
        collectUtilisation(statistics, "Device Utilization %", device);
        collectUtilisation(statistics, "Renderer Utilization %", renderer);
        collectUtilisation(statistics, "Tiler Utilization %", tiler);
        addTo(gpu.memoryUsedBytes, memoryFigure(statistics, memoryInUseKeys));
        addTo(gpu.memoryAllocatedBytes, memoryFigure(statistics, memoryAllocatedKeys));
    }
    gpu.usagePercent = mean(device);
    gpu.rendererUsagePercent = mean(renderer);
    gpu.tilerUsagePercent = mean(tiler);
    return gpu;
}

} // namespace tarvello::PerformanceGPUStatistics
