#pragma once

#include "performance/sampling/PerformanceSnapshot.h"

#include <cstdint>
#include <vector>

// Which processes the detail view's lists show and in which order. Every comparator decides at
// its first differing key; only then do names decide (case-insensitively, so names that differ
// only in case keep their snapshot order under the stable sorts).
namespace tarvello {

bool comparePerformanceProcessesByGPU(const PerformanceProcessSnapshot& lhs,
                                      const PerformanceProcessSnapshot& rhs);
bool comparePerformanceProcessesByMemory(const PerformanceProcessSnapshot& lhs,
                                         const PerformanceProcessSnapshot& rhs);
bool comparePerformanceProcessesByNetwork(const PerformanceProcessSnapshot& lhs,
                                          const PerformanceProcessSnapshot& rhs, bool byRate);

void sortPerformanceProcessesByGPU(std::vector<PerformanceProcessSnapshot>& processes);
void sortPerformanceProcessesByMemory(std::vector<PerformanceProcessSnapshot>& processes);
void sortPerformanceProcessesByNetwork(std::vector<PerformanceProcessSnapshot>& processes,
                                       bool byRate);

// Some process moves bytes now (received plus sent rate above 0).
bool hasProcessNetworkRates(const std::vector<PerformanceProcessSnapshot>& processes);

// The lists of the newest snapshot (`snapshots` oldest first); empty without one.
std::vector<PerformanceProcessSnapshot>
topProcesses(const std::vector<PerformanceSnapshot>& snapshots, std::int64_t limit);
std::vector<PerformanceProcessSnapshot>
topMemoryProcesses(const std::vector<PerformanceSnapshot>& snapshots, std::int64_t limit);
std::vector<PerformanceProcessSnapshot>
topGPUProcesses(const std::vector<PerformanceSnapshot>& snapshots, std::int64_t limit);
// By rate while some process has one, else by lifetime totals.
std::vector<PerformanceProcessSnapshot>
topNetworkProcesses(const std::vector<PerformanceSnapshot>& snapshots, std::int64_t limit);

} // namespace tarvello
