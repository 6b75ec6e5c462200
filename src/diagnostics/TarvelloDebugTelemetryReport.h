#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvello {

// What the machine says of itself when a debug event is recorded.
struct DeviceFacts {
    bool batteryInstalled = false;
    std::size_t fanCount = 0;
    bool temperatureSensorRead = false;
    bool gpuStatisticsHoldAFigure = false;
    std::string hardwareModel = "unknown";
    std::uint64_t physicalMemoryBytes = 0;
    std::size_t screenCount = 0;
};

// One debug event with a coarse description of the machine it happened on.
struct TarvelloDebugTelemetryReport {
    struct DeviceSnapshot {
        std::string deviceClass;
        std::string deviceModel;
        bool batteryPresent = false;
        std::string fanCountBucket;
        std::string memoryBucketGB;
        std::string displayCountBucket;
        bool batteryMetricsAvailable = false;
        bool fanMetricsAvailable = false;
        bool temperatureMetricsAvailable = false;
        bool gpuMetricsAvailable = false;

        nlohmann::json makeDictionary() const;
        bool operator==(const DeviceSnapshot&) const = default;
    };

    std::string kind;
    std::string category;
    std::string result;
    std::string code;
    DeviceSnapshot device;

    nlohmann::json makeDictionary() const;
    // The fourteen values joined with "|": one key per distinct event on a distinct machine.
    std::string throttleKey() const;
};

TarvelloDebugTelemetryReport::DeviceSnapshot makeDeviceSnapshot(const DeviceFacts& facts);

// Gigabytes rounded half away from zero, then "8", "16", "24", "32" or "64+".
std::string memoryBucketGB(std::uint64_t bytes);

// The machine's model name kept to A-Z a-z 0-9 , . _ : - and 64 characters; "unknown" when
// nothing is left.
std::string filterHardwareModel(std::string_view raw);

} // namespace tarvello
