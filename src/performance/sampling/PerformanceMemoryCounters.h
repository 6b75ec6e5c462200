#pragma once

#include "performance/sampling/PerformanceCounters.h"

#include <cstdint>
#include <optional>

namespace tarvello::PerformanceMemoryCounters {

// The kernel's page counts, as the memory figures are built from them.
struct VMStatistics {
    std::uint64_t free_count = 0;
    std::uint64_t active_count = 0;
    std::uint64_t wire_count = 0;
    std::uint64_t purgeable_count = 0;
    std::uint64_t speculative_count = 0;
    std::uint64_t compressor_page_count = 0;
    std::uint64_t external_page_count = 0;
    std::uint64_t internal_page_count = 0;
};

struct SwapUsage {
    std::uint64_t xsu_total = 0;
    std::uint64_t xsu_used = 0;
};

// Anonymous pages less the purgeable ones; active pages when the kernel counts no anonymous
// pages; never a wrapped difference.
std::uint64_t applicationPages(const VMStatistics& statistics);

// The memory record. Swap and pressure are 0 when not asked for or not readable; used memory
// never exceeds the physical memory.
PerformanceCounters::Memory memoryCounters(const VMStatistics& statistics, std::uint64_t pageSize,
                                           std::uint64_t physicalMemory,
                                           const std::optional<SwapUsage>& swap,
                                           std::optional<std::int32_t> pressureLevel);

} // namespace tarvello::PerformanceMemoryCounters
