#include "performance/sampling/PerformanceMonitor.h"

#include "performance/sampling/PerformanceDemoFixtures.h"
#include "performance/sampling/PerformanceSnapshotDerivation.h"
#include "performance/sampling/SystemPerformanceSampler.h"
#include "platform/core/Clock.h"
#include "platform/core/MainThreadCheck.h"
#include "runtime/LaunchSwitches.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace tarvello {

namespace {

// The monitor whose block runs on this thread right now: only its own blocks run on its queue.
thread_local const PerformanceMonitor* monitorOnQueue = nullptr;

class QueueMark final {
public:
    explicit QueueMark(const PerformanceMonitor* monitor)
        : previous_(std::exchange(monitorOnQueue, monitor)) {}
    ~QueueMark() { monitorOnQueue = previous_; }
    QueueMark(const QueueMark&) = delete;
    QueueMark& operator=(const QueueMark&) = delete;

private:
    const PerformanceMonitor* previous_;
};

} // namespace

std::shared_ptr<PerformanceMonitor>
PerformanceMonitor::make(std::shared_ptr<PerformanceSampling> sampler,
                         std::shared_ptr<PerformanceSampling> mainThreadSampler) {
    return std::make_shared<PerformanceMonitor>(std::move(sampler), std::move(mainThreadSampler));
}

PerformanceMonitor& PerformanceMonitor::shared() {
    return serviceSlot().get();
}

platform::ServiceSlot<PerformanceMonitor>& PerformanceMonitor::serviceSlot() {
    static platform::ServiceSlot<PerformanceMonitor> slot([] {
        return PerformanceMonitor::make(SystemPerformanceSampler::makeForThisMachine(),
                                        SystemPerformanceSampler::makeForThisMachine());
    });
    return slot;
}

PerformanceMonitor::PerformanceMonitor(std::shared_ptr<PerformanceSampling> sampler,
                                       std::shared_ptr<PerformanceSampling> mainThreadSampler)
    : sampler_(std::move(sampler)),
      queue_("co.morvane.Tarvello.performance-monitor", platform::DispatchQueue::Kind::serial,
             platform::QualityOfService::utility),
      mainThreadSampler_(std::move(mainThreadSampler)) {}

PerformanceMonitor::~PerformanceMonitor() {
    if (timer_) {
        timer_->cancel();
    }
    if (mainTimer_) {
        mainTimer_->cancel();
    }
}

// MARK: Observers (main thread)

bool PerformanceMonitor::hasLiveRegistration(const PerformanceMonitorObserving* observer) const {
    auto found = observers_.find(observer);
    return found != observers_.end() && found->second.observer.lock().get() == observer;
}

void PerformanceMonitor::pruneObservers() {
    std::erase_if(observers_, [](const auto& entry) { return entry.second.observer.expired(); });
}

PerformanceMonitor::Interest PerformanceMonitor::liveInterest() const {
    Interest interest;
    for (const auto& [identity, entry] : observers_) {
        if (!entry.observer.expired()) {
            interest.options |= entry.options;
            interest.hasLiveObservers = true;
        }
    }
    return interest;
}

void PerformanceMonitor::addObserver(const std::shared_ptr<PerformanceMonitorObserving>& observer,
                                     PerformanceSamplingOptions options) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!observer) {
        return;
    }
    bool wasRegistered = hasLiveRegistration(observer.get());
    if (isDemoModeEnabled()) {
        auto demo = makeDemoPerformanceSnapshots(historyLength);
        snapshotHistory_.assign(std::make_move_iterator(demo.begin()),
                                std::make_move_iterator(demo.end()));
        latestSnapshot_ = snapshotHistory_.back();
        observers_[observer.get()] = WeakObserver{observer, options};
        if (!wasRegistered) {
            observer->performanceMonitorDidUpdate(*this, *latestSnapshot_);
        }
        return;
    }
    bool wasDesired = false;
    PerformanceSamplingOptions oldUnion;
    {
        std::lock_guard lock(samplingInterestLock_);
        wasDesired = isSamplingDesired_;
        oldUnion = cachedSamplingOptions_;
    }
    observers_[observer.get()] = WeakObserver{observer, options};
    pruneObservers();
    refreshSamplingInterest();
    PerformanceSamplingOptions newUnion;
    {
        std::lock_guard lock(samplingInterestLock_);
        newUnion = cachedSamplingOptions_;
    }
    if (!wasRegistered && latestSnapshot_) {
        auto snapshot = *latestSnapshot_;
        observer->performanceMonitorDidUpdate(*this, snapshot);
    }
    if (wasDesired && !(newUnion - oldUnion).isEmpty()) {
        requestImmediateSample();
    }
}

