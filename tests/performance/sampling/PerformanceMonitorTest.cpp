#include "performance/sampling/PerformanceMonitor.h"

#include "support/TestEnvironment.h"

#include <set>
#include <thread>

#include <gtest/gtest.h>

using namespace tarvello;
using Options = PerformanceSamplingOptions;

namespace {

// Counts its calls; the network grows by 600 bytes and the CPU by 100 ticks per step, so rates
// tell how long an interval the derivation saw. Two samplers that share `steps` read one
// machine.
class FakeSampler final : public PerformanceSampling {
public:
    std::optional<PerformanceCounters> sample(platform::Date date, Options options) override {
        ++calls;
        ++*steps;
        sampledOptions.push_back(options);
        if (failingCalls.contains(calls)) {
            return std::nullopt;
        }
        PerformanceCounters counters;
        counters.timestamp = date;
        auto step = static_cast<std::uint64_t>(*steps);
        counters.cpu = {20 * step, 10 * step, 70 * step, 0};
        counters.memory.totalBytes = 1000;
        counters.memory.swapTotalBytes = 500;
        counters.network.receivedBytes = 600 * step;
        PerformanceCounters::Process process;
        process.processIdentifier = 7;
        process.name = "busy";
        counters.processes = {process};
        counters.uptimeSeconds = 100;
        return counters;
    }
    void updateActiveOptions(Options options) override { activeOptionUpdates.push_back(options); }
    void resetIOReportBaseline() override { ++baselineResets; }

    int calls = 0;
    std::shared_ptr<int> steps = std::make_shared<int>(0);
    std::set<int> failingCalls;
    std::vector<Options> sampledOptions;
    std::vector<Options> activeOptionUpdates;
    int baselineResets = 0;
};

class RecordingObserver final : public PerformanceMonitorObserving {
public:
    void performanceMonitorDidUpdate(PerformanceMonitor&,
                                     const PerformanceSnapshot& snapshot) override {
        snapshots.push_back(snapshot);
    }
    std::vector<PerformanceSnapshot> snapshots;
};

class PerformanceMonitorTest : public ::testing::Test {
protected:
    platform::TestScheduler& scheduler() { return env.scheduler(); }
    std::shared_ptr<RecordingObserver> observe(Options options = {}) {
        auto observer = std::make_shared<RecordingObserver>();
        monitor->addObserver(observer, options);
        return observer;
    }
    // The one timer on `queue` is due in 3 s with half a second's leeway, and its tick brings
    // the second snapshot, with rates.
    void expectTheSecondSnapshotFromTheTimerOn(const platform::DispatchQueue& queue,
                                               const RecordingObserver& observer) {
        auto timer = scheduler().pendingTasks(queue);
        ASSERT_EQ(timer.size(), 1u);
        EXPECT_DOUBLE_EQ(timer[0].dueIn, 3);
        EXPECT_DOUBLE_EQ(timer[0].leeway, 0.5);

        scheduler().advance(2.9);
        EXPECT_EQ(observer.snapshots.size(), 1u);
        scheduler().advance(0.1);
        ASSERT_EQ(observer.snapshots.size(), 2u);
        EXPECT_EQ(observer.snapshots[1].cpuUsagePercent, 30.0);
        EXPECT_EQ(observer.snapshots[1].receivedBytesPerSecond, 200.0);
    }

