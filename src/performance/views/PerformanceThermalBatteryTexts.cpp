#include "performance/views/PerformanceThermalBatteryTexts.h"

#include "performance/sampling/PerformanceFormatting.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

namespace tarvello {

namespace {

constexpr const char* waiting = "Waiting";
const PerformanceCardTexts waitingTexts{"--", waiting};
const PerformanceCardTexts noBatteryTexts{"--", "No battery"};

std::optional<double> batteryPercentage(const PerformanceSnapshot& snapshot) {
    return snapshot.battery ? snapshot.battery->percentage : std::nullopt;
}

} // namespace

std::string hottestSensorName(const PerformanceSnapshot* snapshot) {
    if (!snapshot) {
        return waiting;
    }
    const PerformanceTemperatureSensorSnapshot* hottest = nullptr;
    for (const auto& sensor : snapshot->temperatureSensors) {
        if (!hottest || sensor.temperatureCelsius > hottest->temperatureCelsius) {
            hottest = &sensor;
        }
    }
    return hottest ? hottest->name : "Unavailable";
}

std::string sensorGroupsText(const PerformanceSnapshot* snapshot) {
    if (!snapshot) {
        return waiting;
    }
    if (snapshot->temperatureSensors.empty()) {
        return "Unavailable";
    }
    std::set<std::string> categories;
    for (const auto& sensor : snapshot->temperatureSensors) {
        categories.insert(sensor.category);
    }
    return std::to_string(categories.size()) + " groups";
}

PerformanceCardTexts hottestCardTexts(const PerformanceSnapshot* snapshot) {
    return {
        formatPerformanceTemperature(snapshot ? snapshot->maximumTemperatureCelsius : std::nullopt),
        hottestSensorName(snapshot)};
}

PerformanceCardTexts averageTemperatureCardTexts(const PerformanceSnapshot* snapshot) {
    if (!snapshot) {
        return waitingTexts;
    }
    return {formatPerformanceTemperature(snapshot->averageTemperatureCelsius),
            std::to_string(snapshot->temperatureSensorCount) + " sensors"};
}

PerformanceCardTexts sensorsCardTexts(const PerformanceSnapshot* snapshot) {
    if (!snapshot) {
        return waitingTexts;
    }
    return {formatPerformanceCount(static_cast<double>(snapshot->temperatureSensorCount)),
            sensorGroupsText(snapshot)};
}

PerformanceCardTexts fansCardTexts(const PerformanceSnapshot* snapshot) {
    if (!snapshot) {
        return waitingTexts;
    }
    auto fastest = snapshot->fastestFanRPM();
    if (!fastest) {
        return {"--", "No fans"};
    }
    auto count = snapshot->fans.size();
    return {formatPerformanceCount(fastest),
            count == 1 ? "rpm · 1 fan" : "rpm · " + std::to_string(count) + " fans"};
}

PerformanceCardTexts chargeCardTexts(const PerformanceSnapshot* snapshot) {
    if (!snapshot) {
        return waitingTexts;
    }
    if (!snapshot->battery) {
        return noBatteryTexts;
    }
    const auto& battery = *snapshot->battery;
    const char* state = battery.isFullyCharged       ? "Charged"
                        : battery.isCharging         ? "Charging"
                        : battery.isConnectedToPower ? "Plugged In"
                                                     : "On Battery";
    return {formatPerformancePercent(battery.percentage), state};
}

std::string batteryDurationText(std::int64_t minutes) {
    if (minutes < 1) {
        return "--";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(minutes / 60),
                  static_cast<long long>(minutes % 60));
    return text;
}

PerformanceCardTexts batteryTimeCardTexts(const PerformanceSnapshot* snapshot) {
    if (!snapshot) {
        return waitingTexts;
    }
    if (!snapshot->battery) {
        return noBatteryTexts;
    }
    const auto& battery = *snapshot->battery;
    if (battery.isFullyCharged) {
        return {"Full", "charged"};
    }
    if (battery.isCharging && battery.timeToFullMinutes) {
        return {batteryDurationText(*battery.timeToFullMinutes), "to full"};
    }
    if (battery.isConnectedToPower) {
        return {"--", "on AC"};
    }
    if (battery.timeToEmptyMinutes) {
        return {batteryDurationText(*battery.timeToEmptyMinutes), "remaining"};
    }
    return {"--", "estimating"};
}

std::optional<std::string> batteryDetailsText(const PerformanceSnapshot* snapshot) {
    if (!snapshot || !snapshot->battery) {
        return std::nullopt;
    }
    const auto& battery = *snapshot->battery;
    std::vector<std::string> parts;
    if (battery.cycleCount) {
        parts.push_back(*battery.cycleCount == 1 ? "1 cycle"
                                                 : std::to_string(*battery.cycleCount) + " cycles");
    }
    if (battery.temperatureCelsius) {
        parts.push_back(formatPerformanceTemperature(battery.temperatureCelsius));
    }
    if (battery.voltage) {
        auto volts = *battery.voltage;
        parts.push_back(std::isfinite(volts) && volts > 0 ? fixedPointText(volts, 2) + " V" : "--");
    }
    if (battery.powerWatts) {
        parts.push_back(formatPerformancePower(battery.powerWatts));
    }
    if (battery.isConnectedToPower && battery.adapterWatts) {
        parts.push_back(*battery.adapterWatts >= 1
                            ? "Adapter " + std::to_string(*battery.adapterWatts) + " W"
                            : "Adapter --");
    }
    if (battery.condition && !battery.condition->empty()) {
        parts.push_back(*battery.condition);
    }
    return joinedDetailParts(parts);
}

PerformanceHistoryContent thermalHistoryContent(const PerformanceSnapshots& snapshots) {
    PerformanceHistoryContent content;
    content.primary = performanceSeries(
        snapshots, [](const PerformanceSnapshot& s) { return s.maximumTemperatureCelsius; });
    content.secondary = performanceSeries(
        snapshots, [](const PerformanceSnapshot& s) { return s.averageTemperatureCelsius; });
    content.value = "Max " + formatPerformanceTemperature(newestSeriesElement(content.primary));
    content.secondaryValue =
        "Avg " + formatPerformanceTemperature(newestSeriesElement(content.secondary));
    return content;
}

PerformanceHistoryContent chargeHistoryContent(const PerformanceSnapshots& snapshots) {
    PerformanceHistoryContent content;
    content.primary = performanceSeries(snapshots, batteryPercentage);
    content.value = formatPerformancePercent(newestSeriesElement(content.primary));
    content.fixedMaximum = 100;
    return content;
}

bool showsChargeHistory(const PerformanceSnapshot* snapshot) {
    return snapshot && snapshot->battery &&
           (snapshot->battery->isCharging || !snapshot->battery->isConnectedToPower);
}

} // namespace tarvello
