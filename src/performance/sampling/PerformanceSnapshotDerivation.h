#pragma once

#include "performance/sampling/PerformanceCounters.h"
#include "performance/sampling/PerformanceSnapshot.h"

#include <optional>

namespace tarvello::PerformanceSnapshotDerivation {

// Turns two successive readings into a snapshot: cumulative counters become percentages and
// rates over the interval, instantaneous readings are copied, lists are ordered. Pure; without
// `previous` (the first sample) every interval figure is absent.
PerformanceSnapshot derive(const std::optional<PerformanceCounters>& previous,
                           const PerformanceCounters& current);

// Whether process `a` is listed before `b`: CPU share (absent last), memory, then name.
bool processGoesBefore(const PerformanceProcessSnapshot& a, const PerformanceProcessSnapshot& b);

} // namespace tarvello::PerformanceSnapshotDerivation
