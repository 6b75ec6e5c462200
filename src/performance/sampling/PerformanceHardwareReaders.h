#pragma once

#include "performance/sampling/PerformanceCounters.h"
#include "platform/core/Date.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarvello {

// The readers that keep state between samples. The sampler creates each when an option first
// needs it and lets it go when the option goes away.

class PerformanceFanReading {
public:
    virtual ~PerformanceFanReading() = default;
    // The fans whose speed could be read, in fan order.
    virtual std::vector<PerformanceCounters::Fan> readFans() = 0;
};

class PerformanceTemperatureSensorReading {
public:
    virtual ~PerformanceTemperatureSensorReading() = default;
    virtual std::vector<PerformanceCounters::TemperatureSensor> readSensors() = 0;
};

struct PerformancePowerAndFrequency {
    PerformanceCounters::Power power;
    PerformanceCounters::Frequency frequency;
};

class PerformanceIOReportReading {
public:
    virtual ~PerformanceIOReportReading() = default;
    // Absent when nothing can be read, and for the reading that only sets a new baseline.
    virtual std::optional<PerformancePowerAndFrequency> readPowerAndFrequency() = 0;
    // Forgets the previous reading, so the next one starts a fresh interval.
    virtual void resetBaseline() = 0;
};

class PerformanceBluetoothDeviceReading {
public:
    virtual ~PerformanceBluetoothDeviceReading() = default;
    // What is known now; never waits for a slow source.
    virtual std::vector<PerformanceCounters::BluetoothDevice> readBluetoothDevices() = 0;
};

// The per-process readings and the caches they keep between samples.
class PerformanceProcessSampling {
public:
    struct Counts {
        std::optional<std::int64_t> processCount;
        std::optional<std::int64_t> threadCount;
    };

    virtual ~PerformanceProcessSampling() = default;
    virtual std::vector<std::int32_t> listProcessIdentifiers() = 0;
    virtual Counts countProcessesAndThreads(const std::vector<std::int32_t>& identifiers) = 0;
    virtual std::vector<PerformanceCounters::Process>
    sampleProcesses(platform::Date date, const std::vector<std::int32_t>& identifiers,
                    bool includeNetwork, bool includeGPU) = 0;
    // Ends the per-process network reading (its helper process); it starts again on demand.
    virtual void stopNetworkReader() = 0;
    // Forgets the per-process targets and application metadata.
    virtual void clearCaches() = 0;
};

// Readers for hardware this system cannot read yet: every reading is empty.
std::unique_ptr<PerformanceFanReading> makeUnavailableFanReader();
std::unique_ptr<PerformanceTemperatureSensorReading> makeUnavailableTemperatureSensorReader();
std::unique_ptr<PerformanceIOReportReading> makeUnavailableIOReportReader();
std::unique_ptr<PerformanceBluetoothDeviceReading> makeUnavailableBluetoothDeviceReader();
std::unique_ptr<PerformanceProcessSampling> makeUnavailableProcessSampling();

} // namespace tarvello
