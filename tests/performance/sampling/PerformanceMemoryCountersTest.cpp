#include "performance/sampling/PerformanceMemoryCounters.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::PerformanceMemoryCounters;

namespace {

VMStatistics pages(std::uint64_t internal, std::uint64_t purgeable, std::uint64_t active) {
    VMStatistics statistics;
    statistics.internal_page_count = internal;
    statistics.purgeable_count = purgeable;
    statistics.active_count = active;
    return statistics;
}

TEST(PerformanceMemoryCounters, ApplicationPages) {
    EXPECT_EQ(applicationPages(pages(0, 5, 70)), 70u);
    EXPECT_EQ(applicationPages(pages(100, 30, 70)), 70u);
    // More purgeable than internal pages: never a wrapped difference.
    EXPECT_EQ(applicationPages(pages(10, 30, 70)), 10u);
}

TEST(PerformanceMemoryCounters, FiguresFromPagesWithUsedCappedAtPhysicalMemory) {
    VMStatistics statistics = pages(100, 10, 0);
    statistics.wire_count = 20;
    statistics.compressor_page_count = 5;
    statistics.external_page_count = 7;
    statistics.free_count = 3;
    statistics.speculative_count = 1;

    auto memory = memoryCounters(statistics, 4096, 1 << 30, std::nullopt, std::nullopt);
    EXPECT_EQ(memory.appBytes, 90u * 4096);
    EXPECT_EQ(memory.wiredBytes, 20u * 4096);
    EXPECT_EQ(memory.compressedBytes, 5u * 4096);
    EXPECT_EQ(memory.cachedBytes, 17u * 4096);
    EXPECT_EQ(memory.freeBytes, 4u * 4096);
    EXPECT_EQ(memory.usedBytes, 115u * 4096);
    EXPECT_EQ(memory.swapTotalBytes, 0u);
    EXPECT_EQ(memory.pressureLevel, 0);

    EXPECT_EQ(memoryCounters(statistics, 4096, 4096, std::nullopt, 1).usedBytes, 4096u);

    auto withSwap = memoryCounters(statistics, 4096, 1 << 30, SwapUsage{0, 0}, 4);
    EXPECT_EQ(withSwap.swapTotalBytes, 0u);
    EXPECT_EQ(withSwap.pressureLevel, 4);
}

} // namespace
