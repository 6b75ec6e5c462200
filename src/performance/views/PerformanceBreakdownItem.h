#pragma once

#include "platform/core/Appearance.h"

#include <optional>
#include <string>

namespace tarvello {

// One part of a breakdown, such as the memory used by applications.
struct PerformanceBreakdownItem {
    std::string title;
    // The part's size as shown.
    std::string value;
    // Share of the whole, meant to lie in 0...1; none when unknown.
    std::optional<double> fraction;
    platform::DynamicColor color;
};

// "--" for a missing or non-finite fraction, else the fraction clamped to 0...1 as a whole
// percent ("13%").
std::string formatBreakdownPercent(std::optional<double> fraction);

} // namespace tarvello
