#include "diagnostics/TarvelloDebugTelemetryReport.h"

#include "platform/text/Trimming.h"
#include "platform/text/UTF8.h"

#include <cmath>

namespace tarvello {

namespace {

constexpr std::size_t maximumModelLength = 64;

const char* flag(bool value) {
    return value ? "true" : "false";
}

bool isModelScalar(char32_t scalar) {
    return (scalar >= U'A' && scalar <= U'Z') || (scalar >= U'a' && scalar <= U'z') ||
           (scalar >= U'0' && scalar <= U'9') || scalar == U',' || scalar == U'.' ||
           scalar == U'_' || scalar == U':' || scalar == U'-';
}

} // namespace

nlohmann::json TarvelloDebugTelemetryReport::DeviceSnapshot::makeDictionary() const {
    return {{"deviceClass", deviceClass},
            {"deviceModel", deviceModel},
            {"batteryPresent", batteryPresent},
            {"fanCountBucket", fanCountBucket},
            {"memoryBucketGB", memoryBucketGB},
            {"displayCountBucket", displayCountBucket},
            {"batteryMetricsAvailable", batteryMetricsAvailable},
            {"fanMetricsAvailable", fanMetricsAvailable},
            {"temperatureMetricsAvailable", temperatureMetricsAvailable},
            {"gpuMetricsAvailable", gpuMetricsAvailable}};
}

nlohmann::json TarvelloDebugTelemetryReport::makeDictionary() const {
    return {{"kind", kind},
            {"category", category},
            {"result", result},
            {"code", code},
            {"device", device.makeDictionary()}};
}

std::string TarvelloDebugTelemetryReport::throttleKey() const {
    std::string key;
    for (const auto& value :
         {kind, category, result, code, device.deviceClass, device.deviceModel,
          std::string(flag(device.batteryPresent)), device.fanCountBucket, device.memoryBucketGB,
          device.displayCountBucket, std::string(flag(device.batteryMetricsAvailable)),
          std::string(flag(device.fanMetricsAvailable)),
          std::string(flag(device.temperatureMetricsAvailable)),
          std::string(flag(device.gpuMetricsAvailable))}) {
        key += (key.empty() ? "" : "|") + value;
    }
    return key;
}

TarvelloDebugTelemetryReport::DeviceSnapshot makeDeviceSnapshot(const DeviceFacts& facts) {
    const char* fans = facts.fanCount == 0 ? "0" : facts.fanCount == 1 ? "1" : "2+";
    const char* screens = facts.screenCount <= 1 ? "1" : facts.screenCount == 2 ? "2" : "3+";
    return {facts.batteryInstalled ? "portable" : "desktop",
            facts.hardwareModel,
            facts.batteryInstalled,
            fans,
            memoryBucketGB(facts.physicalMemoryBytes),
            screens,
            facts.batteryInstalled,
            facts.fanCount > 0,
            facts.temperatureSensorRead,
            facts.gpuStatisticsHoldAFigure};
}

std::string memoryBucketGB(std::uint64_t bytes) {
    auto gigabytes = std::round(static_cast<double>(bytes) / static_cast<double>(1ULL << 30));
    if (gigabytes <= 8) {
        return "8";
    }
    if (gigabytes <= 16) {
        return "16";
    }
    if (gigabytes <= 24) {
        return "24";
    }
    return gigabytes <= 32 ? "32" : "64+";
}

std::string filterHardwareModel(std::string_view raw) {
    auto text = platform::trimmingWhitespaceAndNewlines(raw.substr(0, raw.find('\0')));
    std::string model;
    for (auto scalar : platform::decodeUTF8(text)) {
        if (model.size() == maximumModelLength) {
            break;
        }
        if (isModelScalar(scalar)) {
            model.push_back(static_cast<char>(scalar));
        }
    }
    return model.empty() ? "unknown" : model;
}

} // namespace tarvello
