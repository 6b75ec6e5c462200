#include "platform/linux/LinuxKernelStatistics.h"
#include "LinuxFixture.h"
#include "platform/linux/LinuxCPUTopology.h"
#include "platform/linux/LinuxSystemFiles.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace tarvello::platform;
using tarvello::testing::linuxFixtureRoot;

TEST(LinuxKernelStatistics, ReadsTotalsCoresAndBootTimeOfAnEightCoreMachine) {
    auto statistics = readKernelStatistics(linuxFixtureRoot("machine"));

    ASSERT_TRUE(statistics);
    ASSERT_TRUE(statistics->total);
    EXPECT_EQ(*statistics->total, (LinuxCPUTimes{4705, 150, 1120, 1664400, 231, 0, 57, 12}));
    ASSERT_EQ(statistics->cores.size(), 8u);
    EXPECT_EQ(statistics->cores[0], (LinuxCPUTimes{1393, 0, 402, 205010, 102, 0, 38, 0}));
    // Counters past 32 bits keep their value.
    EXPECT_EQ(statistics->cores[7].user, 5000000000u);
    EXPECT_EQ(statistics->coreNumbers, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(statistics->bootTime, 1776700000);
}

TEST(LinuxKernelStatistics, DamagedOrMissingFiles) {
    EXPECT_FALSE(readKernelStatistics(linuxFixtureRoot("does-not-exist")));

    // Old kernels give only four states; a damaged core line empties the core list so that a
    // position always names the same core.
    auto statistics = parseKernelStatistics("cpu 1 2 3 4\ncpu0 1 2 3 4\ncpu1 1 x 3 4\nbtime -5\n");
    ASSERT_TRUE(statistics.total);
    EXPECT_EQ(*statistics.total, (LinuxCPUTimes{1, 2, 3, 4}));
    EXPECT_TRUE(statistics.cores.empty());
    EXPECT_FALSE(statistics.bootTime);

    EXPECT_FALSE(parseKernelStatistics("cpu 1 2 3\nintr 5\n").total);
    EXPECT_FALSE(parseKernelStatistics("").total);

    // Guest times past the eighth figure and the other lines' contents are not read; a boot
    // time line with more than one figure is damaged.
    auto extended = parseKernelStatistics("cpu 1 2 3 4 5 6 7 8 9 x\nintr 1 x y\nbtime 7 8\n");
    EXPECT_EQ(extended.total, (LinuxCPUTimes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(extended.bootTime);
}

TEST(LinuxKernelStatistics, TheTotalAloneAsTheWholeParseGivesIt) {
    LinuxSystemFileReader files(linuxFixtureRoot("machine"));
    auto text = readKernelStatisticsText(files);
    ASSERT_TRUE(text);
    for (std::string_view sample :
         {std::string_view(*text), std::string_view("cpu 1 2 3 4\ncpu0 1 x 3 4\n"),
          std::string_view("cpu 1 2 3 4 5 6 7 8 9 x\n"), std::string_view("cpu 1 2 3\nintr 5\n"),
          std::string_view("intr 5 6\ncpu  9 8 7 6"), std::string_view("cpu0 1 2 3 4\n"),
          std::string_view("cpu\n"), std::string_view("")}) {
        EXPECT_EQ(parseCPUTotal(sample), parseKernelStatistics(sample).total) << sample;
    }
    EXPECT_EQ(parseCPUTotal(*text), (LinuxCPUTimes{4705, 150, 1120, 1664400, 231, 0, 57, 12}));
    LinuxSystemFileReader missing(linuxFixtureRoot("does-not-exist"));
    EXPECT_FALSE(readKernelStatisticsText(missing));
}

TEST(LinuxKernelStatistics, LoadAveragesAsFarAsTheyParse) {
    EXPECT_EQ(readLoadAverages(linuxFixtureRoot("machine")),
              (std::vector<double>{0.52, 0.58, 0.61}));
    EXPECT_TRUE(readLoadAverages(linuxFixtureRoot("does-not-exist")).empty());
}

TEST(LinuxCPUTopology, HybridCoreListsAndCapacities) {
    auto topology = readCPUTopology(linuxFixtureRoot("machine"), {0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(topology.performanceCPUs, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(topology.efficiencyCPUs, (std::vector<int>{4, 5, 6, 7}));
    EXPECT_TRUE(topology.capacities.empty());

    auto uniform = readCPUTopology(linuxFixtureRoot("loopback"), {0, 1});
    EXPECT_FALSE(uniform.performanceCPUs);
    EXPECT_FALSE(uniform.efficiencyCPUs);
}

TEST(LinuxSystemFiles, CPUListsAndNumbers) {
    EXPECT_EQ(parseCPUList("0-3,8,10-11\n"), (std::vector<int>{0, 1, 2, 3, 8, 10, 11}));
    EXPECT_EQ(parseCPUList(""), std::vector<int>{});
    EXPECT_FALSE(parseCPUList("3-1"));
    EXPECT_FALSE(parseCPUList("0-99999999"));
    EXPECT_FALSE(parseCPUList("a"));
    std::string repeated;
    for (int i = 0; i < 20; ++i) {
        repeated += "0-4095,";
    }
    EXPECT_FALSE(parseCPUList(repeated + "0"));

    EXPECT_EQ(parseDecimal("12.25"), 12.25);
    EXPECT_FALSE(parseDecimal("12,25"));
    EXPECT_FALSE(parseDecimal("nan"));
    EXPECT_FALSE(parseDecimal("inf"));
    EXPECT_FALSE(parseUnsigned("-1"));
    EXPECT_FALSE(parseUnsigned("18446744073709551616"));

    // Words end at any of the six white-space characters, and only there.
    std::string_view line = " a\tb\nc\vd\fe\rf  \x08g\xc3\xa9 \x0e ";
    std::vector<std::string_view> words;
    for (auto word = takeWord(line); !word.empty(); word = takeWord(line)) {
        words.push_back(word);
    }
    EXPECT_EQ(words, (std::vector<std::string_view>{"a", "b", "c", "d", "e", "f", "\x08g\xc3\xa9",
                                                    "\x0e"}));
    EXPECT_TRUE(line.empty());
    EXPECT_EQ(splitWords(" a\tb\x0e "), (std::vector<std::string_view>{"a", "b\x0e"}));

    EXPECT_EQ(systemPath("/", "/proc/stat"), "/proc/stat");
    EXPECT_EQ(systemPath("/tmp/root/", "/proc/stat"), "/tmp/root/proc/stat");
}