    tarvello::testing::TestEnvironment env;
    std::shared_ptr<FakeSampler> sampler = std::make_shared<FakeSampler>();
    std::shared_ptr<PerformanceMonitor> monitor = PerformanceMonitor::make(sampler);
};

TEST_F(PerformanceMonitorTest, FirstSnapshotAtOnceWithoutRatesThenEveryThreeSeconds) {
    auto observer = observe(Options::perCoreCPU);
    scheduler().runUntilIdle();

    ASSERT_EQ(observer->snapshots.size(), 1u);
    EXPECT_FALSE(observer->snapshots[0].cpuUsagePercent);
    EXPECT_FALSE(observer->snapshots[0].receivedBytesPerSecond);
    EXPECT_EQ(sampler->activeOptionUpdates, std::vector<Options>{Options::perCoreCPU});
    EXPECT_EQ(sampler->baselineResets, 1);

    expectTheSecondSnapshotFromTheTimerOn(monitor->queue(), *observer);
    ASSERT_EQ(observer->snapshots.size(), 2u);
    EXPECT_EQ(observer->snapshots[1].timestamp.secondsSince(observer->snapshots[0].timestamp), 3);

    scheduler().advance(3);
    EXPECT_EQ(observer->snapshots.size(), 3u);
}

TEST_F(PerformanceMonitorTest, ReRegisteringReplacesOptionsAndSamplesOnlyForNewBits) {
    auto observer = observe(Options::perCoreCPU);
    scheduler().runUntilIdle();
    ASSERT_EQ(sampler->calls, 1);

    // More bits: the latest snapshot is not handed over again, one extra sample follows with the
    // new options, and the timer keeps its rhythm.
    monitor->addObserver(observer, Options::perCoreCPU | Options::gpu);
    scheduler().runUntilIdle();
    EXPECT_EQ(sampler->calls, 2);
    EXPECT_EQ(sampler->sampledOptions.back(), Options::perCoreCPU | Options::gpu);
    EXPECT_EQ(observer->snapshots.size(), 2u);
    EXPECT_EQ(sampler->baselineResets, 1);

    // Fewer bits: the options shrink without a sample.
    monitor->addObserver(observer, Options::gpu);
    scheduler().runUntilIdle();
    EXPECT_EQ(sampler->calls, 2);
    EXPECT_EQ(sampler->activeOptionUpdates.back(), Options::gpu);

    // A second observer is handed the latest snapshot at once.
    auto second = observe(Options::gpu);
    EXPECT_EQ(second->snapshots.size(), 1u);
    scheduler().runUntilIdle();
    EXPECT_EQ(sampler->calls, 2);
}

TEST_F(PerformanceMonitorTest, RegistrationsWhileAnImmediateSampleIsPendingGiveOneFollowUp) {
    auto observer = observe();
    scheduler().runUntilIdle();
    ASSERT_EQ(sampler->calls, 1);

    for (int bit = 0; bit < 10; ++bit) {
        monitor->addObserver(observer, Options(std::int64_t{1} << bit));
    }
    scheduler().runUntilIdle();

    // The immediate sample ran under an older revision and was dropped; the follow-up counts.
    EXPECT_EQ(sampler->calls, 3);
    EXPECT_EQ(sampler->sampledOptions.back(), Options(std::int64_t{1} << 9));
    EXPECT_EQ(observer->snapshots.size(), 2u);
}

TEST_F(PerformanceMonitorTest, DeliveryAfterTheLastObserverLeftIsDropped) {
    auto observer = observe();
    // Sampling starts on the monitor's queue with a first sample; its hop to the main thread
    // waits.
    ASSERT_TRUE(scheduler().runPendingTask(monitor->queue()));
    ASSERT_EQ(sampler->calls, 1);
    ASSERT_EQ(scheduler().pendingMainTaskCount(), 1u);

    monitor->removeObserver(observer.get());
    scheduler().runUntilIdle();

    EXPECT_TRUE(observer->snapshots.empty());
    EXPECT_FALSE(monitor->latestSnapshot());
    EXPECT_TRUE(monitor->snapshotHistory().empty());
    EXPECT_TRUE(sampler->activeOptionUpdates.back().isEmpty());
    scheduler().advance(30);
    EXPECT_EQ(sampler->calls, 1);
}

TEST_F(PerformanceMonitorTest, ObserversThatWentAwayAreNeverCalledAndStopSampling) {
    auto kept = observe();
    auto gone = observe();
    scheduler().runUntilIdle();
    gone.reset();

    scheduler().advance(3);
    EXPECT_EQ(kept->snapshots.size(), 2u);

    kept.reset();
    scheduler().advance(3);
    // The third sample is taken, and its delivery finds no live observer and stops sampling.
    EXPECT_EQ(sampler->calls, 3);
    scheduler().advance(30);
    EXPECT_EQ(sampler->calls, 3);
    EXPECT_TRUE(sampler->activeOptionUpdates.back().isEmpty());
}

TEST_F(PerformanceMonitorTest, HistoryKeepsTheLast120InReducedForm) {
    auto observer = observe();
    scheduler().runUntilIdle();
    for (int tick = 0; tick < 120; ++tick) {
        scheduler().advance(3);
    }
    ASSERT_EQ(observer->snapshots.size(), 121u);
    ASSERT_EQ(monitor->snapshotHistory().size(), 120u);
    EXPECT_EQ(monitor->snapshotHistory().front().timestamp, observer->snapshots[1].timestamp);
    EXPECT_TRUE(monitor->snapshotHistory().back().processes.empty());
    EXPECT_EQ(monitor->snapshotHistory().back().memorySwapTotalBytes, 0u);
    EXPECT_FALSE(monitor->snapshotHistory().back().uptimeSeconds);

    auto recent = monitor->recentSnapshots(120);
    ASSERT_EQ(recent.size(), 120u);
    EXPECT_EQ(recent.back(), observer->snapshots.back());
    EXPECT_EQ(recent.back().processes.size(), 1u);
    EXPECT_TRUE(recent[118].processes.empty());
    EXPECT_EQ(recent[118].memoryTotalBytes, 1000u);

    EXPECT_TRUE(monitor->recentSnapshots(0).empty());
    EXPECT_TRUE(monitor->recentSnapshots(-3).empty());
    EXPECT_EQ(monitor->recentSnapshots(500).size(), 120u);
    auto lastTwo = monitor->recentSnapshots(2);
    ASSERT_EQ(lastTwo.size(), 2u);
    EXPECT_TRUE(lastTwo[0].processes.empty());
    EXPECT_EQ(lastTwo[1].processes.size(), 1u);
}

TEST_F(PerformanceMonitorTest, HistoryFormDropsWhatOnlyTheNewestShows) {
    PerformanceSnapshot full;
    full.cpuUsagePercent = 40;
    full.memorySwapUsedBytes = 10;
    full.memoryPressureLevel = PerformanceMemoryPressureLevel::warning;
    full.loadAverage = PerformanceLoadAverageSnapshot{1, 2, 3};
    full.networkInterface = PerformanceNetworkInterfaceSnapshot{"eth0", "10.0.0.2", false};
    full.gpuFrequencyMHz = 900;
    full.volumes = {PerformanceVolumeSnapshot{"/", 10, 5, true}};
    full.temperatureSensors = {PerformanceTemperatureSensorSnapshot{"a", "CPU die", "CPU", 50}};
    full.cpuTemperatureCelsius = 50;
    full.diskDevices = {PerformanceDiskDeviceSnapshot{}};

    auto reduced = PerformanceMonitor::historyForm(full);

    EXPECT_EQ(reduced.cpuUsagePercent, 40);
    EXPECT_EQ(reduced.cpuTemperatureCelsius, 50);
    EXPECT_EQ(reduced.diskDevices.size(), 1u);
    EXPECT_EQ(reduced.memorySwapUsedBytes, 0u);
    EXPECT_EQ(reduced.memoryPressureLevel, PerformanceMemoryPressureLevel::unknown);
    EXPECT_FALSE(reduced.loadAverage);
    EXPECT_FALSE(reduced.networkInterface);
    EXPECT_FALSE(reduced.gpuFrequencyMHz);
    EXPECT_TRUE(reduced.volumes.empty());
    EXPECT_TRUE(reduced.temperatureSensors.empty());
}

TEST_F(PerformanceMonitorTest, RuntimePauseKeepsTheHistoryAndResumesWithAFreshFirstSample) {
    auto observer = observe();
    scheduler().runUntilIdle();
    scheduler().advance(3);
    ASSERT_EQ(observer->snapshots.size(), 2u);

    monitor->setRuntimeActive(false);
    scheduler().runUntilIdle();
    scheduler().advance(30);
    EXPECT_EQ(sampler->calls, 2);
    EXPECT_EQ(monitor->snapshotHistory().size(), 2u);
    EXPECT_TRUE(monitor->latestSnapshot());

    // From another thread the switch hops to the main thread first.
    scheduler().setMainThreadOverride(false);
    monitor->setRuntimeActive(true);
    scheduler().setMainThreadOverride(std::nullopt);
    EXPECT_EQ(sampler->calls, 2);
    scheduler().runUntilIdle();
    ASSERT_EQ(observer->snapshots.size(), 3u);
    EXPECT_FALSE(observer->snapshots[2].receivedBytesPerSecond);
    EXPECT_EQ(monitor->snapshotHistory().size(), 3u);
}

TEST_F(PerformanceMonitorTest, AFailedSampleMakesTheNextRatesSpanTheLongerInterval) {
    sampler->failingCalls = {2};
    auto observer = observe();
    scheduler().runUntilIdle();
    scheduler().advance(3);
    EXPECT_EQ(observer->snapshots.size(), 1u);

    scheduler().advance(3);
    ASSERT_EQ(observer->snapshots.size(), 2u);
    // 1,200 bytes over 6 seconds.
    EXPECT_EQ(observer->snapshots[1].receivedBytesPerSecond, 200.0);
}

TEST_F(PerformanceMonitorTest, QueuedWorkOfAMonitorThatWentAwayDoesNothing) {
    observe();
    monitor.reset();
    scheduler().runUntilIdle();
    scheduler().advance(10);
    EXPECT_EQ(sampler->calls, 0);
}

TEST_F(PerformanceMonitorTest, DemoModeServesGeneratedSnapshotsAndNeverSamples) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});

    auto observer = observe(Options::thermal);
    ASSERT_EQ(observer->snapshots.size(), 1u);
    EXPECT_EQ(monitor->snapshotHistory().size(), 120u);
    EXPECT_EQ(monitor->latestSnapshot(), observer->snapshots[0]);
    monitor->addObserver(observer, Options::gpu);
    EXPECT_EQ(observer->snapshots.size(), 1u);

    monitor->setRuntimeActive(false);
    monitor->removeObserver(observer.get());
    scheduler().advance(30);
    EXPECT_EQ(sampler->calls, 0);
    EXPECT_TRUE(sampler->activeOptionUpdates.empty());
    EXPECT_EQ(monitor->snapshotHistory().size(), 120u);

    EXPECT_EQ(monitor->recentSnapshots(5).size(), 5u);
    EXPECT_TRUE(monitor->recentSnapshots(0).empty());
}

