#include "performance/sampling/PerformanceBluetoothBatteryReader.h"

#include "platform/core/Clock.h"

namespace tarvello {

PerformanceBluetoothBatteryReader::PerformanceBluetoothBatteryReader(Source source)
    : queue_(queueLabel, platform::DispatchQueue::Kind::serial,
             platform::QualityOfService::utility),
      source_(std::move(source)) {}

PerformanceBluetoothBatteryReader::Source
PerformanceBluetoothBatteryReader::profilerSource(RunProfiler runProfiler) {
    return [runProfiler = std::move(
                runProfiler)]() -> std::optional<std::vector<PerformanceBluetoothBatteryReading>> {
        auto result = runProfiler();
        if (result.termination != PerformanceBluetoothProfilerTermination::exited(0)) {
            return std::nullopt;
        }
        return PerformanceBluetoothBatteries::readingsFromReportOutput(result.standardOutput);
    };
}

std::vector<PerformanceCounters::BluetoothDevice> PerformanceBluetoothBatteryReader::readings() {
    refreshIfDue();
    std::lock_guard lock(mutex_);
    std::vector<PerformanceCounters::BluetoothDevice> devices;
    for (const auto& reading : cachedReadings_) {
        devices.push_back({reading.name, reading.batteryPercent});
    }
    return devices;
}

void PerformanceBluetoothBatteryReader::refreshIfDue() {
    auto now = platform::Clock::current().now();
    {
        std::lock_guard lock(mutex_);
        // A clock set back counts as due.
        auto elapsed = lastAttemptDate_ ? now.secondsSince(*lastAttemptDate_) : refreshInterval;
        if (isRefreshing_ || (elapsed < refreshInterval && elapsed >= 0)) {
            return;
        }
        isRefreshing_ = true;
        lastAttemptDate_ = now;
    }
    queue_.async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        auto readings = self->source_ ? self->source_() : std::nullopt;
        std::lock_guard lock(self->mutex_);
        if (readings) {
            self->cachedReadings_ = std::move(*readings);
        }
        self->lastAttemptDate_ = platform::Clock::current().now();
        self->isRefreshing_ = false;
    });
}

} // namespace tarvello
