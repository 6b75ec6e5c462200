#pragma once

#include "performance/sampling/PerformanceCounters.h"
#include "performance/sampling/RegistryDictionary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::PerformanceDiskCounters {

// The device a block storage driver serves, as the hardware registry describes it.
struct BlockStorageDevice {
    bool conformsToBlockStorageDevice = true;
    std::optional<RegistryDictionary> deviceCharacteristics;   // "Device Characteristics"
    std::optional<RegistryDictionary> protocolCharacteristics; // "Protocol Characteristics"
};

// A child of a driver; the whole-disk media carries the disk's name and size.
struct MediaEntry {
    bool conformsToMedia = true;
    std::optional<RegistryValue> whole;   // "Whole"
    std::optional<RegistryValue> bsdName; // "BSD Name"
    std::optional<RegistryValue> size;    // "Size"
};

// One block storage driver with its neighbours in the registry.
struct BlockStorageDriver {
    std::optional<std::uint64_t> registryEntryID;
    std::optional<RegistryDictionary> statistics; // "Statistics"
    std::optional<BlockStorageDevice> parent;
    std::optional<std::vector<MediaEntry>> children; // absent when they cannot be listed
};

struct DiskIdentity {
    std::optional<std::string> vendorName;
    std::optional<std::string> productName;
    std::optional<std::string> interconnect;
    PerformanceDiskLocation location = PerformanceDiskLocation::unknown;
};

struct WholeMedia {
    std::optional<std::string> bsdName;
    std::optional<std::uint64_t> size;
};

// Disk images, RAM disks and other devices without hardware of their own are virtual.
PerformanceDiskLocation classifyDiskLocation(const std::optional<std::string>& interconnect,
                                             const std::optional<std::string>& location);
DiskIdentity readDiskIdentity(const BlockStorageDriver& driver);
std::optional<WholeMedia> readWholeMedia(const BlockStorageDriver& driver);

// Named disks first in numeric-aware order of their names, then by display name, then by
// registry identifier.
bool compareDiskDeviceCounters(const PerformanceCounters::DiskDevice& a,
                               const PerformanceCounters::DiskDevice& b);

// The physical disks among the drivers, sorted; absent when the registry could not be searched.
// Drivers with incomplete statistics, no identifier, a virtual location or no whole-disk media
// are left out.
std::optional<std::vector<PerformanceCounters::DiskDevice>>
diskDevicesFromDrivers(const std::optional<std::vector<BlockStorageDriver>>& drivers);

} // namespace tarvello::PerformanceDiskCounters
