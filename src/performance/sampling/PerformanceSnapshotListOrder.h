#pragma once

#include "performance/sampling/PerformanceSnapshot.h"

#include <vector>

namespace tarvello {

// The order in which a derived snapshot lists its disks: by BSD name (an empty one counts),
// else display name, in Finder order; then by registry entry.
bool snapshotDiskDeviceGoesBefore(const PerformanceDiskDeviceSnapshot& a,
                                  const PerformanceDiskDeviceSnapshot& b);
void sortSnapshotDiskDevices(std::vector<PerformanceDiskDeviceSnapshot>& devices);

// Hottest first; equal temperatures by name within one category, else by category.
bool temperatureSensorGoesBefore(const PerformanceTemperatureSensorSnapshot& a,
                                 const PerformanceTemperatureSensorSnapshot& b);
void sortTemperatureSensors(std::vector<PerformanceTemperatureSensorSnapshot>& sensors);

} // namespace tarvello
