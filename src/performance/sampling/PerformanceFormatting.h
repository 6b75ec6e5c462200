#pragma once

#include "performance/sampling/PerformanceSnapshot.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvello {

// Texts of performance values. An absent, infinite or not-a-number value shows as "--", never
// as 0. Numbers round halves away from zero and always use a point as decimal separator.

// Detail formatters: spaced units.
std::string formatPerformancePercent(std::optional<double> percent);
std::string formatPerformanceBytes(double bytes);
std::string formatPerformanceByteRate(std::optional<double> bytesPerSecond);
std::string formatPerformanceFrequency(std::optional<double> megahertz);
std::string formatPerformancePower(std::optional<double> watts);
std::string formatPerformanceTemperature(std::optional<double> celsius);
std::optional<std::string> formatNetworkInterfaceSummary(const std::optional<std::string>& name,
                                                         const std::optional<std::string>& ipv4,
                                                         bool isVPNActive);
std::string formatLoadAverages(const std::optional<PerformanceLoadAverageSnapshot>& load);
std::string formatUptime(std::optional<double> seconds);
// The percent text and the "used / total" text.
std::pair<std::string, std::string> formatMemoryUsageSummary(std::uint64_t usedBytes,
                                                             std::uint64_t totalBytes);
// With the grouping separators of the user's locale.
std::string formatPerformanceCount(std::optional<double> count);

// Compact formatters for the bar: no space before the unit, at most one decimal.
std::string formatCompactPercent(std::optional<double> percent);
std::string formatCompactCount(double count);
std::string formatCompactCountRate(std::optional<double> perSecond);
std::string formatPerSecond(std::optional<double> perSecond,
                            const std::function<std::string(double)>& inner);
std::string formatCompactPower(std::optional<double> watts);
std::string formatCompactFrequency(std::optional<double> megahertz);
std::string formatCompactLoad(std::optional<double> load);
std::string formatCompactUptime(std::optional<double> seconds);
std::string formatBatteryTimeRemaining(std::optional<std::int64_t> minutes);

std::optional<double>
lowestBluetoothBatteryPercent(const std::vector<PerformanceBluetoothDeviceSnapshot>& devices);

// Halves away from zero.
double roundedToDecimals(double value, int decimals);
// The C "%.Nf" text of a value, rounded halves away from zero first, never "-0".
std::string fixedPointText(double value, int decimals);

} // namespace tarvello
