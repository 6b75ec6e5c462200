#include "performance/sampling/configuration/PerformanceSamplingOptions.h"
#include "performance/sampling/PerformanceDetailTab.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

using O = PerformanceSamplingOptions;

TEST(PerformanceSamplingOptions, SetAlgebra) {
    O set{O::processList, O::gpu};
    EXPECT_EQ(set.rawValue, 0x404);
    EXPECT_TRUE(set.contains(O::gpu));
    EXPECT_FALSE(set.contains(O{O::gpu, O::thermal}));
    EXPECT_TRUE(O(O::gpu).isSubset(set));
    EXPECT_TRUE(set.isSuperset(O::processList));
    EXPECT_TRUE(set.isDisjoint(O::thermal));
    EXPECT_EQ((set - O::gpu), O::processList);
    EXPECT_EQ((set ^ O{O::gpu, O::thermal}).rawValue, 0x104);
    set.remove(O::processList);
    set.insert(O::uptime);
    EXPECT_EQ(set.rawValue, 0x4400);
    EXPECT_TRUE(O{}.isEmpty());

    EXPECT_TRUE(O(O::processNetwork).wantsProcessList());
    EXPECT_TRUE(O(O::processGPU).wantsProcessList());
    EXPECT_FALSE(O(O::processCounts).wantsProcessList());
}

TEST(PerformanceDetailTab, RawValuesAndSamplingSets) {
    const std::pair<PerformanceDetailTab, std::int64_t> expected[] = {
        {PerformanceDetailTab::overview, 0x1d90}, {PerformanceDetailTab::cpu, 0x6115},
        {PerformanceDetailTab::gpu, 0x710},       {PerformanceDetailTab::memory, 0x1004},
        {PerformanceDetailTab::disk, 0x924},      {PerformanceDetailTab::network, 0x8c},
        {PerformanceDetailTab::thermal, 0x100},   {PerformanceDetailTab::battery, 0x40},
    };
    ASSERT_EQ(allPerformanceDetailTabs().size(), 8u);
    for (std::size_t raw = 0; raw < 8; ++raw) {
        auto [tab, options] = expected[raw];
        EXPECT_EQ(allPerformanceDetailTabs()[raw], tab);
        EXPECT_EQ(performanceDetailTabFromRawValue(static_cast<std::int64_t>(raw)), tab);
        EXPECT_EQ(samplingOptions(tab).rawValue, options) << raw;
    }
    EXPECT_EQ(performanceDetailTabFromRawValue(8), std::nullopt);
    EXPECT_EQ(performanceDetailTabFromRawValue(-1), std::nullopt);

    EXPECT_EQ(performanceDetailTabNamed("network"), PerformanceDetailTab::network);
    EXPECT_EQ(performanceDetailTabNamed("Thermal"), PerformanceDetailTab::thermal);
    EXPECT_EQ(performanceDetailTabNamed("overview"), PerformanceDetailTab::overview);
    EXPECT_EQ(performanceDetailTabNamed("net"), std::nullopt);
    EXPECT_EQ(performanceDetailTabNamed(""), std::nullopt);
}

} // namespace
