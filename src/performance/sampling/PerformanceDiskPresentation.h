#pragma once

#include "performance/sampling/PerformanceSnapshot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

enum class PerformanceProcessDiskSortMode {
    // By present disk throughput.
    currentRate,
    // By bytes read and written since the process started.
    lifetimeTotal,
};

struct PerformanceDiskMenuItemPresentation {
    std::uint64_t registryEntryID = 0;
    std::string title;
    std::string toolTip;
    bool isSelected = false;

    bool operator==(const PerformanceDiskMenuItemPresentation&) const = default;
};

// The processes of the disk page: those with disk activity for the mode, busiest first, at most
// `limit` of them.
std::vector<PerformanceProcessSnapshot>
topDiskProcesses(const std::vector<PerformanceProcessSnapshot>& processes,
                 PerformanceProcessDiskSortMode mode, std::int64_t limit);
bool compareDiskProcesses(const PerformanceProcessSnapshot& a, const PerformanceProcessSnapshot& b,
                          PerformanceProcessDiskSortMode mode);

// The order of the disk selector: disks with a BSD name first, in Finder order (disk2 before
// disk10), then by display name and registry entry.
bool comparePerformanceDiskDevices(const PerformanceDiskDeviceSnapshot& a,
                                   const PerformanceDiskDeviceSnapshot& b);
void sortPerformanceDiskDevices(std::vector<PerformanceDiskDeviceSnapshot>& devices);

// The disk to show: the previous choice while it is listed (or while the list is not available),
// else the first internal drive, else the first disk.
std::optional<std::uint64_t>
resolveSelectedDiskRegistryEntryID(std::optional<std::uint64_t> previous,
                                   std::vector<PerformanceDiskDeviceSnapshot> devices,
                                   PerformanceDiskSamplingState state);

std::vector<PerformanceDiskMenuItemPresentation>
makeDiskMenuItemPresentations(std::vector<PerformanceDiskDeviceSnapshot> devices,
                              std::optional<std::uint64_t> selected);

} // namespace tarvello
