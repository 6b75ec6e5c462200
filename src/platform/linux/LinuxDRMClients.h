#pragma once

#include "platform/linux/LinuxSystemFileReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// One client of a graphics device as a process's open file describes it (/proc/<pid>/fdinfo).
struct LinuxDRMClient {
    std::string device; // "drm-pdev", empty when the driver gives none
    std::uint64_t clientIdentifier = 0;
    // The busy time of every engine added up.
    std::uint64_t engineNanoseconds = 0;

    bool operator==(const LinuxDRMClient&) const = default;
};

// None unless the text names a client ("drm-client-id"); engines are the "drm-engine-<name>"
// lines in "ns" (capacities and other units are not times and are skipped).
std::optional<LinuxDRMClient> parseDRMFileDescriptorInfo(std::string_view text);

// The descriptors of a process that lead to /dev/dri/, by number; none for a process whose files
// cannot be read.
std::vector<std::string> listGraphicsDescriptors(LinuxSystemFileReader& files, std::int32_t pid);

// The clients behind those descriptors, each once however many descriptors share it; none when a
// descriptor no longer names a client (closed, or reused for another file), so the caller lists
// them anew.
std::optional<std::vector<LinuxDRMClient>>
readDRMClients(LinuxSystemFileReader& files, std::int32_t pid,
               const std::vector<std::string>& descriptors);

} // namespace tarvello::platform
