#pragma once

#include "performance/sampling/PerformanceBluetoothBatteries.h"
#include "platform/core/Date.h"
#include "platform/core/DispatchQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// How one run of the profiler tool ended.
struct PerformanceBluetoothProfilerTermination {
    enum class Kind { exited, launchFailed, timedOut, outputLimitExceeded, didNotExitAfterKill };

    Kind kind = Kind::launchFailed;
    // The termination status, for `exited`.
    std::int32_t status = 0;

    static PerformanceBluetoothProfilerTermination exited(std::int32_t status) {
        return {Kind::exited, status};
    }
    bool operator==(const PerformanceBluetoothProfilerTermination&) const = default;
};

struct PerformanceBluetoothProfilerRunResult {
    PerformanceBluetoothProfilerTermination termination;
    std::string standardOutput;
    bool didSendSIGTERM = false;
    bool didSendSIGKILL = false;

    bool operator==(const PerformanceBluetoothProfilerRunResult&) const = default;
};

// Keeps the readings of the last successful run of a slow source (the profiler tool, or the
// Bluetooth service) and starts a new run at most once a minute on a queue of its own, so a
// sample never waits for it.
class PerformanceBluetoothBatteryReader final
    : public std::enable_shared_from_this<PerformanceBluetoothBatteryReader> {
public:
    // None when the run failed: the readings of the last good run stay.
    using Source = std::function<std::optional<std::vector<PerformanceBluetoothBatteryReading>>()>;
    using RunProfiler = std::function<PerformanceBluetoothProfilerRunResult()>;

    static constexpr double refreshInterval = 60;
    static constexpr const char* queueLabel = "co.morvane.Tarvello.bluetooth-battery";

    explicit PerformanceBluetoothBatteryReader(Source source);
    // Readings from the tool's JSON report after it exited with status 0.
    static Source profilerSource(RunProfiler runProfiler);

    // The cached readings, in their order; queues a run when one is due.
    std::vector<PerformanceCounters::BluetoothDevice> readings();

private:
    void refreshIfDue();

    std::mutex mutex_;
    platform::DispatchQueue queue_;
    Source source_;
    std::vector<PerformanceBluetoothBatteryReading> cachedReadings_;
    std::optional<platform::Date> lastAttemptDate_; // none: the distant past
    bool isRefreshing_ = false;
};

} // namespace tarvello
