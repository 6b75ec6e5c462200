#include "performance/sampling/PerformanceSnapshotDerivation.h"
#include "performance/sampling/PerformanceDiskPresentation.h"

#include <gtest/gtest.h>

using namespace tarvello;
using PerformanceSnapshotDerivation::derive;

namespace {

using Counters = PerformanceCounters;

Counters::Process process(std::int32_t pid, std::string name, std::uint64_t cpuNanos,
                          std::uint64_t memory = 0) {
    Counters::Process p;
    p.processIdentifier = pid;
    p.name = std::move(name);
    p.totalCPUTimeNanos = cpuNanos;
    p.memoryFootprintBytes = memory;
    return p;
}

Counters::DiskDevice disk(std::uint64_t id, std::string bsd, std::uint64_t read,
                          std::uint64_t written) {
    Counters::DiskDevice d;
    d.registryEntryID = id;
    d.displayName = "Disk " + bsd;
    d.bsdName = std::move(bsd);
    d.readBytes = read;
    d.writtenBytes = written;
    d.readOperations = read / 100;
    d.writeOperations = written / 100;
    return d;
}

// A machine at time t: 8 cores, two disks, three processes, network counters moving.
Counters reading(double t, std::uint64_t scale) {
    Counters c;
    c.timestamp = platform::Date{1000 + t};
    c.cpu = {100 * scale, 50 * scale, 800 * scale, 50 * scale};
    c.cpuCores.assign(2, Counters::CPU{10 * scale, 10 * scale, 80 * scale, 0});
    c.cpuCoreKinds = {PerformanceCPUCoreKind::performance, PerformanceCPUCoreKind::efficiency};
    c.memory.usedBytes = 4096;
    c.memory.totalBytes = 8192;
    c.memory.pressureLevel = 1;
    c.network = {1000 * scale, 500 * scale, 10 * scale, 5 * scale};
    c.diskDevices = {disk(7, "disk10", 1000 * scale, 500 * scale),
                     disk(3, "disk2", 2000 * scale, 100 * scale)};
    c.diskSamplingState = PerformanceDiskSamplingState::available;
    c.processes = {process(11, "idle", 0, 10), process(12, "busy", 1'000'000'000 * scale, 20)};
    c.processCount = 2;
    c.uptimeSeconds = 60;
    return c;
}

TEST(PerformanceSnapshotDerivation, FirstSampleHasNoIntervalFiguresButCopiesReadings) {
    auto snapshot = derive(std::nullopt, reading(0, 1));

    EXPECT_EQ(snapshot.timestamp, platform::Date{1000});
    EXPECT_FALSE(snapshot.cpuUsagePercent);
    EXPECT_FALSE(snapshot.cpuUserUsagePercent);
    EXPECT_EQ(snapshot.cpuCoreUsagePercents,
              (std::vector<std::optional<double>>{std::nullopt, std::nullopt}));
    EXPECT_FALSE(snapshot.cpuPerformanceCoreUsagePercent);
    EXPECT_FALSE(snapshot.receivedBytesPerSecond);
    EXPECT_FALSE(snapshot.diskReadBytesPerSecond);
    EXPECT_FALSE(snapshot.gpuUsagePercent);
    for (const auto& p : snapshot.processes) {
        EXPECT_FALSE(p.cpuUsagePercent);
        EXPECT_FALSE(p.diskReadBytesPerSecond);
    }
    EXPECT_EQ(snapshot.receivedBytes, 1000u);
    EXPECT_EQ(snapshot.diskReadBytes, 3000u);
    EXPECT_EQ(snapshot.memoryPressureLevel, PerformanceMemoryPressureLevel::normal);
    EXPECT_EQ(snapshot.processCount, 2);
    EXPECT_EQ(snapshot.uptimeSeconds, 60);
    EXPECT_EQ(snapshot.diskSamplingState, PerformanceDiskSamplingState::available);
}

TEST(PerformanceSnapshotDerivation, RatesAndPercentagesOverTheInterval) {
    auto snapshot = derive(reading(0, 1), reading(2, 3));

    // Busy 400 of 2000 ticks; user+nice 300, system 100, idle 1600.
    EXPECT_DOUBLE_EQ(*snapshot.cpuUsagePercent, 20);
    EXPECT_DOUBLE_EQ(*snapshot.cpuUserUsagePercent, 15);
    EXPECT_DOUBLE_EQ(*snapshot.cpuSystemUsagePercent, 5);
    EXPECT_DOUBLE_EQ(*snapshot.cpuIdleUsagePercent, 80);
    EXPECT_DOUBLE_EQ(*snapshot.cpuCoreUsagePercents[0], 20);
    EXPECT_DOUBLE_EQ(*snapshot.cpuPerformanceCoreUsagePercent, 20);
    EXPECT_DOUBLE_EQ(*snapshot.cpuEfficiencyCoreUsagePercent, 20);
    EXPECT_DOUBLE_EQ(*snapshot.receivedBytesPerSecond, 1000);
    EXPECT_DOUBLE_EQ(*snapshot.sentPacketsPerSecond, 5);
    EXPECT_DOUBLE_EQ(*snapshot.diskReadBytesPerSecond, 3000);
    EXPECT_DOUBLE_EQ(*snapshot.diskWriteOperationsPerSecond, 6);
    // Two seconds of CPU time over two seconds.
    EXPECT_DOUBLE_EQ(*snapshot.processes.front().cpuUsagePercent, 100);
}

TEST(PerformanceSnapshotDerivation, ZeroIntervalKeepsTickPercentagesButDropsRates) {
    auto snapshot = derive(reading(0, 1), reading(0, 3));

    EXPECT_DOUBLE_EQ(*snapshot.cpuUsagePercent, 20);
    EXPECT_TRUE(snapshot.cpuCoreUsagePercents[1]);
    EXPECT_FALSE(snapshot.receivedBytesPerSecond);
    EXPECT_FALSE(snapshot.diskReadBytesPerSecond);
    EXPECT_FALSE(snapshot.diskDevices.front().readBytesPerSecond);
    EXPECT_FALSE(snapshot.processes.front().cpuUsagePercent);
}

TEST(PerformanceSnapshotDerivation, StandingTicksGiveNoCPUShares) {
    auto snapshot = derive(reading(0, 1), reading(3, 1));
    EXPECT_FALSE(snapshot.cpuUsagePercent);
    EXPECT_FALSE(snapshot.cpuUserUsagePercent);
    EXPECT_FALSE(snapshot.cpuIdleUsagePercent);
    EXPECT_FALSE(snapshot.cpuCoreUsagePercents[0]);
    EXPECT_DOUBLE_EQ(*snapshot.receivedBytesPerSecond, 0);
}

TEST(PerformanceSnapshotDerivation, ACounterGoingBackwardsLosesOnlyItsOwnRate) {
    auto previous = reading(0, 1);
    auto current = reading(2, 3);
    current.network.receivedBytes = 10;
    current.diskDevices[0].readBytes = 0;
    current.processes[1].totalCPUTimeNanos = 0;

    auto snapshot = derive(previous, current);

    EXPECT_FALSE(snapshot.receivedBytesPerSecond);
    EXPECT_DOUBLE_EQ(*snapshot.sentBytesPerSecond, 500);
    EXPECT_DOUBLE_EQ(*snapshot.receivedPacketsPerSecond, 10);
    const auto& disk10 = snapshot.diskDevices[1];
    ASSERT_EQ(disk10.bsdName, "disk10");
    EXPECT_FALSE(disk10.readBytesPerSecond);
    EXPECT_TRUE(disk10.writtenBytesPerSecond);
    // Only the device whose read counter held sums into the read rate.
    EXPECT_DOUBLE_EQ(*snapshot.diskReadBytesPerSecond, 2000);
    for (const auto& p : snapshot.processes) {
        EXPECT_EQ(p.name == "busy", !p.cpuUsagePercent.has_value()) << p.name;
    }
}

TEST(PerformanceSnapshotDerivation, NewDiskAndCoresThatAppearHaveNoRates) {
    auto previous = reading(0, 1);
    previous.cpuCores.clear();
    previous.cpuCoreKinds.clear();
    auto current = reading(2, 3);
    current.diskDevices.push_back(disk(99, "disk3", 5000, 5000));

    auto snapshot = derive(previous, current);

    EXPECT_EQ(snapshot.cpuCoreUsagePercents.size(), 2u);
    EXPECT_FALSE(snapshot.cpuCoreUsagePercents[0]);
    EXPECT_FALSE(snapshot.cpuPerformanceCoreUsagePercent);
    EXPECT_FALSE(snapshot.cpuEfficiencyCoreUsagePercent);
    EXPECT_EQ(snapshot.diskReadBytes, 3u * 3000 + 5000);
    EXPECT_DOUBLE_EQ(*snapshot.diskReadBytesPerSecond, 3000);
    ASSERT_EQ(snapshot.diskDevices.size(), 3u);
    EXPECT_EQ(snapshot.diskDevices[1].bsdName, "disk3");
    EXPECT_FALSE(snapshot.diskDevices[1].readBytesPerSecond);
}

TEST(PerformanceSnapshotDerivation, ProcessSharesAreNotClamped) {
    auto previous = reading(0, 1);
    auto current = reading(2, 1);
    current.processes[1].totalCPUTimeNanos += 2'500'000'000;
    previous.processes[1].totalGPUTimeNanos = 0;
    current.processes[1].totalGPUTimeNanos = 1'000'000'000;
    current.processes[0].totalGPUTimeNanos = 1'000'000'000;

    auto snapshot = derive(previous, current);

    const auto& busy = snapshot.processes.front();
    ASSERT_EQ(busy.name, "busy");
    EXPECT_DOUBLE_EQ(*busy.cpuUsagePercent, 125);
    EXPECT_DOUBLE_EQ(*busy.gpuUsagePercent, 50);
    // The other process had no GPU time before: no share.
    EXPECT_FALSE(snapshot.processes[1].gpuUsagePercent);
}

TEST(PerformanceSnapshotDerivation, GPUUsageFallsBackToTheProcessShares) {
    struct Case {
        const char* name;
        std::optional<double> reported;
        std::vector<std::optional<std::uint64_t>> gpuNanosAfterTwoSeconds;
        bool previousHasProcesses;
        bool currentHasProcesses;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"reported figure wins", 42.0, {1'400'000'000}, true, true, 42.0},
        {"sum clamped", std::nullopt, {1'400'000'000, 1'200'000'000}, true, true, 100.0},
        {"single share", std::nullopt, {600'000'000}, true, true, 30.0},
        {"all shares absent", std::nullopt, {std::nullopt, std::nullopt}, true, true, 0.0},
        {"no previous processes", std::nullopt, {std::nullopt}, false, true, std::nullopt},
        {"no current processes", std::nullopt, {}, true, false, std::nullopt},
    };
    for (const auto& c : cases) {
        auto previous = reading(0, 1);
        auto current = reading(2, 1);
        current.gpu.usagePercent = c.reported;
        current.processes.clear();
        previous.processes.clear();
        for (std::size_t index = 0; index < c.gpuNanosAfterTwoSeconds.size(); ++index) {
            auto was = process(static_cast<std::int32_t>(index + 1), "p", 0);
            auto now = was;
            if (c.gpuNanosAfterTwoSeconds[index]) {
                was.totalGPUTimeNanos = 0;
                now.totalGPUTimeNanos = c.gpuNanosAfterTwoSeconds[index];
            }
            previous.processes.push_back(was);
            current.processes.push_back(now);
        }
        if (!c.previousHasProcesses) {
            previous.processes.clear();
        }
        if (!c.currentHasProcesses) {
            current.processes.clear();
        }
        EXPECT_EQ(derive(previous, current).gpuUsagePercent, c.expected) << c.name;
    }
}

TEST(PerformanceSnapshotDerivation, ProcessesOrderByShareThenMemoryThenName) {
    auto previous = reading(0, 1);
    auto current = reading(2, 1);
    previous.processes = {process(1, "share", 0)};
    current.processes = {process(10, "m10", 0, 10), process(30, "m30", 0, 30),
                         process(20, "m20", 0, 20), process(4, "gamma", 0, 5),
                         process(5, "Beta", 0, 5),  process(6, "alpha", 0, 5),
                         process(1, "share", 0, 1)};

    auto snapshot = derive(previous, current);

    std::vector<std::string> names;
    for (const auto& p : snapshot.processes) {
        names.push_back(p.name);
    }
    // The process at a 0 % share still comes before those without a share.
    EXPECT_EQ(names,
              (std::vector<std::string>{"share", "m30", "m20", "m10", "alpha", "Beta", "gamma"}));
    EXPECT_DOUBLE_EQ(*snapshot.processes.front().cpuUsagePercent, 0);
}

TEST(PerformanceSnapshotDerivation, PressureLevelsAndTemperatures) {
    const std::pair<std::int32_t, PerformanceMemoryPressureLevel> levels[] = {
        {1, PerformanceMemoryPressureLevel::normal},
        {2, PerformanceMemoryPressureLevel::warning},
        {4, PerformanceMemoryPressureLevel::critical},
        {3, PerformanceMemoryPressureLevel::unknown},
        {0, PerformanceMemoryPressureLevel::unknown},
        {-1, PerformanceMemoryPressureLevel::unknown},
        {5, PerformanceMemoryPressureLevel::unknown},
    };
    for (auto [kernel, expected] : levels) {
        auto current = reading(0, 1);
        current.memory.pressureLevel = kernel;
        EXPECT_EQ(derive(std::nullopt, current).memoryPressureLevel, expected) << kernel;
    }

    auto current = reading(0, 1);
    current.temperatureSensors = {{"a", "CPU 1", "CPU", 60},
                                  {"b", "CPU 2", "CPU", 70},
                                  {"c", "Drive", "Storage", 40},
                                  {"d", "cpu lowercase", "cpu", 90}};
    auto snapshot = derive(std::nullopt, current);
    EXPECT_EQ(snapshot.cpuTemperatureCelsius, 70);
    EXPECT_FALSE(snapshot.gpuTemperatureCelsius);
    EXPECT_EQ(snapshot.diskTemperatureCelsius, 40);
    EXPECT_EQ(snapshot.maximumTemperatureCelsius, 90);
    EXPECT_EQ(snapshot.averageTemperatureCelsius, 65);
    EXPECT_EQ(snapshot.temperatureSensorCount, 4);
    EXPECT_EQ(snapshot.temperatureSensors.front().identifier, "d");

    EXPECT_FALSE(derive(std::nullopt, reading(0, 1)).maximumTemperatureCelsius);
}

TEST(PerformanceSnapshotDerivation, SnapshotsDifferingOnlyInTimeAreNotEqual) {
    auto a = derive(std::nullopt, reading(0, 1));
    auto b = derive(std::nullopt, reading(1, 1));
    EXPECT_NE(a, b);
    b.timestamp = a.timestamp;
    EXPECT_EQ(a, b);
}

} // namespace

namespace {

// A process whose disk counters cannot be read has no disk rates and stays out of disk lists.
TEST(PerformanceSnapshotDerivation, ProcessesWithoutDiskCounters) {
    auto at = [](double t, std::uint64_t read) {
        Counters c;
        c.timestamp = platform::Date{1000 + t};
        c.processes = {process(21, "reads", 0), process(22, "private", 0)};
        c.processes[0].diskReadBytes = read;
        c.processes[0].diskWrittenBytes = 0;
        return c;
    };
    auto snapshot = derive(at(0, 100), at(3, 400));
    ASSERT_EQ(snapshot.processes.size(), 2u);
    for (const auto& p : snapshot.processes) {
        if (p.processIdentifier == 21) {
            EXPECT_EQ(p.diskReadBytesPerSecond, 100.0);
            EXPECT_EQ(p.diskReadBytes, 400u);
        } else {
            EXPECT_FALSE(p.diskReadBytesPerSecond);
            EXPECT_FALSE(p.diskWrittenBytesPerSecond);
            EXPECT_EQ(p.diskReadBytes, 0u);
        }
    }
    for (auto mode : {PerformanceProcessDiskSortMode::lifetimeTotal,
                      PerformanceProcessDiskSortMode::currentRate}) {
        auto listed = topDiskProcesses(snapshot.processes, mode, 10);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].processIdentifier, 21);
    }
}

} // namespace
