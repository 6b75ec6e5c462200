#pragma once

#include "performance/sampling/PerformanceHardwareReaders.h"
#include "performance/sampling/PerformanceSampling.h"
#include "performance/sampling/PerformanceSystemSources.h"

#include <memory>
#include <optional>
#include <vector>

namespace tarvello {

// Turns one request of the monitor into one reading: which readers run for which options, in
// which order, and which readers and caches live between samples. Not safe for concurrent use:
// only the monitor's serial queue calls it.
class SystemPerformanceSampler final : public PerformanceSampling {
public:
    // The battery is read again this long after the last attempt.
    static constexpr double batteryRefreshInterval = 60;

    explicit SystemPerformanceSampler(std::shared_ptr<PerformanceSystemSources> sources);
    ~SystemPerformanceSampler() override;
    SystemPerformanceSampler(const SystemPerformanceSampler&) = delete;
    SystemPerformanceSampler& operator=(const SystemPerformanceSampler&) = delete;

    // A sampler over the installed machine sources (installMachinePerformanceSources).
    static std::shared_ptr<SystemPerformanceSampler> makeForThisMachine();

    std::optional<PerformanceCounters> sample(platform::Date date,
                                              PerformanceSamplingOptions options) override;
    void updateActiveOptions(PerformanceSamplingOptions options) override;
    void resetIOReportBaseline() override;

private:
    std::vector<PerformanceCPUCoreKind> coreKinds(std::size_t coreCount);
    std::optional<PerformanceCounters::Battery> battery(platform::Date date);

    std::shared_ptr<PerformanceSystemSources> sources_;
    std::vector<PerformanceCPUCoreKind> cachedCPUCoreKinds_;
    std::unique_ptr<PerformanceTemperatureSensorReading> temperatureSensorReader_;
    std::unique_ptr<PerformanceFanReading> fanReader_;
    std::unique_ptr<PerformanceIOReportReading> ioReportReader_;
    std::unique_ptr<PerformanceBluetoothDeviceReading> bluetoothBatteryReader_;
    std::unique_ptr<PerformanceProcessSampling> processSampling_;
    std::optional<bool> hasInternalBattery_;
    std::optional<PerformanceCounters::Battery> cachedBattery_;
    std::optional<platform::Date> lastBatteryRefreshDate_;
};

} // namespace tarvello
