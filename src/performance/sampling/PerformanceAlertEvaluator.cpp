#include "performance/sampling/PerformanceAlertEvaluator.h"

#include "performance/sampling/PerformanceFormatting.h"
#include "platform/core/MainThreadCheck.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

std::vector<PerformanceAlert>
PerformanceAlertEvaluator::evaluate(const PerformanceSnapshot& snapshot) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto highCPU = evaluateHighCPU(snapshot);
    auto lowBattery = evaluateLowBattery(snapshot);
    std::vector<PerformanceAlert> alerts;
    for (auto* alert : {&highCPU, &lowBattery}) {
        if (*alert) {
            alerts.push_back(std::move(**alert));
        }
    }
    std::stable_sort(alerts.begin(), alerts.end(), performanceAlertGoesBefore);
    return alerts;
}

void PerformanceAlertEvaluator::reset() {
    TARVELLO_CHECK_MAIN_THREAD();
    consecutiveHighCPUSamples_ = 0;
    isHighCPUAlertActive_ = false;
    isLowBatteryAlertActive_ = false;
}

std::optional<PerformanceAlert>
PerformanceAlertEvaluator::evaluateHighCPU(const PerformanceSnapshot& snapshot) {
    const auto& usage = snapshot.cpuUsagePercent;
    if (!usage || !std::isfinite(*usage)) {
        consecutiveHighCPUSamples_ = 0;
        isHighCPUAlertActive_ = false;
        return std::nullopt;
    }
    if (*usage >= highCPUThreshold) {
        ++consecutiveHighCPUSamples_;
    } else if (*usage < highCPUClearThreshold) {
        consecutiveHighCPUSamples_ = 0;
    }
    // Samples between the clear threshold and the threshold neither count nor break the run.
    isHighCPUAlertActive_ = consecutiveHighCPUSamples_ >= highCPUSampleCount;
    if (!isHighCPUAlertActive_) {
        return std::nullopt;
    }
    return PerformanceAlert{PerformanceAlertKind::highCPU, PerformanceAlertSeverity::critical,
                            "CPU HIGH " + fixedPointText(*usage, 0) + "%",
                            "CPU has stayed above " + fixedPointText(highCPUThreshold, 0) +
                                "% for about 10 seconds.",
                            "cpu.fill"};
}

std::optional<PerformanceAlert>
PerformanceAlertEvaluator::evaluateLowBattery(const PerformanceSnapshot& snapshot) {
    const auto& battery = snapshot.battery;
    if (!battery || !battery->percentage || !std::isfinite(*battery->percentage) ||
        battery->isConnectedToPower || battery->isFullyCharged) {
        isLowBatteryAlertActive_ = false;
        return std::nullopt;
    }
    double percentage = *battery->percentage;
    // The alert ends once the level it shows passes the band: 25.4 % still reads 25 %.
    if (percentage <= lowBatteryOnThreshold) {
        isLowBatteryAlertActive_ = true;
    } else if (roundedToDecimals(percentage, 0) > lowBatteryOffThreshold) {
        isLowBatteryAlertActive_ = false;
    }
    if (!isLowBatteryAlertActive_) {
        return std::nullopt;
    }
    std::string level = fixedPointText(percentage, 0) + "%";
    std::string detail = "Battery is at " + level + " and not connected to power.";
    if (percentage <= batteryCriticalThreshold) {
        return PerformanceAlert{PerformanceAlertKind::lowBattery,
                                PerformanceAlertSeverity::critical, "BAT CRIT " + level, detail,
                                "battery.0percent"};
    }
    return PerformanceAlert{PerformanceAlertKind::lowBattery, PerformanceAlertSeverity::warning,
                            "BAT LOW " + level, detail, "battery.25percent"};
}

} // namespace tarvello
