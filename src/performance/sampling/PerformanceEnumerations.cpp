#include "performance/sampling/PerformanceEnumerations.h"

#include <array>
#include <utility>

namespace tarvello {

namespace {
constexpr std::array<std::pair<PerformanceProcessKind, std::string_view>, 5> processKindNames{{
    {PerformanceProcessKind::application, "application"},
    {PerformanceProcessKind::agent, "agent"},
    {PerformanceProcessKind::background, "background"},
    {PerformanceProcessKind::system, "system"},
    {PerformanceProcessKind::process, "process"},
}};
} // namespace

std::string_view rawValue(PerformanceProcessKind kind) {
    for (const auto& [candidate, name] : processKindNames) {
        if (candidate == kind) {
            return name;
        }
    }
    return "process";
}

std::optional<PerformanceProcessKind> performanceProcessKindFromRawValue(std::string_view raw) {
    for (const auto& [kind, name] : processKindNames) {
        if (name == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

PerformanceMemoryPressureLevel memoryPressureLevelFromKernelLevel(std::int32_t kernelLevel) {
    switch (kernelLevel) {
    case 1:
        return PerformanceMemoryPressureLevel::normal;
    case 2:
        return PerformanceMemoryPressureLevel::warning;
    case 4:
        return PerformanceMemoryPressureLevel::critical;
    default:
        return PerformanceMemoryPressureLevel::unknown;
    }
}

} // namespace tarvello