void PerformanceMonitor::removeObserver(const PerformanceMonitorObserving* observer) {
    TARVELLO_CHECK_MAIN_THREAD();
    observers_.erase(observer);
    pruneObservers();
    refreshSamplingInterest();
    clearSnapshotsIfUnobserved();
}

void PerformanceMonitor::refreshSamplingInterest() {
    auto interest = liveInterest();
    std::optional<SamplingState> state;
    {
        std::lock_guard lock(samplingInterestLock_);
        auto previousUnion = cachedSamplingOptions_;
        cachedSamplingOptions_ = interest.options;
        cachedHasLiveObservers_ = interest.hasLiveObservers;
        bool desired = isRuntimeActive_ && interest.hasLiveObservers;
        if (interest.options == previousUnion && desired == isSamplingDesired_) {
            return;
        }
        state = updateDesiredState(desired);
    }
    dispatchState(*state);
}

void PerformanceMonitor::setRuntimeActive(bool active) {
    if (!platform::MainQueue::isMainThread()) {
        std::weak_ptr<PerformanceMonitor> weak = weak_from_this();
        platform::MainQueue::async([weak, active] {
            if (auto monitor = weak.lock()) {
                monitor->setRuntimeActiveOnMain(active);
            }
        });
        return;
    }
    setRuntimeActiveOnMain(active);
}

void PerformanceMonitor::setRuntimeActiveOnMain(bool active) {
    if (isDemoModeEnabled()) {
        return;
    }
    pruneObservers();
    auto interest = liveInterest();
    SamplingState state;
    {
        std::lock_guard lock(samplingInterestLock_);
        if (!active) {
            snapshotDeliveryMailbox_.latestDelivery.reset();
        }
        if (isRuntimeActive_ == active) {
            return;
        }
        isRuntimeActive_ = active;
        cachedSamplingOptions_ = interest.options;
        cachedHasLiveObservers_ = interest.hasLiveObservers;
        state = updateDesiredState(active && interest.hasLiveObservers);
    }
    dispatchState(state);
    clearSnapshotsIfUnobserved();
}

PerformanceMonitor::SamplingState PerformanceMonitor::updateDesiredState(bool desired) {
    ++samplingStateRevision_;
    bool wasDesired = std::exchange(isSamplingDesired_, desired);
    snapshotDeliveryMailbox_.latestDelivery.reset();
    if (!desired) {
        handedOverCounters_.reset();
    }
    bool onMainThread = desired && mainThreadSampler_ && cachedSamplingOptions_.isEmpty();
    return {samplingStateRevision_, desired, cachedSamplingOptions_, onMainThread,
            desired && wasDesired};
}

void PerformanceMonitor::requestImmediateSample() {
    {
        std::lock_guard lock(samplingInterestLock_);
        if (isSamplingInterestRefreshPending_) {
            samplingInterestRefreshNeedsFollowUp_ = true;
            return;
        }
        isSamplingInterestRefreshPending_ = true;
        samplingInterestRefreshNeedsFollowUp_ = false;
    }
    runOnQueue([](PerformanceMonitor& monitor) { monitor.runImmediateSample(); });
}

// MARK: Delivery (main thread)

void PerformanceMonitor::deliver() {
    TARVELLO_CHECK_MAIN_THREAD();
    std::optional<PerformanceLatestValueMailbox<PerformanceSnapshot>::Delivery> delivery;
    bool desired = false;
    std::uint64_t revision = 0;
    {
        std::lock_guard lock(samplingInterestLock_);
        delivery = std::exchange(snapshotDeliveryMailbox_.latestDelivery, std::nullopt);
        snapshotDeliveryMailbox_.hasScheduledDelivery = false;
        if (!delivery) {
            return;
        }
        desired = isSamplingDesired_;
        revision = samplingStateRevision_;
    }
    if (!desired || delivery->revision != revision) {
        return;
    }
    publish(std::move(delivery->value));
}

void PerformanceMonitor::publish(PerformanceSnapshot newest) {
    latestSnapshot_ = std::move(newest);
    appendToHistory(*latestSnapshot_);
    pruneObservers();
    refreshSamplingInterest();
    // Observers may register or leave while being told, so they are collected first.
    std::vector<std::shared_ptr<PerformanceMonitorObserving>> live;
    for (const auto& [identity, entry] : observers_) {
        if (auto observer = entry.observer.lock()) {
            live.push_back(std::move(observer));
        }
    }
    auto snapshot = *latestSnapshot_;
    for (const auto& observer : live) {
        observer->performanceMonitorDidUpdate(*this, snapshot);
    }
    clearSnapshotsIfUnobserved();
}

void PerformanceMonitor::appendToHistory(const PerformanceSnapshot& snapshot) {
    // A full history drops only its oldest entry: the rest stay where they are.
    while (snapshotHistory_.size() >= historyLength) {
        snapshotHistory_.pop_front();
    }
    snapshotHistory_.push_back(historyForm(snapshot));
}

