#include "platform/linux/LinuxMemoryInfo.h"
#include "LinuxFixture.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::linuxFixtureRoot;

TEST(LinuxMemoryInfo, ReadsKilobytesAsBytesAndPlainCounts) {
    auto info = readMemoryInfo(linuxFixtureRoot("machine"));

    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("MemTotal"), 16000000ull * 1024);
    EXPECT_EQ(info->value("AnonPages"), 4000000ull * 1024);
    EXPECT_EQ(info->value("HugePages_Total"), 0u);
    EXPECT_FALSE(info->value("Missing"));
}

TEST(LinuxMemoryInfo, RefusesFilesWithoutTotalAndDamagedLines) {
    EXPECT_FALSE(readMemoryInfo(linuxFixtureRoot("does-not-exist")));

    auto info =
        parseMemoryInfo("MemFree: 10 kB\nOdd: 5 MB\nBad: x kB\nHuge: 18446744073709551615 kB\n");
    EXPECT_EQ(info.value("MemFree"), 10240u);
    EXPECT_FALSE(info.value("Odd"));
    EXPECT_FALSE(info.value("Bad"));
    EXPECT_FALSE(info.value("Huge"));

    // A name given twice keeps its first figure.
    EXPECT_EQ(parseMemoryInfo("MemFree: 1 kB\nMemFree: 2 kB\n").value("MemFree"), 1024u);
}

TEST(LinuxMemoryInfo, PressureStallAverages) {
    auto pressure = readMemoryPressure(linuxFixtureRoot("machine"));
    ASSERT_TRUE(pressure);
    EXPECT_EQ(pressure->some, (LinuxPressureAverages{12.5, 4, 1}));
    EXPECT_EQ(pressure->full, (LinuxPressureAverages{0.5, 0.2, 0.05}));

    // Kernels before pressure stall information, or with it switched off.
    EXPECT_FALSE(readMemoryPressure(linuxFixtureRoot("loopback")));
    EXPECT_FALSE(parseMemoryPressure("some avg10=1.00\n").some);
}
