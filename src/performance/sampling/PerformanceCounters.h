#pragma once

#include "performance/sampling/PerformanceEnumerations.h"
#include "performance/sampling/PerformanceSnapshot.h"
#include "platform/core/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// One raw reading of the sampler; most figures are cumulative and only mean something against an
// earlier reading. Records that the snapshot carries over unchanged are the snapshot's own types.
struct PerformanceCounters {
    struct CPU {
        std::uint64_t userTicks = 0;
        std::uint64_t systemTicks = 0;
        std::uint64_t idleTicks = 0;
        std::uint64_t niceTicks = 0;
    };
    struct GPU {
        std::optional<double> usagePercent;
        std::optional<double> rendererUsagePercent;
        std::optional<double> tilerUsagePercent;
        std::optional<std::uint64_t> memoryUsedBytes;
        std::optional<std::uint64_t> memoryAllocatedBytes;
        std::optional<std::int64_t> coreCount;
        std::int64_t deviceCount = 0;
    };
    struct Memory {
        std::uint64_t usedBytes = 0;
        std::uint64_t totalBytes = 0;
        std::uint64_t appBytes = 0;
        std::uint64_t wiredBytes = 0;
        std::uint64_t compressedBytes = 0;
        std::uint64_t cachedBytes = 0;
        std::uint64_t freeBytes = 0;
        std::uint64_t swapUsedBytes = 0;
        std::uint64_t swapTotalBytes = 0;
        // 1 normal, 2 warning, 4 critical; anything else is unknown.
        std::int32_t pressureLevel = 0;
    };
    struct InterfaceTotals {
        std::string name;
        std::optional<std::int64_t> index; // the kernel's interface index, when known
        std::uint64_t receivedBytes = 0;
        std::uint64_t sentBytes = 0;
        std::uint64_t receivedPackets = 0;
        std::uint64_t sentPackets = 0;

        bool operator==(const InterfaceTotals&) const = default;
    };
    struct Network {
        std::uint64_t receivedBytes = 0;
        std::uint64_t sentBytes = 0;
        std::uint64_t receivedPackets = 0;
        std::uint64_t sentPackets = 0;
        // The counted interfaces one by one, when the reader knows them. Rates then add up only
        // the changes of interfaces counted in both readings: an interface that comes back
        // brings everything it counted since boot, which is no traffic of the interval.
        std::optional<std::vector<InterfaceTotals>> interfaces{};
    };
    struct DiskDevice {
        // Stable between samples: the key that pairs a device with its previous reading.
        std::uint64_t registryEntryID = 0;
        std::string displayName;
        std::optional<std::string> modelName;
        std::optional<std::string> bsdName;
        std::optional<std::string> interconnect;
        PerformanceDiskLocation location = PerformanceDiskLocation::unknown;
        std::optional<std::uint64_t> totalBytes;
        std::uint64_t readBytes = 0;
        std::uint64_t writtenBytes = 0;
        std::uint64_t readOperations = 0;
        std::uint64_t writeOperations = 0;
    };
    using LoadAverage = PerformanceLoadAverageSnapshot;
    using Volume = PerformanceVolumeSnapshot;
    using Fan = PerformanceFanSnapshot;
    using Battery = PerformanceBatterySnapshot;
    using BluetoothDevice = PerformanceBluetoothDeviceSnapshot;
    using NetworkInterface = PerformanceNetworkInterfaceSnapshot;
    struct Power {
        std::optional<double> cpuWatts;
        std::optional<double> gpuWatts;
    };
    struct Frequency {
        std::optional<double> eCoreMHz;
        std::optional<double> pCoreMHz;
        std::optional<double> gpuMHz;
    };
    struct TemperatureSensor {
        std::string identifier;
        std::string name;
        // "CPU", "GPU" and "Storage" feed the snapshot's per-part temperatures.
        std::string category;
        double temperatureCelsius = 0;
    };
    struct Process {
        // Unique within one reading.
        std::int32_t processIdentifier = 0;
        std::string name;
        PerformanceProcessKind kind = PerformanceProcessKind::process;
        std::optional<std::string> bundleIdentifier;
        std::optional<std::string> bundlePath;
        std::optional<std::string> executablePath;
        // Nanoseconds, whatever unit the platform counts in (Linux readers convert clock ticks).
        std::uint64_t totalCPUTimeNanos = 0;
        std::optional<std::uint64_t> totalGPUTimeNanos;
        std::uint64_t memoryFootprintBytes = 0;
        // Absent when the process's disk counters cannot be read (another user's process): its
        // disk rates are then absent too, and it never enters a disk list.
        std::optional<std::uint64_t> diskReadBytes{};
        std::optional<std::uint64_t> diskWrittenBytes{};
        std::optional<std::uint64_t> receivedBytes;
        std::optional<std::uint64_t> sentBytes;
    };

    platform::Date timestamp;
    CPU cpu;
    std::vector<CPU> cpuCores;
    std::vector<PerformanceCPUCoreKind> cpuCoreKinds;
    GPU gpu;
    Memory memory;
    Network network;
    std::vector<DiskDevice> diskDevices;
    PerformanceDiskSamplingState diskSamplingState = PerformanceDiskSamplingState::notRequested;
    std::optional<std::int64_t> processCount;
    std::optional<std::int64_t> threadCount;
    std::optional<LoadAverage> loadAverage;
    std::optional<double> uptimeSeconds;
    std::vector<Volume> volumes;
    std::vector<Fan> fans;
    std::optional<Battery> battery;
    std::vector<BluetoothDevice> bluetoothDevices;
    std::optional<NetworkInterface> networkInterface;
    std::optional<Power> power;
    std::optional<Frequency> frequency;
    std::vector<TemperatureSensor> temperatureSensors;
    std::vector<Process> processes;
};

} // namespace tarvello
