#include "performance/sampling/linux/LinuxPerformanceSources.h"

#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <fstream>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text << "\n";
}

class PowerTree : public ::testing::Test {
protected:
    std::string zone(const std::string& name, const std::string& zoneName) {
        auto path = root.makeFolder("sys/class/powercap/" + name);
        put(path + "/name", zoneName);
        put(path + "/max_energy_range_uj", "10000000");
        return path;
    }

    tarvello::testing::TestEnvironment env;
    tarvello::testing::TemporaryFolder root;
};

TEST_F(PowerTree, PackageEnergyOverTheIntervalAcrossAWrap) {
    auto package = zone("intel-rapl:0", "package-0");
    auto uncore = zone("intel-rapl:0:1", "uncore");
    zone("intel-rapl:1", "package-1"); // root only: no energy_uj to read
    put(package + "/energy_uj", "5000000");
    put(uncore + "/energy_uj", "100");
    LinuxPerformanceSources sources(root.path());
    auto reader = sources.makeIOReportReader();
    EXPECT_FALSE(reader->readPowerAndFrequency());

    env.scheduler().advance(3);
    put(package + "/energy_uj", "4000000"); // 9,000,000 µJ later, past the 10,000,000 wrap
    put(uncore + "/energy_uj", "3000100");
    auto reading = reader->readPowerAndFrequency();
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->power.cpuWatts, 3.0);
    EXPECT_EQ(reading->power.gpuWatts, 1.0);
}

TEST_F(PowerTree, UnreadableEnergyGivesNoWatts) {
    zone("intel-rapl:0", "package-0");
    LinuxPerformanceSources sources(root.path());
    auto reader = sources.makeIOReportReader();
    EXPECT_FALSE(reader->readPowerAndFrequency());
    env.scheduler().advance(3);
    auto reading = reader->readPowerAndFrequency();
    ASSERT_TRUE(reading);
    EXPECT_FALSE(reading->power.cpuWatts);
    EXPECT_FALSE(reading->frequency.pCoreMHz);
}

TEST_F(PowerTree, FrequenciesWeightedByTimeInState) {
    auto policy = root.makeFolder("sys/devices/system/cpu/cpufreq/policy0");
    root.makeFolder("sys/devices/system/cpu/cpufreq/policy0/stats");
    put(policy + "/related_cpus", "0-3");
    put(policy + "/cpuinfo_max_freq", "1200000");
    put(policy + "/stats/time_in_state", "600000 100\n1200000 100");
    // A second policy without statistics counts with its frequency of the moment.
    auto other = root.makeFolder("sys/devices/system/cpu/cpufreq/policy4");
    put(other + "/related_cpus", "4-7");
    put(other + "/scaling_cur_freq", "800000");
    // Cores 4 to 7 are the efficiency cores of a hybrid processor.
    root.makeFolder("sys/devices/cpu_atom");
    put(root / "sys/devices/cpu_atom/cpus", "4-7");
    auto card = root.makeFolder("sys/class/drm/card0");
    put(card + "/gt_act_freq_mhz", "350");
    put(card + "/gt_max_freq_mhz", "1300");

    LinuxPerformanceSources sources(root.path());
    auto reader = sources.makeIOReportReader();
    EXPECT_FALSE(reader->readPowerAndFrequency());
    env.scheduler().advance(3);
    put(policy + "/stats/time_in_state", "600000 1100\n1200000 3100");
    put(card + "/gt_act_freq_mhz", "900");
    auto reading = reader->readPowerAndFrequency();
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->frequency.pCoreMHz, 1050);
    EXPECT_EQ(reading->frequency.eCoreMHz, 800);
    EXPECT_EQ(reading->frequency.gpuMHz, 900);
}

} // namespace