TEST(PerformanceMonitorShared, OneInstanceUntilReplaced) {
    tarvello::testing::TestEnvironment env;
    platform::ScopedServiceOverride<PerformanceMonitor> fresh(nullptr);
    auto& shared = PerformanceMonitor::shared();
    EXPECT_EQ(&shared, &PerformanceMonitor::shared());
    EXPECT_EQ(shared.queue().label(), "co.morvane.Tarvello.performance-monitor");
}

} // namespace

// With a main-thread sampler: the always-read values alone are read on the main thread's timer,
// anything more on the queue, and a switch between them keeps the rates going.
class PerformanceMonitorOnMainThreadTest : public PerformanceMonitorTest {
protected:
    PerformanceMonitorOnMainThreadTest() {
        mainSampler->steps = sampler->steps;
        monitor = PerformanceMonitor::make(sampler, mainSampler);
    }
    std::shared_ptr<FakeSampler> mainSampler = std::make_shared<FakeSampler>();
};

TEST_F(PerformanceMonitorOnMainThreadTest, AlwaysReadValuesAreSampledOnTheMainThreadsTimer) {
    auto observer = observe();
    EXPECT_TRUE(monitor->isSamplingOnMainThread());
    scheduler().runUntilIdle();
    ASSERT_EQ(observer->snapshots.size(), 1u);
    EXPECT_FALSE(observer->snapshots[0].cpuUsagePercent);
    EXPECT_TRUE(scheduler().pendingTasks(monitor->queue()).empty());
    expectTheSecondSnapshotFromTheTimerOn(platform::DispatchQueue::main(), *observer);
    ASSERT_EQ(observer->snapshots.size(), 2u);
    EXPECT_EQ(mainSampler->calls, 2);
    EXPECT_EQ(sampler->calls, 0);
    EXPECT_EQ(mainSampler->sampledOptions.back(), Options());

    // A pause stops the timer; the resumed series starts afresh, without rates.
    monitor->setRuntimeActive(false);
    scheduler().advance(30);
    EXPECT_EQ(mainSampler->calls, 2);
    monitor->setRuntimeActive(true);
    scheduler().runUntilIdle();
    ASSERT_EQ(observer->snapshots.size(), 3u);
    EXPECT_FALSE(observer->snapshots[2].receivedBytesPerSecond);

    monitor->removeObserver(observer.get());
    scheduler().advance(30);
    EXPECT_EQ(mainSampler->calls, 3);
    EXPECT_FALSE(monitor->isSamplingOnMainThread());
    EXPECT_FALSE(monitor->latestSnapshot());
    EXPECT_EQ(sampler->calls, 0);
}

