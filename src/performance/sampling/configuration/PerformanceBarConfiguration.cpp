#include "performance/sampling/configuration/PerformanceBarConfiguration.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

namespace tarvello {

namespace {

constexpr std::array<PerformanceBarLayout, 2> allLayouts{PerformanceBarLayout::oneColumn,
                                                         PerformanceBarLayout::twoColumns};

constexpr std::array<PerformanceBarMetric, 4> defaultMetrics{
    PerformanceBarMetric::cpuUsage, PerformanceBarMetric::memoryUsage,
    PerformanceBarMetric::networkUpload, PerformanceBarMetric::networkDownload};

constexpr std::size_t slotCount = 4;

bool contains(const std::vector<PerformanceBarMetric>& metrics, PerformanceBarMetric metric) {
    return std::find(metrics.begin(), metrics.end(), metric) != metrics.end();
}

} // namespace

std::span<const PerformanceBarLayout> allPerformanceBarLayouts() {
    return allLayouts;
}

std::string_view rawValue(PerformanceBarLayout layout) {
    return layout == PerformanceBarLayout::oneColumn ? "one_column" : "two_columns";
}

std::optional<PerformanceBarLayout> performanceBarLayoutFromRawValue(std::string_view raw) {
    for (auto layout : allLayouts) {
        if (rawValue(layout) == raw) {
            return layout;
        }
    }
    return std::nullopt;
}

const PerformanceBarConfiguration& PerformanceBarConfiguration::makeDefault() {
    static const PerformanceBarConfiguration configuration{
        PerformanceBarLayout::twoColumns,
        normalizeMetrics({defaultMetrics.begin(), defaultMetrics.end()})};
    return configuration;
}

std::vector<PerformanceBarMetric> PerformanceBarConfiguration::normalizeMetrics(
    const std::vector<std::optional<PerformanceBarMetric>>& metrics) {
    std::array<std::optional<PerformanceBarMetric>, slotCount> slots{};
    std::vector<PerformanceBarMetric> used;
    for (std::size_t slot = 0; slot < slotCount && slot < metrics.size(); ++slot) {
        if (metrics[slot] && !contains(used, *metrics[slot])) {
            slots[slot] = metrics[slot];
            used.push_back(*metrics[slot]);
        }
    }

    std::vector<PerformanceBarMetric> fillIn(defaultMetrics.begin(), defaultMetrics.end());
    auto all = allPerformanceBarMetrics();
    fillIn.insert(fillIn.end(), all.begin(), all.end());
    for (auto& slot : slots) {
        if (slot) {
            continue;
        }
        auto next = std::find_if(fillIn.begin(), fillIn.end(), [&](PerformanceBarMetric metric) {
            return !contains(used, metric);
        });
        slot = *next;
        used.push_back(*next);
    }

    std::vector<PerformanceBarMetric> normalized;
    for (const auto& slot : slots) {
        normalized.push_back(*slot);
    }
    return normalized;
}

PerformanceBarConfiguration
PerformanceBarConfiguration::replaceMetric(PerformanceBarMetric metric, std::int64_t slot,
                                           const PerformanceBarConfiguration& configuration) {
    if (slot < 0 || static_cast<std::uint64_t>(slot) >= configuration.metrics.size()) {
        return configuration;
    }
    auto index = static_cast<std::size_t>(slot);
    std::vector<PerformanceBarMetric> metrics = configuration.metrics;
    auto existing = std::find(metrics.begin(), metrics.end(), metric);
    if (existing != metrics.end()) {
        std::iter_swap(existing, metrics.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
        metrics[index] = metric;
    }
    return {configuration.layout, normalizeMetrics({metrics.begin(), metrics.end()})};
}

std::vector<PerformanceBarMetric> PerformanceBarConfiguration::visibleMetrics() const {
    std::size_t shown = layout == PerformanceBarLayout::oneColumn ? 2 : slotCount;
    return {metrics.begin(),
            metrics.begin() + static_cast<std::ptrdiff_t>(std::min(shown, metrics.size()))};
}

PerformanceSamplingOptions PerformanceBarConfiguration::samplingOptions() const {
    PerformanceSamplingOptions options;
    for (auto metric : visibleMetrics()) {
        options |= samplingNeeds(metric);
    }
    return options;
}

std::optional<PerformanceBarConfiguration>
PerformanceBarConfiguration::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    PerformanceBarConfiguration configuration;
    auto layout = json.find("layout");
    if (layout != json.end() && !layout->is_null()) {
        if (!layout->is_string()) {
            return std::nullopt;
        }
        // Anything but the exact one-column identifier reads as two columns.
        if (layout->get_ref<const std::string&>() == rawValue(PerformanceBarLayout::oneColumn)) {
            configuration.layout = PerformanceBarLayout::oneColumn;
        }
    }
    std::vector<std::optional<PerformanceBarMetric>> metrics;
    auto stored = json.find("metrics");
    if (stored != json.end() && !stored->is_null()) {
        if (!stored->is_array()) {
            return std::nullopt;
        }
        for (const auto& entry : *stored) {
            if (!entry.is_string()) {
                return std::nullopt;
            }
            metrics.push_back(
                performanceBarMetricFromRawValue(entry.get_ref<const std::string&>()));
        }
    }
    configuration.metrics = normalizeMetrics(metrics);
    return configuration;
}

std::optional<PerformanceBarConfiguration>
PerformanceBarConfiguration::decode(std::string_view jsonText) {
    auto json = nlohmann::json::parse(jsonText, nullptr, false);
    if (json.is_discarded()) {
        return std::nullopt;
    }
    return fromJSON(json);
}

std::optional<PerformanceBarConfiguration>
PerformanceBarConfiguration::decode(const std::vector<std::uint8_t>& data) {
    return decode(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

nlohmann::json PerformanceBarConfiguration::toJSON() const {
    auto identifiers = nlohmann::json::array();
    for (auto metric : metrics) {
        identifiers.push_back(std::string(rawValue(metric)));
    }
    return {{"layout", std::string(rawValue(layout))}, {"metrics", std::move(identifiers)}};
}

std::string PerformanceBarConfiguration::encode() const {
    return toJSON().dump();
}

std::vector<std::uint8_t> PerformanceBarConfiguration::encodedData() const {
    std::string text = encode();
    return {text.begin(), text.end()};
}

} // namespace tarvello

std::size_t std::hash<tarvello::PerformanceBarConfiguration>::operator()(
    const tarvello::PerformanceBarConfiguration& configuration) const {
    std::size_t seed = static_cast<std::size_t>(configuration.layout);
    for (auto metric : configuration.metrics) {
        seed = seed * 31 + static_cast<std::size_t>(metric) + 1;
    }
    return seed;
}
