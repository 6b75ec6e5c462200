#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// What the kernel tells of fast and slow cores. Hybrid x86 processors list their two kinds of
// cores as two CPU devices; ARM systems give each core a relative capacity instead.
struct LinuxCPUTopology {
    std::optional<std::vector<int>> performanceCPUs; // /sys/devices/cpu_core/cpus
    std::optional<std::vector<int>> efficiencyCPUs;  // /sys/devices/cpu_atom/cpus
    std::map<int, std::uint64_t> capacities;         // cpuN/cpu_capacity by CPU number
};

// Capacities are looked up for the given CPU numbers.
LinuxCPUTopology readCPUTopology(const std::string& root, const std::vector<int>& cpuNumbers);

} // namespace tarvello::platform
