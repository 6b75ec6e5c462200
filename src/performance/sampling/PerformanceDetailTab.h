#pragma once

#include "performance/sampling/configuration/PerformanceSamplingOptions.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tarvello {

// The pages of the performance detail view.
enum class PerformanceDetailTab : std::int64_t {
    overview = 0,
    cpu = 1,
    gpu = 2,
    memory = 3,
    disk = 4,
    network = 5,
    thermal = 6,
    battery = 7,
};

std::span<const PerformanceDetailTab> allPerformanceDetailTabs();
std::optional<PerformanceDetailTab> performanceDetailTabFromRawValue(std::int64_t raw);

// What the detail view asks the monitor to sample while a page is shown.
PerformanceSamplingOptions samplingOptions(PerformanceDetailTab tab);

} // namespace tarvello
