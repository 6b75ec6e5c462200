#pragma once

#include "performance/sampling/PerformanceEnumerations.h"
#include "platform/core/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

struct PerformanceDiskDeviceSnapshot {
    std::uint64_t registryEntryID = 0;
    std::string displayName;
    std::optional<std::string> modelName;
    std::optional<std::string> bsdName;
    std::optional<std::string> interconnect;
    PerformanceDiskLocation location = PerformanceDiskLocation::unknown;
    std::optional<std::uint64_t> totalBytes;
    std::uint64_t readBytes = 0;
    std::uint64_t writtenBytes = 0;
    std::optional<double> readBytesPerSecond;
    std::optional<double> writtenBytesPerSecond;
    std::optional<double> readOperationsPerSecond;
    std::optional<double> writeOperationsPerSecond;

    bool operator==(const PerformanceDiskDeviceSnapshot&) const = default;
};

struct PerformanceNetworkInterfaceSnapshot {
    std::string name;
    std::optional<std::string> ipv4;
    bool isVPNActive = false;

    bool operator==(const PerformanceNetworkInterfaceSnapshot&) const = default;
};

struct PerformanceBatterySnapshot {
    std::optional<double> percentage;
    bool isCharging = false;
    bool isConnectedToPower = false;
    bool isFullyCharged = false;
    std::optional<std::int64_t> cycleCount;
    std::optional<double> powerWatts;
    std::optional<std::int64_t> adapterWatts;
    std::optional<double> voltage;
    std::optional<double> temperatureCelsius;
    std::optional<std::int64_t> timeToEmptyMinutes;
    std::optional<std::int64_t> timeToFullMinutes;
    std::optional<std::string> condition;

    bool operator==(const PerformanceBatterySnapshot&) const = default;
};

struct PerformanceTemperatureSensorSnapshot {
    std::string identifier;
    std::string name;
    std::string category;
    double temperatureCelsius = 0;

    bool operator==(const PerformanceTemperatureSensorSnapshot&) const = default;
};

struct PerformanceBluetoothDeviceSnapshot {
    std::string name;
    double batteryPercent = 0;

    bool operator==(const PerformanceBluetoothDeviceSnapshot&) const = default;
};

struct PerformanceProcessSnapshot {
    std::int32_t processIdentifier = 0;
    std::string name;
    PerformanceProcessKind kind = PerformanceProcessKind::process;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> bundlePath;
    std::optional<std::string> executablePath;
    std::optional<double> cpuUsagePercent;
    std::optional<double> gpuUsagePercent;
    std::uint64_t memoryFootprintBytes = 0;
    std::optional<std::uint64_t> receivedBytes;
    std::optional<std::uint64_t> sentBytes;
    std::optional<double> receivedBytesPerSecond;
    std::optional<double> sentBytesPerSecond;
    std::uint64_t diskReadBytes = 0;
    std::uint64_t diskWrittenBytes = 0;
    std::optional<double> diskReadBytesPerSecond;
    std::optional<double> diskWrittenBytesPerSecond;

    bool operator==(const PerformanceProcessSnapshot&) const = default;
};

struct PerformanceFanSnapshot {
    std::int64_t index = 0;
    double actualRPM = 0;
    std::optional<double> minimumRPM;
    std::optional<double> maximumRPM;

    bool operator==(const PerformanceFanSnapshot&) const = default;
};

struct PerformanceVolumeSnapshot {
    std::string name;
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0; // what an ordinary user may still write
    bool isPrimary = false;
    // Blocks in use, when the file system tells them apart from those kept for the superuser;
    // the share in use is then used / (used + free), as the usual tools count it.
    std::optional<std::uint64_t> usedBytes{};

    bool operator==(const PerformanceVolumeSnapshot&) const = default;
};

struct PerformanceLoadAverageSnapshot {
    double oneMinute = 0;
    double fiveMinute = 0;
    double fifteenMinute = 0;

    bool operator==(const PerformanceLoadAverageSnapshot&) const = default;
};

