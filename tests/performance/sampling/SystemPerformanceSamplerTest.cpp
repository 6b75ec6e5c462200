#include "performance/sampling/SystemPerformanceSampler.h"

#include <gtest/gtest.h>

using namespace tarvello;
using Options = PerformanceSamplingOptions;

namespace {

PerformanceCounters::Battery batteryAt(double percentage) {
    PerformanceCounters::Battery battery;
    battery.percentage = percentage;
    return battery;
}

// What the fake readers report: how many exist, how many were made, what they were asked.
struct ReaderLog {
    int liveFans = 0, fansMade = 0;
    int liveSensors = 0, sensorsMade = 0;
    int liveIOReports = 0, ioReportsMade = 0, baselineResets = 0;
    int liveBluetooth = 0, bluetoothMade = 0;
    int networkReaderStops = 0, cacheClears = 0, identifierLists = 0;
    std::vector<std::pair<bool, bool>> processSamples; // include network, include GPU
};

class FakeFanReader final : public PerformanceFanReading {
public:
    explicit FakeFanReader(ReaderLog& log) : log_(log) { ++log_.liveFans, ++log_.fansMade; }
    ~FakeFanReader() override { --log_.liveFans; }
    std::vector<PerformanceCounters::Fan> readFans() override { return {{0, 1200, 1000, 5000}}; }

private:
    ReaderLog& log_;
};

class FakeSensorReader final : public PerformanceTemperatureSensorReading {
public:
    explicit FakeSensorReader(ReaderLog& log) : log_(log) {
        ++log_.liveSensors, ++log_.sensorsMade;
    }
    ~FakeSensorReader() override { --log_.liveSensors; }
    std::vector<PerformanceCounters::TemperatureSensor> readSensors() override {
        return {{"t0", "CPU die", "CPU", 55}};
    }

private:
    ReaderLog& log_;
};

// The first reading after creation or a reset only sets the baseline.
class FakeIOReportReader final : public PerformanceIOReportReading {
public:
    explicit FakeIOReportReader(ReaderLog& log) : log_(log) {
        ++log_.liveIOReports, ++log_.ioReportsMade;
    }
    ~FakeIOReportReader() override { --log_.liveIOReports; }
    std::optional<PerformancePowerAndFrequency> readPowerAndFrequency() override {
        if (!std::exchange(hasBaseline_, true)) {
            return std::nullopt;
        }
        return PerformancePowerAndFrequency{{4.5, std::nullopt}, {std::nullopt, 3200, 900}};
    }
    void resetBaseline() override {
        hasBaseline_ = false;
        ++log_.baselineResets;
    }

private:
    ReaderLog& log_;
    bool hasBaseline_ = false;
};

class FakeBluetoothReader final : public PerformanceBluetoothDeviceReading {
public:
    explicit FakeBluetoothReader(ReaderLog& log) : log_(log) {
        ++log_.liveBluetooth, ++log_.bluetoothMade;
    }
    ~FakeBluetoothReader() override { --log_.liveBluetooth; }
    std::vector<PerformanceCounters::BluetoothDevice> readBluetoothDevices() override {
        return {{"Keyboard", 80}};
    }

private:
    ReaderLog& log_;
};

class FakeProcessSampling final : public PerformanceProcessSampling {
public:
    explicit FakeProcessSampling(ReaderLog& log) : log_(log) {}
    std::vector<std::int32_t> listProcessIdentifiers() override {
        ++log_.identifierLists;
        return {1, 2, 3};
    }
    Counts countProcessesAndThreads(const std::vector<std::int32_t>& identifiers) override {
        return {static_cast<std::int64_t>(identifiers.size()), 12};
    }
    std::vector<PerformanceCounters::Process>
    sampleProcesses(platform::Date, const std::vector<std::int32_t>& identifiers,
                    bool includeNetwork, bool includeGPU) override {
        log_.processSamples.emplace_back(includeNetwork, includeGPU);
        std::vector<PerformanceCounters::Process> processes(identifiers.size());
        return processes;
    }
    void stopNetworkReader() override { ++log_.networkReaderStops; }
    void clearCaches() override { ++log_.cacheClears; }

private:
    ReaderLog& log_;
};

class FakeSources final : public PerformanceSystemSources {
public:
    std::optional<PerformanceCounters::CPU> readCPUTicks() override { return cpu; }
    std::vector<PerformanceCounters::CPU> readCPUCoreTicks() override { return cores; }
    std::vector<PerformanceCPUCoreKind> readCPUCoreKinds(std::int64_t count) override {
        ++coreKindReads;
        return std::vector<PerformanceCPUCoreKind>(static_cast<std::size_t>(count),
                                                   PerformanceCPUCoreKind::performance);
    }
    std::optional<PerformanceCounters::LoadAverage> readLoadAverage() override {
        return PerformanceCounters::LoadAverage{1, 2, 3};
    }
    std::optional<double> readUptime() override { return 500; }
    std::optional<PerformanceCounters::Memory> readMemory(bool swapAndPressure) override {
        memoryFlags.push_back(swapAndPressure);
        return memory;
    }
    std::optional<PerformanceCounters::Network> readNetworkTotals() override { return network; }
    std::optional<PerformanceCounters::NetworkInterface> readNetworkInterface() override {
        return PerformanceCounters::NetworkInterface{"eth0", "10.0.0.2", false};
    }
    std::optional<std::vector<PerformanceCounters::DiskDevice>> readDiskDevices() override {
        return disks;
    }
    std::vector<PerformanceCounters::Volume> readVolumes() override { return {{"/", 10, 5, true}}; }
    PerformanceCounters::GPU readGPUStatistics() override {
        PerformanceCounters::GPU gpu;
        gpu.usagePercent = 20;
        gpu.deviceCount = 1;
        return gpu;
    }
    bool isBatteryInstalled() override {
        ++batteryChecks;
        return hasBattery;
    }
    std::optional<PerformanceCounters::Battery> readBattery() override {
        ++batteryReads;
        return battery;
    }
    std::unique_ptr<PerformanceFanReading> makeFanReader() override {
        return std::make_unique<FakeFanReader>(log);
    }
    std::unique_ptr<PerformanceTemperatureSensorReading> makeTemperatureSensorReader() override {
        return std::make_unique<FakeSensorReader>(log);
    }
    std::unique_ptr<PerformanceIOReportReading> makeIOReportReader() override {
        return std::make_unique<FakeIOReportReader>(log);
    }
    std::unique_ptr<PerformanceBluetoothDeviceReading> makeBluetoothDeviceReader() override {
        return std::make_unique<FakeBluetoothReader>(log);
    }
    std::unique_ptr<PerformanceProcessSampling> makeProcessSampling() override {
        return std::make_unique<FakeProcessSampling>(log);
    }

