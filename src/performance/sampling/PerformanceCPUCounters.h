#pragma once

#include "performance/sampling/PerformanceCounters.h"
#include "performance/sampling/RegistryValueConversions.h"
#include "platform/core/Date.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvello::PerformanceCPUCounters {

// A platform device that names one logical core and the cluster it belongs to.
struct PlatformDevice {
    std::optional<RegistryValue> logicalCPUID; // "logical-cpu-id"
    std::optional<RegistryValue> clusterType;  // "cluster-type"
};

// "P..." is a performance cluster, "E..." an efficiency one, whatever the case, surrounding
// blanks or trailing NULs; anything else, or text that is not UTF-8, is unknown.
PerformanceCPUCoreKind registryCoreClusterKind(const std::optional<RegistryValue>& value);

// One kind per logical core: every core unknown unless a device names it. A later device with
// the same core overrides an earlier one; identifiers outside 0..<coreCount are ignored.
std::vector<PerformanceCPUCoreKind>
cpuCoreKindsFromPlatformDevices(std::int64_t coreCount, const std::vector<PlatformDevice>& devices);

// Three finite, non-negative averages, or nothing at all.
std::optional<PerformanceCounters::LoadAverage>
loadAverageFromSamples(const std::vector<double>& samples);

// Seconds from the boot (whole seconds since 1970) to `now`; absent for a boot time that is not
// positive or a clock that stands before it.
std::optional<double> uptimeFromBootTime(std::optional<std::int64_t> bootTimeSeconds,
                                         platform::Date now);

} // namespace tarvello::PerformanceCPUCounters
