#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

enum class PerformanceAlertKind { highCPU, lowBattery };

std::string_view rawValue(PerformanceAlertKind kind);
std::optional<PerformanceAlertKind> performanceAlertKindFromRawValue(std::string_view raw);

// Ordered: a warning ranks below a critical alert.
enum class PerformanceAlertSeverity : int { warning = 0, critical = 1 };

struct PerformanceAlert {
    PerformanceAlertKind kind = PerformanceAlertKind::highCPU;
    PerformanceAlertSeverity severity = PerformanceAlertSeverity::warning;
    std::string title;
    std::string detail;
    std::string symbolName;

    bool operator==(const PerformanceAlert&) const = default;
};

// Whether `a` is shown before `b`: critical low battery, then high CPU, then a low-battery
// warning; equal ranks by title.
bool performanceAlertGoesBefore(const PerformanceAlert& a, const PerformanceAlert& b);

} // namespace tarvello