void PerformanceMonitor::clearSnapshotsIfUnobserved() {
    if (!observers_.empty() || isDemoModeEnabled()) {
        return;
    }
    {
        std::lock_guard lock(samplingInterestLock_);
        snapshotDeliveryMailbox_.latestDelivery.reset();
    }
    latestSnapshot_.reset();
    snapshotHistory_.clear();
}

std::vector<PerformanceSnapshot> PerformanceMonitor::recentSnapshots(std::int64_t limit) const {
    if (isDemoModeEnabled()) {
        auto demo = makeDemoPerformanceSnapshots(limit);
        auto keep = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
        if (demo.size() > keep) {
            demo.erase(demo.begin(), demo.end() - static_cast<std::ptrdiff_t>(keep));
        }
        return demo;
    }
    if (limit < 1) {
        return {};
    }
    auto count = std::min(snapshotHistory_.size(), static_cast<std::size_t>(limit));
    std::vector<PerformanceSnapshot> recent(
        snapshotHistory_.end() - static_cast<std::ptrdiff_t>(count), snapshotHistory_.end());
    if (!latestSnapshot_) {
        return recent;
    }
    for (auto entry = recent.rbegin(); entry != recent.rend(); ++entry) {
        if (entry->timestamp == latestSnapshot_->timestamp) {
            *entry = *latestSnapshot_;
            return recent;
        }
    }
    if (recent.size() == static_cast<std::size_t>(limit)) {
        recent.erase(recent.begin());
    }
    recent.push_back(*latestSnapshot_);
    return recent;
}

PerformanceSnapshot PerformanceMonitor::historyForm(const PerformanceSnapshot& snapshot) {
    PerformanceSnapshot reduced = snapshot;
    reduced.memorySwapUsedBytes = 0;
    reduced.memorySwapTotalBytes = 0;
    reduced.memoryPressureLevel = PerformanceMemoryPressureLevel::unknown;
    reduced.loadAverage.reset();
    reduced.uptimeSeconds.reset();
    reduced.networkInterface.reset();
    reduced.cpuPowerWatts.reset();
    reduced.gpuPowerWatts.reset();
    reduced.cpuPerformanceCoreFrequencyMHz.reset();
    reduced.cpuEfficiencyCoreFrequencyMHz.reset();
    reduced.gpuFrequencyMHz.reset();
    reduced.volumes.clear();
    reduced.fans.clear();
    reduced.bluetoothDevices.clear();
    reduced.temperatureSensors.clear();
    reduced.processes.clear();
    return reduced;
}

// MARK: Queue

void PerformanceMonitor::runOnQueue(std::function<void(PerformanceMonitor&)> block) {
    std::weak_ptr<PerformanceMonitor> weak = weak_from_this();
    queue_.async([weak, block = std::move(block)] {
        if (auto monitor = weak.lock()) {
            QueueMark mark(monitor.get());
            block(*monitor);
        }
    });
}

void PerformanceMonitor::dispatchState(const SamplingState& state) {
    applyStateOnMain(state);
    runOnQueue([state](PerformanceMonitor& monitor) { monitor.applyState(state); });
}

// MARK: Sampling on the main thread

void PerformanceMonitor::applyStateOnMain(const SamplingState& state) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!state.onMainThread) {
        if (mainTimer_) {
            mainTimer_->cancel();
            mainTimer_.reset();
            // The queue goes on from these counters, so its first rates span the switch.
            if (state.desired && mainPreviousCounters_) {
                std::lock_guard lock(samplingInterestLock_);
                handedOverCounters_ = std::move(mainPreviousCounters_);
            }
        }
        mainPreviousCounters_.reset();
        return;
    }
    if (mainTimer_) {
        return;
    }
    startMainTimer();
    // Taking over from the queue: its last counters are the base of the next tick. A new series
    // samples at once, in a turn of its own, after the registration that started it.
    if (!state.continuesSampling) {
        std::weak_ptr<PerformanceMonitor> weak = weak_from_this();
        platform::MainQueue::async([weak] {
            if (auto monitor = weak.lock()) {
                monitor->takeSampleOnMain();
            }
        });
    }
}

void PerformanceMonitor::startMainTimer() {
    std::weak_ptr<PerformanceMonitor> weak = weak_from_this();
    mainTimer_ = platform::RepeatingTimer::schedule(
        platform::DispatchQueue::main(), samplingInterval, samplingInterval, timerLeeway, [weak] {
            if (auto monitor = weak.lock()) {
                monitor->takeSampleOnMain();
            }
        });
}

