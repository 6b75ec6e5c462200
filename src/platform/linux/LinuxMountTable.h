#pragma once

#include "platform/linux/LinuxSystemFileReader.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// One line of /proc/self/mountinfo, escapes decoded.
struct LinuxMount {
    std::string deviceNumber;   // "major:minor" of the mounted file system
    std::string root;           // the folder of that file system mounted here ("/" unless bound)
    std::string mountPoint;     // where it appears
    std::string fileSystemType; // "ext4", "tmpfs", "nfs4", ...
    std::string source;         // "/dev/nvme0n1p2", "server:/export", "tmpfs"

    bool operator==(const LinuxMount&) const = default;
};

std::vector<LinuxMount> parseMountTable(std::string_view text);
// None when <root>/proc/self/mountinfo cannot be read.
std::optional<std::vector<LinuxMount>> readMountTable(const std::string& root);
std::optional<std::vector<LinuxMount>> readMountTable(LinuxSystemFileReader& files);

struct LinuxFileSystemCapacity {
    std::uint64_t totalBytes = 0;
    // What an ordinary user may still write (the blocks kept for the superuser left out).
    std::uint64_t availableBytes = 0;
    // Every block not in use, the superuser's reserve included.
    std::uint64_t freeBytes = 0;
};

// statvfs of the folder; none when it fails.
std::optional<LinuxFileSystemCapacity> readFileSystemCapacity(const std::string& path);

// Volume labels by device name ("sda1" -> "Backup") from <root>/dev/disk/by-label.
std::map<std::string, std::string> readVolumeLabels(const std::string& root);
std::map<std::string, std::string> readVolumeLabels(LinuxSystemFileReader& files);

} // namespace tarvello::platform