    ReaderLog log;
    std::optional<PerformanceCounters::CPU> cpu = PerformanceCounters::CPU{1, 2, 3, 4};
    std::vector<PerformanceCounters::CPU> cores = std::vector<PerformanceCounters::CPU>(4);
    std::optional<PerformanceCounters::Memory> memory = PerformanceCounters::Memory{};
    std::optional<PerformanceCounters::Network> network = PerformanceCounters::Network{9, 8, 7, 6};
    std::optional<std::vector<PerformanceCounters::DiskDevice>> disks =
        std::vector<PerformanceCounters::DiskDevice>(2);
    std::vector<bool> memoryFlags;
    int coreKindReads = 0;
    bool hasBattery = true;
    std::optional<PerformanceCounters::Battery> battery = batteryAt(50);
    int batteryChecks = 0;
    int batteryReads = 0;
};

class SystemPerformanceSamplerTest : public ::testing::Test {
protected:
    std::optional<PerformanceCounters> sample(Options options, double at = 0) {
        return sampler.sample(platform::Date{at}, options);
    }

    std::shared_ptr<FakeSources> sources = std::make_shared<FakeSources>();
    SystemPerformanceSampler sampler{sources};
};

TEST_F(SystemPerformanceSamplerTest, EmptyOptionsStillReadTicksMemoryNetworkAndBattery) {
    auto counters = sample({}, 42);

    ASSERT_TRUE(counters);
    EXPECT_EQ(counters->timestamp, platform::Date{42});
    EXPECT_EQ(counters->cpu.niceTicks, 4u);
    EXPECT_EQ(counters->network.receivedBytes, 9u);
    ASSERT_TRUE(counters->battery);
    EXPECT_EQ(counters->battery->percentage, 50.0);
    EXPECT_EQ(sources->memoryFlags, std::vector<bool>{false});

    EXPECT_TRUE(counters->cpuCores.empty());
    EXPECT_TRUE(counters->cpuCoreKinds.empty());
    EXPECT_EQ(counters->diskSamplingState, PerformanceDiskSamplingState::notRequested);
    EXPECT_TRUE(counters->diskDevices.empty());
    EXPECT_FALSE(counters->processCount);
    EXPECT_FALSE(counters->loadAverage);
    EXPECT_FALSE(counters->uptimeSeconds);
    EXPECT_FALSE(counters->networkInterface);
    EXPECT_FALSE(counters->power);
    EXPECT_FALSE(counters->frequency);
    EXPECT_FALSE(counters->gpu.usagePercent);
    EXPECT_EQ(counters->gpu.deviceCount, 0);
    EXPECT_TRUE(counters->volumes.empty());
    EXPECT_TRUE(counters->fans.empty());
    EXPECT_TRUE(counters->temperatureSensors.empty());
    EXPECT_TRUE(counters->processes.empty());
    EXPECT_EQ(sources->log.identifierLists, 0);
    EXPECT_EQ(sources->log.fansMade + sources->log.sensorsMade + sources->log.ioReportsMade +
                  sources->log.bluetoothMade,
              0);
}

TEST_F(SystemPerformanceSamplerTest, EssentialReadingsThatFailMakeTheSampleAbsent) {
    for (int failing = 0; failing < 3; ++failing) {
        auto failingSources = std::make_shared<FakeSources>();
        if (failing == 0) {
            failingSources->cpu.reset();
        } else if (failing == 1) {
            failingSources->memory.reset();
        } else {
            failingSources->network.reset();
        }
        SystemPerformanceSampler failingSampler(failingSources);
        EXPECT_FALSE(failingSampler.sample(platform::Date{}, Options(0x7fff))) << failing;
    }
}

TEST_F(SystemPerformanceSamplerTest, EveryOptionReadsItsPart) {
    auto counters = sample(Options(0x7fff));
    ASSERT_TRUE(counters);

    EXPECT_EQ(sources->memoryFlags, std::vector<bool>{true});
    EXPECT_EQ(counters->cpuCores.size(), 4u);
    EXPECT_EQ(counters->cpuCoreKinds.size(), 4u);
    EXPECT_EQ(counters->processCount, 3);
    EXPECT_EQ(counters->threadCount, 12);
    EXPECT_EQ(counters->processes.size(), 3u);
    EXPECT_EQ(sources->log.processSamples, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_EQ(sources->log.identifierLists, 1);
    EXPECT_EQ(counters->diskSamplingState, PerformanceDiskSamplingState::available);
    EXPECT_EQ(counters->diskDevices.size(), 2u);
    EXPECT_EQ(counters->gpu.usagePercent, 20.0);
    EXPECT_TRUE(counters->loadAverage);
    EXPECT_EQ(counters->uptimeSeconds, 500.0);
    EXPECT_EQ(counters->volumes.size(), 1u);
    EXPECT_EQ(counters->fans.size(), 1u);
    EXPECT_EQ(counters->temperatureSensors.size(), 1u);
    EXPECT_EQ(counters->bluetoothDevices.size(), 1u);
    EXPECT_TRUE(counters->networkInterface);
    // The first frequency and power reading only sets the baseline.
    EXPECT_FALSE(counters->power);
    EXPECT_FALSE(counters->frequency);

    counters = sample(Options(0x7fff), 3);
    ASSERT_TRUE(counters->power);
    ASSERT_TRUE(counters->frequency);
    EXPECT_EQ(counters->power->cpuWatts, 4.5);
    EXPECT_EQ(counters->frequency->pCoreMHz, 3200.0);
}

TEST_F(SystemPerformanceSamplerTest, ProcessBitsDecideBetweenCountsAndTheList) {
    auto gpuOnly = sample(Options::processGPU);
    EXPECT_EQ(gpuOnly->processes.size(), 3u);
    EXPECT_FALSE(gpuOnly->processCount);
    EXPECT_FALSE(gpuOnly->threadCount);
    EXPECT_EQ(sources->log.processSamples.back(), std::make_pair(false, true));

    auto countsOnly = sample(Options::processCounts);
    EXPECT_TRUE(countsOnly->processes.empty());
    EXPECT_EQ(countsOnly->processCount, 3);
    EXPECT_EQ(sources->log.identifierLists, 2);
    EXPECT_EQ(sources->log.processSamples.size(), 1u);
}

TEST_F(SystemPerformanceSamplerTest, DisksThatCannotBeListedAreUnavailable) {
    sources->disks.reset();
    auto counters = sample(Options::diskDevices);
    EXPECT_EQ(counters->diskSamplingState, PerformanceDiskSamplingState::unavailable);
    EXPECT_TRUE(counters->diskDevices.empty());

    sources->disks.emplace();
    EXPECT_EQ(sample(Options::diskDevices)->diskSamplingState,
              PerformanceDiskSamplingState::available);
}

TEST_F(SystemPerformanceSamplerTest, CoreKindsAreReadOncePerCoreCount) {
    sample(Options::perCoreCPU);
    sample(Options::perCoreCPU);
    EXPECT_EQ(sources->coreKindReads, 1);

    // Without per-core ticks the kinds are empty and the cache stays.
    EXPECT_TRUE(sample({})->cpuCoreKinds.empty());
    sample(Options::perCoreCPU);
    EXPECT_EQ(sources->coreKindReads, 1);

    sources->cores.resize(6);
    EXPECT_EQ(sample(Options::perCoreCPU)->cpuCoreKinds.size(), 6u);
    EXPECT_EQ(sources->coreKindReads, 2);
}

TEST_F(SystemPerformanceSamplerTest, ReadersAreMadeOnFirstNeedAndReleasedWithTheirBit) {
    const auto all = Options::thermal | Options::frequencyAndPower | Options::bluetoothBatteries;
    sampler.updateActiveOptions(all);
    EXPECT_EQ(sources->log.fansMade + sources->log.ioReportsMade, 0);

    sample(all);
    sample(all);
    EXPECT_EQ(sources->log.fansMade, 1);
    EXPECT_EQ(sources->log.sensorsMade, 1);
    EXPECT_EQ(sources->log.ioReportsMade, 1);
    EXPECT_EQ(sources->log.bluetoothMade, 1);

    sampler.resetIOReportBaseline();
    EXPECT_EQ(sources->log.baselineResets, 1);
    EXPECT_FALSE(sample(all)->power);

    sampler.updateActiveOptions(Options::bluetoothBatteries);
    EXPECT_EQ(sources->log.liveFans, 0);
    EXPECT_EQ(sources->log.liveSensors, 0);
    EXPECT_EQ(sources->log.liveIOReports, 0);
    EXPECT_EQ(sources->log.liveBluetooth, 1);
    // Without a reader there is no baseline to forget.
    sampler.resetIOReportBaseline();
    EXPECT_EQ(sources->log.baselineResets, 1);

    sample(all);
    EXPECT_EQ(sources->log.fansMade, 2);
    EXPECT_EQ(sources->log.sensorsMade, 2);
    EXPECT_EQ(sources->log.ioReportsMade, 2);

    sampler.updateActiveOptions({});
    EXPECT_EQ(sources->log.liveBluetooth, 0);
}

TEST_F(SystemPerformanceSamplerTest, ProcessReadersStopAndForgetWithTheirBits) {
    sampler.updateActiveOptions(Options::processList | Options::processNetwork);
    EXPECT_EQ(sources->log.networkReaderStops, 0);
    EXPECT_EQ(sources->log.cacheClears, 0);

    sampler.updateActiveOptions(Options::processGPU);
    EXPECT_EQ(sources->log.networkReaderStops, 1);
    EXPECT_EQ(sources->log.cacheClears, 0);

    sampler.updateActiveOptions(Options::processCounts);
    EXPECT_EQ(sources->log.networkReaderStops, 2);
    EXPECT_EQ(sources->log.cacheClears, 1);
}

TEST_F(SystemPerformanceSamplerTest, DestroyingTheSamplerEndsTheNetworkReader) {
    auto otherSources = std::make_shared<FakeSources>();
    { SystemPerformanceSampler shortLived(otherSources); }
    EXPECT_EQ(otherSources->log.networkReaderStops, 1);
}

TEST_F(SystemPerformanceSamplerTest, BatteryIsReadAgainAfterAMinuteOrWhenTheClockMovesBack) {
    sample({}, 1000);
    EXPECT_EQ(sources->batteryReads, 1);

    sources->battery->percentage = 49;
    EXPECT_EQ(sample({}, 1030)->battery->percentage, 50.0);
    EXPECT_EQ(sources->batteryReads, 1);

    EXPECT_EQ(sample({}, 1060)->battery->percentage, 49.0);
    EXPECT_EQ(sources->batteryReads, 2);

    // A failed read keeps the last values and is retried a minute after the attempt.
    sources->battery.reset();
    EXPECT_EQ(sample({}, 1120)->battery->percentage, 49.0);
    sources->battery = batteryAt(48);
    EXPECT_EQ(sample({}, 1150)->battery->percentage, 49.0);
    EXPECT_EQ(sources->batteryReads, 3);

    EXPECT_EQ(sample({}, 500)->battery->percentage, 48.0);
    EXPECT_EQ(sources->batteryReads, 4);
    EXPECT_EQ(sources->batteryChecks, 1);
}

TEST_F(SystemPerformanceSamplerTest, WithoutABatteryItIsNeverRead) {
    sources->hasBattery = false;
    EXPECT_FALSE(sample({}, 0)->battery);
    EXPECT_FALSE(sample({}, 100)->battery);
    EXPECT_EQ(sources->batteryChecks, 1);
    EXPECT_EQ(sources->batteryReads, 0);
}

} // namespace
