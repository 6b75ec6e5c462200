#include "performance/sampling/PerformanceSnapshotListOrder.h"

#include "platform/text/StringComparison.h"

#include <algorithm>

namespace tarvello {

namespace {
const std::string& diskKey(const PerformanceDiskDeviceSnapshot& device) {
    return device.bsdName ? *device.bsdName : device.displayName;
}
} // namespace

bool snapshotDiskDeviceGoesBefore(const PerformanceDiskDeviceSnapshot& a,
                                  const PerformanceDiskDeviceSnapshot& b) {
    auto order = platform::localizedStandardCompare(diskKey(a), diskKey(b));
    if (order != 0) {
        return order < 0;
    }
    return a.registryEntryID < b.registryEntryID;
}

void sortSnapshotDiskDevices(std::vector<PerformanceDiskDeviceSnapshot>& devices) {
    std::stable_sort(devices.begin(), devices.end(), snapshotDiskDeviceGoesBefore);
}

bool temperatureSensorGoesBefore(const PerformanceTemperatureSensorSnapshot& a,
                                 const PerformanceTemperatureSensorSnapshot& b) {
    if (a.temperatureCelsius != b.temperatureCelsius) {
        return a.temperatureCelsius > b.temperatureCelsius;
    }
    if (a.category == b.category) {
        return platform::localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    }
    return platform::localizedCaseInsensitiveCompare(a.category, b.category) < 0;
}

void sortTemperatureSensors(std::vector<PerformanceTemperatureSensorSnapshot>& sensors) {
    std::stable_sort(sensors.begin(), sensors.end(), temperatureSensorGoesBefore);
}

} // namespace tarvello
