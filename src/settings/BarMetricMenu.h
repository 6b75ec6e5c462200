#pragma once

#include "performance/sampling/configuration/PerformanceBarConfiguration.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// One entry of a metric slot's pop-up: a disabled group header, a separator between groups, or
// an indented metric carrying its raw value.
struct BarMetricMenuItem {
    enum class Kind { header, separator, metric };

    Kind kind = Kind::metric;
    std::string title;
    std::string rawValue; // metrics only
    int indentationLevel = 0;

    bool isSelectable() const { return kind == Kind::metric; }
    bool operator==(const BarMetricMenuItem&) const = default;
};

// Every metric under its group's header, groups in a fixed order and metrics in declaration
// order within a group. Built once.
const std::vector<BarMetricMenuItem>& barMetricMenuItems();

// What a screen reader calls the pop-up of `slot`: corners with two columns, top and bottom with
// one.
std::string barMetricSlotAccessibilityLabel(PerformanceBarLayout layout, int slot);

// The configuration after the pop-up of `slot` chose the entry carrying `rawValue`; none when
// the slot or the value names nothing (a header, no selection), which writes nothing.
std::optional<PerformanceBarConfiguration>
barConfigurationChoosingMetric(const PerformanceBarConfiguration& current, int slot,
                               const std::optional<std::string>& rawValue);

// The configuration with `layout` and the current metrics normalised.
PerformanceBarConfiguration barConfigurationWithLayout(const PerformanceBarConfiguration& current,
                                                       PerformanceBarLayout layout);

} // namespace tarvello