void PerformanceMonitor::takeSampleOnMain() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!mainTimer_) {
        return;
    }
    if (!mainPreviousCounters_) {
        std::lock_guard lock(samplingInterestLock_);
        mainPreviousCounters_ = std::exchange(handedOverCounters_, std::nullopt);
    }
    auto counters = mainThreadSampler_->sample(platform::Clock::current().now(), {});
    if (!counters) {
        return;
    }
    auto snapshot = PerformanceSnapshotDerivation::derive(mainPreviousCounters_, *counters);
    mainPreviousCounters_ = std::move(counters);
    publish(std::move(snapshot));
}

void PerformanceMonitor::assertOnQueue() const {
    assert(monitorOnQueue == this);
}

void PerformanceMonitor::applyState(const SamplingState& state) {
    assertOnQueue();
    if (state.revision < appliedSamplingStateRevision_) {
        return;
    }
    appliedSamplingStateRevision_ = state.revision;
    if (state.onMainThread && isSamplingActive_) {
        std::lock_guard lock(samplingInterestLock_);
        // A newer state is queued behind this one and decides.
        if (state.revision != samplingStateRevision_) {
            return;
        }
        handedOverCounters_ = std::move(previousCounters_);
    }
    if (!state.desired || state.onMainThread) {
        isSamplingActive_ = false;
        stopTimer();
        sampler_->updateActiveOptions({});
        activeSamplingOptions_ = {};
        previousCounters_.reset();
        sampler_->resetIOReportBaseline();
        return;
    }
    if (!isSamplingActive_) {
        previousCounters_.reset();
        sampler_->resetIOReportBaseline();
        sampler_->updateActiveOptions(state.options);
        activeSamplingOptions_ = state.options;
        isSamplingActive_ = true;
        // A launch switch: asked once a sampling run, not on every tick.
        isDemoRun_ = isDemoModeEnabled();
        startTimer();
        if (state.continuesSampling) {
            // Taking over from the main thread: the sample the new options asked for follows.
            std::lock_guard lock(samplingInterestLock_);
            previousCounters_ = std::exchange(handedOverCounters_, std::nullopt);
            return;
        }
        takeSample();
        return;
    }
    if (state.options != activeSamplingOptions_) {
        sampler_->updateActiveOptions(state.options);
        activeSamplingOptions_ = state.options;
    }
}

void PerformanceMonitor::startTimer() {
    assertOnQueue();
    if (timer_) {
        return;
    }
    std::weak_ptr<PerformanceMonitor> weak = weak_from_this();
    // The queue's worker waits out the interval itself: a tick wakes one thread, not a timer
    // thread that wakes a worker.
    timer_ = platform::RepeatingTimer::schedule(
        queue_, samplingInterval, samplingInterval, timerLeeway,
        [weak] {
            if (auto monitor = weak.lock()) {
                QueueMark mark(monitor.get());
                monitor->takeSample();
            }
        },
        platform::RepeatingTimer::Waiting::onQueueWorker);
}

void PerformanceMonitor::stopTimer() {
    assertOnQueue();
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
}

void PerformanceMonitor::takeSample() {
    assertOnQueue();
    if (!isSamplingActive_ || isDemoRun_) {
        return;
    }
    auto date = platform::Clock::current().now();
    auto options = activeSamplingOptions_;
    auto revision = appliedSamplingStateRevision_;
    auto counters = sampler_->sample(date, options);
    if (!counters) {
        return;
    }
    auto snapshot = PerformanceSnapshotDerivation::derive(previousCounters_, *counters);
    previousCounters_ = std::move(counters);
    enqueueDelivery(revision, std::move(snapshot));
}

void PerformanceMonitor::runImmediateSample() {
    takeSample();
    {
        std::lock_guard lock(samplingInterestLock_);
        if (!samplingInterestRefreshNeedsFollowUp_) {
            isSamplingInterestRefreshPending_ = false;
            return;
        }
        samplingInterestRefreshNeedsFollowUp_ = false;
    }
    runOnQueue([](PerformanceMonitor& monitor) { monitor.runImmediateSample(); });
}

void PerformanceMonitor::enqueueDelivery(std::uint64_t revision, PerformanceSnapshot snapshot) {
    assertOnQueue();
    {
        std::lock_guard lock(samplingInterestLock_);
        if (!isSamplingDesired_ || revision != samplingStateRevision_) {
            return;
        }
        snapshotDeliveryMailbox_.latestDelivery =
            PerformanceLatestValueMailbox<PerformanceSnapshot>::Delivery{revision,
                                                                         std::move(snapshot)};
        if (snapshotDeliveryMailbox_.hasScheduledDelivery) {
            return;
        }
        snapshotDeliveryMailbox_.hasScheduledDelivery = true;
    }
    std::weak_ptr<PerformanceMonitor> weak = weak_from_this();
    platform::MainQueue::async([weak] {
        if (auto monitor = weak.lock()) {
            monitor->deliver();
        }
    });
}

} // namespace tarvello
