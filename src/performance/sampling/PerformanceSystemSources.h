#pragma once

#include "performance/sampling/PerformanceCounters.h"
#include "performance/sampling/PerformanceHardwareReaders.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvello {

// Where the system sampler's readings come from: the readers that keep no state, and factories
// of those that do. Every operation answers with an absent value or an empty list rather than
// failing.
class PerformanceSystemSources {
public:
    virtual ~PerformanceSystemSources() = default;

    // Called before the readings of one sample: sources may read a file once for all of them.
    virtual void beginSample() {}

    virtual std::optional<PerformanceCounters::CPU> readCPUTicks() = 0;
    // One per logical core in processor order; empty when unreadable.
    virtual std::vector<PerformanceCounters::CPU> readCPUCoreTicks() = 0;
    virtual std::vector<PerformanceCPUCoreKind> readCPUCoreKinds(std::int64_t coreCount) = 0;
    virtual std::optional<PerformanceCounters::LoadAverage> readLoadAverage() = 0;
    virtual std::optional<double> readUptime() = 0;

    virtual std::optional<PerformanceCounters::Memory> readMemory(bool includeSwapAndPressure) = 0;

    virtual std::optional<PerformanceCounters::Network> readNetworkTotals() = 0;
    virtual std::optional<PerformanceCounters::NetworkInterface> readNetworkInterface() = 0;

    // Absent when the disks cannot be listed at all.
    virtual std::optional<std::vector<PerformanceCounters::DiskDevice>> readDiskDevices() = 0;
    virtual std::vector<PerformanceCounters::Volume> readVolumes() = 0;

    virtual PerformanceCounters::GPU readGPUStatistics() = 0;

    virtual bool isBatteryInstalled() = 0;
    virtual std::optional<PerformanceCounters::Battery> readBattery() = 0;

    virtual std::unique_ptr<PerformanceFanReading> makeFanReader() = 0;
    virtual std::unique_ptr<PerformanceTemperatureSensorReading> makeTemperatureSensorReader() = 0;
    virtual std::unique_ptr<PerformanceIOReportReading> makeIOReportReader() = 0;
    virtual std::unique_ptr<PerformanceBluetoothDeviceReading> makeBluetoothDeviceReader() = 0;
    virtual std::unique_ptr<PerformanceProcessSampling> makeProcessSampling() = 0;
};

using PerformanceSystemSourcesFactory = std::function<std::shared_ptr<PerformanceSystemSources>()>;

// The platform layer installs how this machine is read (the program does so at launch); until
// then the machine's sources read nothing.
void installMachinePerformanceSources(PerformanceSystemSourcesFactory factory);
std::shared_ptr<PerformanceSystemSources> makeMachinePerformanceSources();

} // namespace tarvello
