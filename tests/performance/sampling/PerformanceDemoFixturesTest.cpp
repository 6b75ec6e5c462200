#include "performance/sampling/PerformanceDemoFixtures.h"
#include "runtime/DemoReferenceDate.h"

#include <ctime>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

TEST(PerformanceDemoFixtures, ReferenceIsTheDemoMorningInLocalTime) {
    auto unix = static_cast<std::time_t>(initDemoReferenceDate().unixTime());
    std::tm local{};
    localtime_r(&unix, &local);
    EXPECT_EQ(local.tm_year + 1900, 2026);
    EXPECT_EQ(local.tm_mon + 1, 4);
    EXPECT_EQ(local.tm_mday, 21);
    EXPECT_EQ(local.tm_hour, 9);
    EXPECT_EQ(local.tm_min, 41);
    EXPECT_EQ(local.tm_sec, 0);
}

TEST(PerformanceDemoFixtures, HistoryLengthAndTiming) {
    const platform::Date reference{1000};
    struct Case {
        std::int64_t count;
        std::size_t expected;
    };
    for (auto [count, expected] :
         {Case{-5, 1}, Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{120, 120}, Case{500, 120}}) {
        auto history = makeDemoPerformanceSnapshots(count, reference);
        ASSERT_EQ(history.size(), expected) << count;
        EXPECT_EQ(history.back().timestamp, reference) << count;
        EXPECT_EQ(history.front().timestamp, reference.addingSeconds(-3.0 * (expected - 1)));
    }
    EXPECT_EQ(makeDemoPerformanceSnapshots(500, reference).front().timestamp,
              reference.addingSeconds(-357));
    EXPECT_EQ(makeDemoPerformanceSnapshots(3).back().timestamp, initDemoReferenceDate());
}

TEST(PerformanceDemoFixtures, SnapshotFigures) {
    auto snapshot = makeDemoPerformanceSnapshot(13, 119, platform::Date{0});
    EXPECT_DOUBLE_EQ(*snapshot.cpuUsagePercent, 25.7);
    EXPECT_EQ(snapshot.receivedBytes, 1'514'000u);
    EXPECT_EQ(snapshot.timestamp, platform::Date{-318});
    EXPECT_DOUBLE_EQ(*snapshot.gpuRendererUsagePercent, 0.62 * 13.1);
    EXPECT_EQ(snapshot.performanceCoreCount(), 4);
    EXPECT_EQ(snapshot.efficiencyCoreCount(), 4);
    EXPECT_EQ(snapshot.primaryVolume()->name, "Macintosh HD");
    EXPECT_EQ(snapshot.fastestFanRPM(), 1240);
    EXPECT_EQ(snapshot.battery->timeToFullMinutes, 52);
    EXPECT_FALSE(snapshot.battery->timeToEmptyMinutes);
    EXPECT_EQ(snapshot.memoryPressureLevel, PerformanceMemoryPressureLevel::normal);

    // The device byte counts add up to the totals in every snapshot.
    for (std::int64_t i : {0, 7, 13, 119}) {
        auto s = makeDemoPerformanceSnapshot(i, 119, platform::Date{0});
        std::uint64_t read = 0;
        std::uint64_t written = 0;
        for (const auto& disk : s.diskDevices) {
            read += disk.readBytes;
            written += disk.writtenBytes;
        }
        EXPECT_EQ(read, s.diskReadBytes) << i;
        EXPECT_EQ(written, s.diskWrittenBytes) << i;
    }
}

TEST(PerformanceDemoFixtures, Processes) {
    auto processes = makeDemoProcesses();
    ASSERT_EQ(processes.size(), 4u);
    EXPECT_EQ(processes[0].processIdentifier, 4101);
    EXPECT_EQ(processes[0].executablePath, "/Applications/Safari.app/Contents/MacOS/Safari");
    EXPECT_EQ(processes[3].memoryFootprintBytes, 429496729u);
    for (const auto& process : processes) {
        EXPECT_EQ(process.kind, PerformanceProcessKind::application);
        EXPECT_EQ(process.receivedBytes, 12582912u);
        EXPECT_EQ(process.diskWrittenBytes, 18874368u);
    }
}

} // namespace
