#pragma once

#include "performance/sampling/configuration/PerformanceSamplingOptions.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvello {

// A metric the bar widget can show. The raw value is the stored identifier.
enum class PerformanceBarMetric {
    cpuUsage,
    cpuUser,
    cpuSystem,
    cpuIdle,
    cpuPerformanceCores,
    cpuEfficiencyCores,
    gpuUsage,
    gpuRenderer,
    gpuTiler,
    gpuMemory,
    memoryUsage,
    memoryApp,
    memoryWired,
    memoryCompressed,
    memoryCached,
    memoryFree,
    memorySwap,
    memoryPressure,
    networkDownload,
    networkUpload,
    networkDownloadPackets,
    networkUploadPackets,
    diskRead,
    diskWrite,
    diskReadOperations,
    diskWriteOperations,
    storageUsage,
    cpuPower,
    gpuPower,
    cpuPerformanceFrequency,
    cpuEfficiencyFrequency,
    gpuFrequency,
    batteryLevel,
    batteryStatus,
    batteryPower,
    batteryTime,
    bluetoothBattery,
    cpuTemperature,
    gpuTemperature,
    diskTemperature,
    maximumTemperature,
    averageTemperature,
    batteryTemperature,
    fanSpeed,
    loadOneMinute,
    loadFiveMinutes,
    loadFifteenMinutes,
    processCount,
    threadCount,
    uptime,
};

// All 50 metrics in declaration order.
std::span<const PerformanceBarMetric> allPerformanceBarMetrics();

std::string_view rawValue(PerformanceBarMetric metric);
// Exact, case-sensitive match of a stored identifier.
std::optional<PerformanceBarMetric> performanceBarMetricFromRawValue(std::string_view raw);
std::string_view displayName(PerformanceBarMetric metric);
// Labels repeat ("CPU", "GPU", "DISK", "BAT"): a label alone does not identify a metric.
std::string_view barLabel(PerformanceBarMetric metric);
// What must be sampled for the value to exist; empty when the always-read values suffice.
PerformanceSamplingOptions samplingNeeds(PerformanceBarMetric metric);

} // namespace tarvello
