#include "performance/sampling/PerformanceMemoryCounters.h"

#include <algorithm>
#include <limits>

namespace tarvello::PerformanceMemoryCounters {

namespace {

constexpr std::uint64_t maximum = std::numeric_limits<std::uint64_t>::max();

// Damaged counts saturate instead of wrapping into small figures.
std::uint64_t bytes(std::uint64_t pages, std::uint64_t pageSize) {
    if (pageSize != 0 && pages > maximum / pageSize) {
        return maximum;
    }
    return pages * pageSize;
}

std::uint64_t sum(std::uint64_t a, std::uint64_t b) {
    return a > maximum - b ? maximum : a + b;
}

} // namespace

std::uint64_t applicationPages(const VMStatistics& statistics) {
    if (statistics.internal_page_count == 0) {
        return statistics.active_count;
    }
    if (statistics.internal_page_count >= statistics.purgeable_count) {
        return statistics.internal_page_count - statistics.purgeable_count;
    }
    return statistics.internal_page_count;
}

PerformanceCounters::Memory memoryCounters(const VMStatistics& statistics, std::uint64_t pageSize,
                                           std::uint64_t physicalMemory,
                                           const std::optional<SwapUsage>& swap,
                                           std::optional<std::int32_t> pressureLevel) {
    PerformanceCounters::Memory memory;
    memory.totalBytes = physicalMemory;
    memory.appBytes = bytes(applicationPages(statistics), pageSize);
    memory.wiredBytes = bytes(statistics.wire_count, pageSize);
    memory.compressedBytes = bytes(statistics.compressor_page_count, pageSize);
    memory.cachedBytes =
        bytes(sum(statistics.purgeable_count, statistics.external_page_count), pageSize);
    memory.freeBytes = bytes(sum(statistics.free_count, statistics.speculative_count), pageSize);
    memory.usedBytes = std::min(
        sum(sum(memory.appBytes, memory.wiredBytes), memory.compressedBytes), physicalMemory);
    if (swap) {
        memory.swapUsedBytes = swap->xsu_used;
        memory.swapTotalBytes = swap->xsu_total;
    }
    memory.pressureLevel = pressureLevel.value_or(0);
    return memory;
}

} // namespace tarvello::PerformanceMemoryCounters
