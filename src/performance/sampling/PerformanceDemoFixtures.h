#pragma once

#include "performance/sampling/PerformanceSnapshot.h"
#include "platform/core/Date.h"

#include <cstdint>
#include <vector>

namespace tarvello {

// 21 April 2026, 09:41:00 in the current time zone; computed once per process.
platform::Date performanceDemoReferenceDate();

// A demo history, oldest first, 3 seconds apart, the newest at the reference date. The count is
// clamped to 1...120.
std::vector<PerformanceSnapshot> makeDemoPerformanceSnapshots(std::int64_t count);
std::vector<PerformanceSnapshot> makeDemoPerformanceSnapshots(std::int64_t count,
                                                              platform::Date reference);
PerformanceSnapshot makeDemoPerformanceSnapshot(std::int64_t index, std::int64_t lastIndex);
PerformanceSnapshot makeDemoPerformanceSnapshot(std::int64_t index, std::int64_t lastIndex,
                                                platform::Date reference);
std::vector<PerformanceProcessSnapshot> makeDemoProcesses();

} // namespace tarvello