TEST_F(PerformanceMonitorOnMainThreadTest, SwitchingSidesHandsTheLastCountersOver) {
    auto observer = observe();
    scheduler().advance(4);
    ASSERT_EQ(mainSampler->calls, 2);

    // More than the always-read values: the queue samples at once, from the main thread's last
    // counters one second before.
    monitor->addObserver(observer, Options::perCoreCPU);
    EXPECT_FALSE(monitor->isSamplingOnMainThread());
    scheduler().runUntilIdle();
    EXPECT_EQ(sampler->calls, 1);
    ASSERT_EQ(observer->snapshots.size(), 3u);
    EXPECT_EQ(observer->snapshots[2].receivedBytesPerSecond, 600.0);
    EXPECT_EQ(observer->snapshots[2].cpuUsagePercent, 30.0);
    scheduler().advance(3);
    EXPECT_EQ(sampler->calls, 2);
    EXPECT_EQ(mainSampler->calls, 2);

    // And back: the main thread's next tick goes on from the queue's last counters.
    monitor->addObserver(observer, {});
    scheduler().runUntilIdle();
    EXPECT_TRUE(monitor->isSamplingOnMainThread());
    EXPECT_TRUE(scheduler().pendingTasks(monitor->queue()).empty());
    scheduler().advance(3);
    EXPECT_EQ(sampler->calls, 2);
    EXPECT_EQ(mainSampler->calls, 3);
    ASSERT_EQ(observer->snapshots.size(), 5u);
    EXPECT_EQ(observer->snapshots[4].receivedBytesPerSecond, 200.0);
}
