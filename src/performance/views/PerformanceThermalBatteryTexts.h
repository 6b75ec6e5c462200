#pragma once

#include "performance/sampling/PerformanceSnapshot.h"
#include "performance/views/PerformancePageContent.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarvello {

// The texts of the Thermal and Battery pages' cards for the newest snapshot (null before the
// first sample).
PerformanceCardTexts hottestCardTexts(const PerformanceSnapshot* snapshot);
PerformanceCardTexts averageTemperatureCardTexts(const PerformanceSnapshot* snapshot);
PerformanceCardTexts sensorsCardTexts(const PerformanceSnapshot* snapshot);
PerformanceCardTexts fansCardTexts(const PerformanceSnapshot* snapshot);
PerformanceCardTexts chargeCardTexts(const PerformanceSnapshot* snapshot);
PerformanceCardTexts batteryTimeCardTexts(const PerformanceSnapshot* snapshot);

// The hottest sensor's name; the earlier one of two equally hot.
std::string hottestSensorName(const PerformanceSnapshot* snapshot);
// "3 groups": the distinct categories, compared exactly.
std::string sensorGroupsText(const PerformanceSnapshot* snapshot);
// "2:05" for 125 minutes, "--" below one minute.
std::string batteryDurationText(std::int64_t minutes);
// Cycles, temperature, voltage, power, adapter (while on power) and condition, those present,
// joined with " / "; none without a battery or parts.
std::optional<std::string> batteryDetailsText(const PerformanceSnapshot* snapshot);

// The Thermal History card: the hottest and the average reading of every snapshot.
PerformanceHistoryContent thermalHistoryContent(const PerformanceSnapshots& snapshots);
// The Charge History card: the battery's charge of every snapshot, out of 100.
PerformanceHistoryContent chargeHistoryContent(const PerformanceSnapshots& snapshots);
// Whether the Charge History card shows: a battery charging or running the machine.
bool showsChargeHistory(const PerformanceSnapshot* snapshot);

} // namespace tarvello