// One derived sample as the views, formatters and alerts see it. A figure that could not be
// computed is absent, never zero.
struct PerformanceSnapshot {
    platform::Date timestamp;
    std::optional<double> cpuUsagePercent;
    std::vector<std::optional<double>> cpuCoreUsagePercents;
    std::vector<PerformanceCPUCoreKind> cpuCoreKinds;
    std::optional<double> cpuPerformanceCoreUsagePercent;
    std::optional<double> cpuEfficiencyCoreUsagePercent;
    std::optional<double> cpuUserUsagePercent;
    std::optional<double> cpuSystemUsagePercent;
    std::optional<double> cpuIdleUsagePercent;
    std::optional<double> gpuUsagePercent;
    std::optional<double> gpuRendererUsagePercent;
    std::optional<double> gpuTilerUsagePercent;
    std::optional<std::uint64_t> gpuMemoryUsedBytes;
    std::optional<std::uint64_t> gpuMemoryAllocatedBytes;
    std::optional<std::int64_t> gpuCoreCount;
    std::int64_t gpuDeviceCount = 0;
    std::uint64_t memoryUsedBytes = 0;
    std::uint64_t memoryTotalBytes = 0;
    std::uint64_t memoryAppBytes = 0;
    std::uint64_t memoryWiredBytes = 0;
    std::uint64_t memoryCompressedBytes = 0;
    std::uint64_t memoryCachedBytes = 0;
    std::uint64_t memoryFreeBytes = 0;
    std::uint64_t memorySwapUsedBytes = 0;
    std::uint64_t memorySwapTotalBytes = 0;
    PerformanceMemoryPressureLevel memoryPressureLevel = PerformanceMemoryPressureLevel::unknown;
    std::uint64_t receivedBytes = 0;
    std::uint64_t sentBytes = 0;
    std::optional<double> receivedBytesPerSecond;
    std::optional<double> sentBytesPerSecond;
    std::optional<double> receivedPacketsPerSecond;
    std::optional<double> sentPacketsPerSecond;
    std::uint64_t diskReadBytes = 0;
    std::uint64_t diskWrittenBytes = 0;
    std::optional<double> diskReadBytesPerSecond;
    std::optional<double> diskWrittenBytesPerSecond;
    std::optional<double> diskReadOperationsPerSecond;
    std::optional<double> diskWriteOperationsPerSecond;
    std::vector<PerformanceDiskDeviceSnapshot> diskDevices;
    PerformanceDiskSamplingState diskSamplingState = PerformanceDiskSamplingState::notRequested;
    std::optional<std::int64_t> processCount;
    std::optional<std::int64_t> threadCount;
    std::optional<PerformanceLoadAverageSnapshot> loadAverage;
    std::optional<double> uptimeSeconds;
    std::vector<PerformanceVolumeSnapshot> volumes;
    std::vector<PerformanceFanSnapshot> fans;
    std::optional<PerformanceBatterySnapshot> battery;
    std::vector<PerformanceBluetoothDeviceSnapshot> bluetoothDevices;
    std::optional<PerformanceNetworkInterfaceSnapshot> networkInterface;
    std::optional<double> cpuPowerWatts;
    std::optional<double> gpuPowerWatts;
    std::optional<double> cpuPerformanceCoreFrequencyMHz;
    std::optional<double> cpuEfficiencyCoreFrequencyMHz;
    std::optional<double> gpuFrequencyMHz;
    std::optional<double> cpuTemperatureCelsius;
    std::optional<double> gpuTemperatureCelsius;
    std::optional<double> diskTemperatureCelsius;
    std::int64_t temperatureSensorCount = 0;
    std::optional<double> maximumTemperatureCelsius;
    std::optional<double> averageTemperatureCelsius;
    std::vector<PerformanceTemperatureSensorSnapshot> temperatureSensors;
    std::vector<PerformanceProcessSnapshot> processes;

    bool operator==(const PerformanceSnapshot&) const = default;

    // The volume flagged primary, else the first one.
    std::optional<PerformanceVolumeSnapshot> primaryVolume() const;
    std::optional<double> fastestFanRPM() const;
    std::int64_t performanceCoreCount() const;
    std::int64_t efficiencyCoreCount() const;
};

} // namespace tarvello
