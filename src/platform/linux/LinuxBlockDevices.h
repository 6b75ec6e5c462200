#pragma once

#include "platform/linux/LinuxSystemFileReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// Cumulative counters of /sys/block/<disk>/stat. Sectors are 512 bytes whatever the hardware.
struct LinuxBlockDeviceStatistics {
    std::uint64_t readOperations = 0;
    std::uint64_t readSectors = 0;
    std::uint64_t writeOperations = 0;
    std::uint64_t writeSectors = 0;

    bool operator==(const LinuxBlockDeviceStatistics&) const = default;
};

// The bus a disk hangs off, as far as its place in the device tree tells.
enum class LinuxBlockDeviceBus { unknown, usb, nvme, ata, virtio, mmc, scsi };

// One whole disk of /sys/block (partitions live below it and are not listed).
struct LinuxBlockDevice {
    std::string name; // "nvme0n1", "sda", "loop0"
    // Loop, RAM, compressed-RAM and mapper disks: no hardware of their own.
    bool isVirtual = false;
    // Major and minor number, unique while the disk exists.
    std::optional<std::uint64_t> deviceNumber;
    std::optional<LinuxBlockDeviceStatistics> statistics;
    std::optional<std::uint64_t> sizeSectors;
    // Whether a hardware device sits below the disk ("device" link).
    bool hasDevice = false;
    LinuxBlockDeviceBus bus = LinuxBlockDeviceBus::unknown;
    std::optional<std::string> model;
    std::optional<std::string> vendor;
    std::optional<bool> removable;
};

// None when <root>/sys/block cannot be listed. Values that cannot be read stay absent, and
// nothing more than the name is read of a virtual disk.
std::optional<std::vector<LinuxBlockDevice>> readBlockDevices(const std::string& root);
std::optional<std::vector<LinuxBlockDevice>> readBlockDevices(LinuxSystemFileReader& files);

} // namespace tarvello::platform
