#pragma once

#include "performance/sampling/configuration/PerformanceBarMetric.h"
#include "performance/sampling/configuration/PerformanceSamplingOptions.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tarvello {

enum class PerformanceBarLayout { oneColumn, twoColumns };

std::span<const PerformanceBarLayout> allPerformanceBarLayouts();
std::string_view rawValue(PerformanceBarLayout layout);
std::optional<PerformanceBarLayout> performanceBarLayoutFromRawValue(std::string_view raw);

// The bar widget's layout and its four metric slots, slot 0 first. Stored as the JSON object
// {"layout": "...", "metrics": [...]}.
struct PerformanceBarConfiguration {
    PerformanceBarLayout layout = PerformanceBarLayout::twoColumns;
    std::vector<PerformanceBarMetric> metrics;

    bool operator==(const PerformanceBarConfiguration&) const = default;

    // Two columns with CPU, memory, upload and download; built once.
    static const PerformanceBarConfiguration& makeDefault();

    // Exactly four distinct metrics: unknown (absent) or repeated entries leave their slot to the
    // fill-in list without moving the later entries up; entries after the fourth are ignored.
    static std::vector<PerformanceBarMetric>
    normalizeMetrics(const std::vector<std::optional<PerformanceBarMetric>>& metrics);

    // Puts the metric into the slot; a metric already shown elsewhere swaps places with it.
    // A slot outside the list leaves the configuration unchanged.
    static PerformanceBarConfiguration
    replaceMetric(PerformanceBarMetric metric, std::int64_t slot,
                  const PerformanceBarConfiguration& configuration);

    // The first two slots in one column, all four in two.
    std::vector<PerformanceBarMetric> visibleMetrics() const;
    // What the bar widget asks the monitor for: the needs of the visible metrics.
    PerformanceSamplingOptions samplingOptions() const;

    // Lenient decoding of the stored form; absent when the value is not valid JSON or has the
    // wrong shape (the settings store then falls back to the default).
    static std::optional<PerformanceBarConfiguration> fromJSON(const nlohmann::json& json);
    static std::optional<PerformanceBarConfiguration> decode(std::string_view jsonText);
    static std::optional<PerformanceBarConfiguration> decode(const std::vector<std::uint8_t>& data);

    // Written as it is, without normalising again.
    nlohmann::json toJSON() const;
    std::string encode() const;
    std::vector<std::uint8_t> encodedData() const;
};

} // namespace tarvello

template <>
struct std::hash<tarvello::PerformanceBarConfiguration> {
    std::size_t operator()(const tarvello::PerformanceBarConfiguration& configuration) const;
};
