#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvello {

enum class PerformanceCPUCoreKind { performance, efficiency, unknown };

enum class PerformanceMemoryPressureLevel { normal, warning, critical, unknown };

enum class PerformanceDiskLocation { internalDrive, externalDrive, virtual_, unknown };

enum class PerformanceDiskSamplingState { notRequested, unavailable, available };

enum class PerformanceProcessKind { application, agent, background, system, process };

std::string_view rawValue(PerformanceProcessKind kind);
std::optional<PerformanceProcessKind> performanceProcessKindFromRawValue(std::string_view raw);

// The kernel reports 1, 2 and 4; everything else, 0 and 3 included, is not a level we know.
PerformanceMemoryPressureLevel memoryPressureLevelFromKernelLevel(std::int32_t kernelLevel);

} // namespace tarvello
