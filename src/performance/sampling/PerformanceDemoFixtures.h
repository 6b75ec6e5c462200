#pragma once

#include "performance/sampling/PerformanceSnapshot.h"
#include "platform/core/Date.h"

#include <cstdint>
#include <vector>

namespace tarvello {

// A demo history, oldest first, 3 seconds apart, the newest at the demo reference date
// (`initDemoReferenceDate`). The count is
// clamped to 1...120.
std::vector<PerformanceSnapshot> makeDemoPerformanceSnapshots(std::int64_t count);
std::vector<PerformanceSnapshot> makeDemoPerformanceSnapshots(std::int64_t count,
                                                              platform::Date reference);
PerformanceSnapshot makeDemoPerformanceSnapshot(std::int64_t index, std::int64_t lastIndex);
PerformanceSnapshot makeDemoPerformanceSnapshot(std::int64_t index, std::int64_t lastIndex,
                                                platform::Date reference);
std::vector<PerformanceProcessSnapshot> makeDemoProcesses();

} // namespace tarvello
