#include "performance/sampling/PerformanceGPUStatistics.h"

#include <limits>

#include <gtest/gtest.h>

using namespace tarvello;
using PerformanceGPUStatistics::Accelerator;
using PerformanceGPUStatistics::gpuStatisticsFromAccelerators;

namespace {

Accelerator accelerator(std::optional<std::int64_t> cores, RegistryDictionary statistics) {
    Accelerator result;
    if (cores) {
        result.gpuCoreCount = RegistryValue(*cores);
    }
    result.performanceStatistics = std::move(statistics);
    return result;
}

TEST(PerformanceGPUStatistics, UtilisationIsClampedAndAveraged) {
    auto gpu = gpuStatisticsFromAccelerators(std::vector{
        accelerator(8, {{"Device Utilization %", 130.0}, {"Renderer Utilization %", -4.0}}),
        accelerator(10, {{"Device Utilization %", std::int64_t{50}},
                         {"Tiler Utilization %", std::numeric_limits<double>::quiet_NaN()}}),
        accelerator(0, {}),
    });
    EXPECT_EQ(gpu.usagePercent, 75.0);
    EXPECT_EQ(gpu.rendererUsagePercent, 0.0);
    EXPECT_FALSE(gpu.tilerUsagePercent);
    EXPECT_EQ(gpu.coreCount, 10);
    EXPECT_EQ(gpu.deviceCount, 3);
}

TEST(PerformanceGPUStatistics, FirstAcceptableMemoryKeyWins) {
    auto gpu = gpuStatisticsFromAccelerators(std::vector{
        accelerator(std::nullopt, {{"In use system memory", 0.0}, {"VRAM Used Bytes", 500.0}}),
        accelerator(std::nullopt, {{"In use system memory", -1.0},
                                   {"In use VRAM", 500.4},
                                   {"Alloc VRAM", std::string("700")}}),
    });
    EXPECT_EQ(gpu.memoryUsedBytes, 500u);
    EXPECT_EQ(gpu.memoryAllocatedBytes, 700u);
    EXPECT_FALSE(gpu.coreCount);

    EXPECT_FALSE(gpuStatisticsFromAccelerators(std::vector{accelerator(4, {})}).memoryUsedBytes);
    // Sums that do not fit saturate instead of wrapping.
    auto huge = gpuStatisticsFromAccelerators(
        std::vector{accelerator(std::nullopt, {{"In use VRAM", 1e30}}),
                    accelerator(std::nullopt, {{"In use VRAM", 5.0}})});
    EXPECT_EQ(huge.memoryUsedBytes, std::numeric_limits<std::uint64_t>::max());
}

TEST(PerformanceGPUStatistics, AcceleratorsWithoutStatisticsDoNotCount) {
    Accelerator silent;
    silent.gpuCoreCount = RegistryValue(std::int64_t{64});
    auto gpu = gpuStatisticsFromAccelerators(std::vector{silent});
    EXPECT_EQ(gpu.deviceCount, 0);
    EXPECT_FALSE(gpu.coreCount);

    auto none = gpuStatisticsFromAccelerators(std::nullopt);
    EXPECT_EQ(none.deviceCount, 0);
    EXPECT_FALSE(none.usagePercent);
    EXPECT_FALSE(none.memoryUsedBytes);
}

} // namespace
