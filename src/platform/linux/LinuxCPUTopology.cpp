#include "platform/linux/LinuxCPUTopology.h"

#include "platform/linux/LinuxSystemFiles.h"

namespace tarvello::platform {

namespace {

std::optional<std::vector<int>> readCPUList(const std::string& path) {
    auto text = readSystemText(path);
    return text ? parseCPUList(*text) : std::nullopt;
}

} // namespace

LinuxCPUTopology readCPUTopology(const std::string& root, const std::vector<int>& cpuNumbers) {
    LinuxCPUTopology topology;
    topology.performanceCPUs = readCPUList(systemPath(root, "/sys/devices/cpu_core/cpus"));
    topology.efficiencyCPUs = readCPUList(systemPath(root, "/sys/devices/cpu_atom/cpus"));
    for (int cpu : cpuNumbers) {
        auto path = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpu_capacity";
        if (auto capacity = readSystemUnsigned(systemPath(root, path))) {
            topology.capacities.emplace(cpu, *capacity);
        }
    }
    return topology;
}

} // namespace tarvello::platform
