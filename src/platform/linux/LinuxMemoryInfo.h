#pragma once

#include "platform/linux/LinuxSystemFileReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvello::platform {

// The figures of /proc/meminfo by name ("MemTotal", "AnonPages", ...), in bytes where the kernel
// gives kilobytes and as plain counts where it gives no unit. In the file's order; a name given
// twice keeps its first figure.
struct LinuxMemoryInfo {
    std::vector<std::pair<std::string, std::uint64_t>> values;

    std::optional<std::uint64_t> value(std::string_view name) const;
};

LinuxMemoryInfo parseMemoryInfo(std::string_view text);
// None when <root>/proc/meminfo cannot be read or holds no "MemTotal".
std::optional<LinuxMemoryInfo> readMemoryInfo(const std::string& root);
std::optional<LinuxMemoryInfo> readMemoryInfo(LinuxSystemFileReader& files);

// The kernel's page size in bytes (4096 when it cannot be asked).
std::uint64_t memoryPageSize();

// One line of a pressure stall file: the share of time (percent) in which tasks waited for
// memory, averaged over 10, 60 and 300 seconds.
struct LinuxPressureAverages {
    double average10 = 0;
    double average60 = 0;
    double average300 = 0;

    bool operator==(const LinuxPressureAverages&) const = default;
};

// <root>/proc/pressure/memory: "some" (at least one task waited) and "full" (all did).
struct LinuxMemoryPressure {
    std::optional<LinuxPressureAverages> some;
    std::optional<LinuxPressureAverages> full;
};

LinuxMemoryPressure parseMemoryPressure(std::string_view text);
// None when the kernel keeps no pressure figures (file missing or refused).
std::optional<LinuxMemoryPressure> readMemoryPressure(const std::string& root);
std::optional<LinuxMemoryPressure> readMemoryPressure(LinuxSystemFileReader& files);

} // namespace tarvello::platform
