#pragma once

#include "performance/sampling/configuration/PerformanceSamplingOptions.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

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
// The tab a launch switch names: "overview", "cpu", "gpu", "memory", "disk", "network",
// "thermal" or "battery", in any case.
std::optional<PerformanceDetailTab> performanceDetailTabNamed(std::string_view name);

// What the detail view asks the monitor to sample while a page is shown.
PerformanceSamplingOptions samplingOptions(PerformanceDetailTab tab);

} // namespace tarvello
