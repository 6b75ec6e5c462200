#include "settings/BarMetricMenu.h"

#include <array>
#include <cstddef>

namespace tarvello {

namespace {

struct MetricGroup {
    std::string_view header;
    std::size_t count;
};

// Consecutive runs of the metrics' declaration order.
constexpr std::array<MetricGroup, 8> metricGroups{{
    {"CPU", 6},
    {"GPU", 4},
    {"Memory", 8},
    {"Network", 4},
    {"Disk & Storage", 5},
    {"Power & Battery", 10},
    {"Temperature & Fans", 7},
    {"System", 6},
}};

std::vector<BarMetricMenuItem> makeMenuItems() {
    using Kind = BarMetricMenuItem::Kind;
    auto metrics = allPerformanceBarMetrics();
    std::vector<BarMetricMenuItem> items;
    std::size_t next = 0;
    for (const auto& group : metricGroups) {
        if (!items.empty()) {
            items.push_back({Kind::separator, "", "", 0});
        }
        items.push_back({Kind::header, std::string(group.header), "", 0});
        for (std::size_t index = 0; index < group.count && next < metrics.size(); ++index) {
            auto metric = metrics[next++];
            items.push_back(
                {Kind::metric, std::string(displayName(metric)), std::string(rawValue(metric)), 1});
        }
    }
    return items;
}

} // namespace

const std::vector<BarMetricMenuItem>& barMetricMenuItems() {
    static const std::vector<BarMetricMenuItem> items = makeMenuItems();
    return items;
}

std::string barMetricSlotAccessibilityLabel(PerformanceBarLayout layout, int slot) {
    if (layout == PerformanceBarLayout::oneColumn) {
        return slot == 0 ? "Top performance metric" : "Bottom performance metric";
    }
    static constexpr std::array<std::string_view, 4> corners{
        "Top-left performance metric", "Bottom-left performance metric",
        "Top-right performance metric", "Bottom-right performance metric"};
    return slot >= 0 && slot < 4 ? std::string(corners[static_cast<std::size_t>(slot)]) : "";
}

std::optional<PerformanceBarConfiguration>
barConfigurationChoosingMetric(const PerformanceBarConfiguration& current, int slot,
                               const std::optional<std::string>& rawValue) {
    auto slotCount = PerformanceBarConfiguration::makeDefault().metrics.size();
    if (slot < 0 || static_cast<std::size_t>(slot) >= slotCount || !rawValue) {
        return std::nullopt;
    }
    auto metric = performanceBarMetricFromRawValue(*rawValue);
    if (!metric) {
        return std::nullopt;
    }
    return PerformanceBarConfiguration::replaceMetric(*metric, slot, current);
}

PerformanceBarConfiguration barConfigurationWithLayout(const PerformanceBarConfiguration& current,
                                                       PerformanceBarLayout layout) {
    std::vector<std::optional<PerformanceBarMetric>> metrics(current.metrics.begin(),
                                                             current.metrics.end());
    return {layout, PerformanceBarConfiguration::normalizeMetrics(metrics)};
}

} // namespace tarvello
