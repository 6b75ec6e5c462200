#pragma once

#include "performance/sampling/PerformanceCounters.h"
#include "performance/sampling/PerformanceSampling.h"
#include "performance/sampling/PerformanceSnapshot.h"
#include "performance/sampling/configuration/PerformanceSamplingOptions.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RepeatingTimer.h"
#include "platform/core/ServiceSlot.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tarvello {

class PerformanceMonitor;

// Told of every new snapshot, on the main thread.
class PerformanceMonitorObserving {
public:
    virtual ~PerformanceMonitorObserving() = default;
    virtual void performanceMonitorDidUpdate(PerformanceMonitor& monitor,
                                             const PerformanceSnapshot& snapshot) = 0;
};

// A one-slot hand-off: a newer value replaces one that was not yet taken.
template <class Value>
struct PerformanceLatestValueMailbox {
    struct Delivery {
        std::uint64_t revision = 0;
        Value value;
    };
    std::optional<Delivery> latestDelivery;
    // A hop to the main thread is queued and has not yet taken the delivery.
    bool hasScheduledDelivery = false;
};

// The one sampling scheduler of the process: samples the union of its observers' options every
// 3 seconds on its own serial queue while someone observes and the runtime is active, and hands
// each new snapshot to the observers on the main thread. In demo mode it never samples and
// serves generated snapshots instead.
//
// Given a second sampler, it samples on the main thread's own timer while nobody asks for more
// than the always-read values (the bar's default readings): a few small kernel files, read
// without waking the queue's thread and then the main thread for each tick. Switching between
// the two hands the last counters over, so rates continue.
class PerformanceMonitor final : public std::enable_shared_from_this<PerformanceMonitor> {
public:
    static constexpr double samplingInterval = 3;
    static constexpr double timerLeeway = 0.5;
    static constexpr std::size_t historyLength = 120;

    struct WeakObserver {
        std::weak_ptr<PerformanceMonitorObserving> observer;
        PerformanceSamplingOptions options;
    };

    // `mainThreadSampler` (optional) reads the always-read values on the main thread.
    static std::shared_ptr<PerformanceMonitor>
    make(std::shared_ptr<PerformanceSampling> sampler,
         std::shared_ptr<PerformanceSampling> mainThreadSampler = nullptr);
    // Created on first use over this machine's counters.
    static PerformanceMonitor& shared();
    // Puts `monitor` in place of the shared one (null: a new one on next use); returns the old.
    static platform::ServiceSlot<PerformanceMonitor>& serviceSlot();

    explicit PerformanceMonitor(std::shared_ptr<PerformanceSampling> sampler,
                                std::shared_ptr<PerformanceSampling> mainThreadSampler = nullptr);
    ~PerformanceMonitor();
    PerformanceMonitor(const PerformanceMonitor&) = delete;
    PerformanceMonitor& operator=(const PerformanceMonitor&) = delete;

    // Main thread. Registers the observer, or replaces its options.
    void addObserver(const std::shared_ptr<PerformanceMonitorObserving>& observer,
                     PerformanceSamplingOptions options);
    void removeObserver(const PerformanceMonitorObserving* observer);
    // Any thread.
    void setRuntimeActive(bool active);
    // Main thread. Up to `limit` snapshots, oldest first, the newest in full.
    std::vector<PerformanceSnapshot> recentSnapshots(std::int64_t limit) const;

    // Main thread.
    const std::optional<PerformanceSnapshot>& latestSnapshot() const { return latestSnapshot_; }
    const std::deque<PerformanceSnapshot>& snapshotHistory() const { return snapshotHistory_; }
    const platform::DispatchQueue& queue() const { return queue_; }
    // Main thread. Whether the main thread's timer samples right now.
    bool isSamplingOnMainThread() const { return mainTimer_ != nullptr; }

    // What the history keeps of a snapshot: no lists that grow with the machine, none of the
    // figures that only the newest snapshot shows.
    static PerformanceSnapshot historyForm(const PerformanceSnapshot& snapshot);

private:
    struct SamplingState {
        std::uint64_t revision = 0;
        bool desired = false;
        PerformanceSamplingOptions options;
        // The main thread's timer samples instead of the queue.
        bool onMainThread = false;
        // Sampling was desired before: the side that starts takes over a running sample series.
        bool continuesSampling = false;
    };
    struct Interest {
        PerformanceSamplingOptions options;
        bool hasLiveObservers = false;
    };

    // Main thread.
    bool hasLiveRegistration(const PerformanceMonitorObserving* observer) const;
    void pruneObservers();
    Interest liveInterest() const;
    void refreshSamplingInterest();
    void requestImmediateSample();
    void deliver();
    void appendToHistory(const PerformanceSnapshot& snapshot);
    void clearSnapshotsIfUnobserved();
    void setRuntimeActiveOnMain(bool active);
    void publish(PerformanceSnapshot newest);
    void applyStateOnMain(const SamplingState& state);
    void startMainTimer();
    void takeSampleOnMain();
    // Applies the state to the main thread's timer, then queues it for the queue.
    void dispatchState(const SamplingState& state);

    // Caller holds the lock.
    SamplingState updateDesiredState(bool desired);

    // Any thread.
    void runOnQueue(std::function<void(PerformanceMonitor&)> block);

    // Queue.
    void applyState(const SamplingState& state);
    void startTimer();
    void stopTimer();
    void takeSample();
    void runImmediateSample();
    void enqueueDelivery(std::uint64_t revision, PerformanceSnapshot snapshot);
    void assertOnQueue() const;

    // Queue side.
    std::shared_ptr<PerformanceSampling> sampler_;
    platform::DispatchQueue queue_;
    std::shared_ptr<platform::RepeatingTimer> timer_;
    std::optional<PerformanceCounters> previousCounters_;
    bool isSamplingActive_ = false;
    bool isDemoRun_ = false;
    std::uint64_t appliedSamplingStateRevision_ = 0;
    PerformanceSamplingOptions activeSamplingOptions_;

    // Main side.
    std::shared_ptr<PerformanceSampling> mainThreadSampler_;
    std::shared_ptr<platform::RepeatingTimer> mainTimer_;
    std::optional<PerformanceCounters> mainPreviousCounters_;
    std::optional<PerformanceSnapshot> latestSnapshot_;
    std::deque<PerformanceSnapshot> snapshotHistory_;
    std::map<const PerformanceMonitorObserving*, WeakObserver> observers_;

    // Guarded by samplingInterestLock_.
    mutable std::mutex samplingInterestLock_;
    PerformanceSamplingOptions cachedSamplingOptions_;
    bool cachedHasLiveObservers_ = false;
    bool isRuntimeActive_ = true;
    bool isSamplingDesired_ = false;
    std::uint64_t samplingStateRevision_ = 0;
    PerformanceLatestValueMailbox<PerformanceSnapshot> snapshotDeliveryMailbox_;
    bool isSamplingInterestRefreshPending_ = false;
    bool samplingInterestRefreshNeedsFollowUp_ = false;
    // The last counters of the side that stopped, for the side that takes over.
    std::optional<PerformanceCounters> handedOverCounters_;
};

} // namespace tarvello
