#include "performance/sampling/linux/LinuxPerformanceSources.h"

#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <fstream>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

void put(const std::string& path, const std::string& text) {
    std::ofstream(path) << text << "\n";
}

TEST(LinuxFans, HardwareMonitorFansThroughTheControllerKeys) {
    tarvello::testing::TestEnvironment env;
    tarvello::testing::TemporaryFolder root;
    auto monitor = root.makeFolder("sys/class/hwmon/hwmon3");
    put(monitor + "/name", "thinkpad");
    put(monitor + "/fan1_input", "1200");
    put(monitor + "/fan1_min", "1000");
    for (int channel = 2; channel <= 11; ++channel) {
        if (channel == 5) {
            root.makeFolder("sys/class/hwmon/hwmon3/fan5_input"); // unreadable now
            continue;
        }
        put(monitor + "/fan" + std::to_string(channel) + "_input", std::to_string(channel * 100));
    }

    LinuxPerformanceSources sources(root.path());
    auto fans = sources.makeFanReader()->readFans();
    ASSERT_EQ(fans.size(), 10u);
    EXPECT_EQ(fans.front(), (PerformanceCounters::Fan{0, 1200, 1000.0, std::nullopt}));
    EXPECT_EQ(fans[3].index, 3);
    EXPECT_EQ(fans[4].index, 5); // fan5 skipped
    EXPECT_EQ(fans.back(), (PerformanceCounters::Fan{10, 1100, std::nullopt, std::nullopt}));
}

TEST(LinuxFans, NoHardwareMonitors) {
    tarvello::testing::TestEnvironment env;
    LinuxPerformanceSources sources(tarvello::testing::fixturePath("linux/loopback"));
    EXPECT_TRUE(sources.makeFanReader()->readFans().empty());
}

} // namespace
