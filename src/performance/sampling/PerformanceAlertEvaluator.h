#pragma once

#include "performance/sampling/PerformanceAlert.h"
#include "performance/sampling/PerformanceSnapshot.h"

#include <cstdint>
#include <vector>

namespace tarvello {

// Turns each snapshot into the alerts that are active now, with hysteresis so that an alert does
// not flicker around its threshold. One per bar widget, main thread only.
class PerformanceAlertEvaluator final {
public:
    static constexpr double highCPUThreshold = 90;
    static constexpr double highCPUClearThreshold = 75;
    static constexpr std::int64_t highCPUSampleCount = 3;
    static constexpr double lowBatteryOnThreshold = 20;
    static constexpr double lowBatteryOffThreshold = 25;
    static constexpr double batteryCriticalThreshold = 10;

    // Both rules run on every snapshot; the result is in display order.
    std::vector<PerformanceAlert> evaluate(const PerformanceSnapshot& snapshot);
    // When the widget stops observing: back to no count and no alert.
    void reset();

    std::int64_t consecutiveHighCPUSamples() const { return consecutiveHighCPUSamples_; }
    bool isHighCPUAlertActive() const { return isHighCPUAlertActive_; }
    bool isLowBatteryAlertActive() const { return isLowBatteryAlertActive_; }

private:
    std::optional<PerformanceAlert> evaluateHighCPU(const PerformanceSnapshot& snapshot);
    std::optional<PerformanceAlert> evaluateLowBattery(const PerformanceSnapshot& snapshot);

    std::int64_t consecutiveHighCPUSamples_ = 0;
    bool isHighCPUAlertActive_ = false;
    bool isLowBatteryAlertActive_ = false;
};

} // namespace tarvello
