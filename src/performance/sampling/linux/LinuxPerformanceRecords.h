#pragma once

#include "performance/sampling/PerformanceCPUCounters.h"
#include "performance/sampling/PerformanceCounters.h"
#include "performance/sampling/PerformanceDiskCounters.h"
#include "performance/sampling/PerformanceGPUStatistics.h"
#include "performance/sampling/PerformanceMemoryCounters.h"
#include "performance/sampling/PerformanceNetworkCounters.h"
#include "performance/sampling/PerformanceVolumeCounters.h"
#include "platform/linux/LinuxBlockDevices.h"
#include "platform/linux/LinuxCPUTopology.h"
#include "platform/linux/LinuxGraphicsCards.h"
#include "platform/linux/LinuxKernelStatistics.h"
#include "platform/linux/LinuxMemoryInfo.h"
#include "platform/linux/LinuxMountTable.h"
#include "platform/linux/LinuxNetworkInterfaces.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// How the Linux kernel's figures stand in for the records the performance readers work on.
namespace tarvello::LinuxPerformanceRecords {

// Interrupt and stolen time count as system time, waiting for I/O as idle.
PerformanceCounters::CPU cpuTicks(const platform::LinuxCPUTimes& times);

// Hybrid processors name their core kinds; otherwise the cores of the highest capacity are the
// performance cores when capacities differ. Nothing is known of uniform processors. A device
// names its core by position in `cpuNumbers`, the CPUs that have tick counters in that order.
std::vector<PerformanceCPUCounters::PlatformDevice>
platformDevices(const platform::LinuxCPUTopology& topology, const std::vector<int>& cpuNumbers);

// Anonymous and shared memory are the applications' pages, the compressed swap cache is
// compressed, page and reclaimable slab caches are cached, and what remains of the total
// (unreclaimable slab, stacks, page tables and kernel memory with no line of its own) is wired.
PerformanceMemoryCounters::VMStatistics vmStatistics(const platform::LinuxMemoryInfo& info,
                                                     std::uint64_t pageSize);
std::optional<PerformanceMemoryCounters::SwapUsage>
swapUsage(const platform::LinuxMemoryInfo& info);
// 1 normal, 2 warning, 4 critical from the share of time tasks stalled on memory over the last
// ten seconds; 0 when the kernel keeps no figures.
std::int32_t pressureLevel(const std::optional<platform::LinuxMemoryPressure>& pressure);

std::vector<PerformanceDiskCounters::BlockStorageDriver>
blockStorageDrivers(const std::vector<platform::LinuxBlockDevice>& devices);

using CapacityReader =
    std::function<std::optional<platform::LinuxFileSystemCapacity>(const std::string& mountPoint)>;
// One per mounted file system, bind mounts and repeated mounts left out. Capacities are read only
// for local disk volumes, so a stalled network server never holds up a sample.
std::vector<PerformanceVolumeCounters::VolumeResources>
volumeResources(const std::vector<platform::LinuxMount>& mounts,
                const std::map<std::string, std::string>& labels,
                const CapacityReader& readCapacity);

// Bridges, virtual Ethernet pairs and mirror devices only repeat traffic counted elsewhere.
bool repeatsOtherTraffic(const platform::LinuxNetworkInterface& interface);
std::vector<PerformanceNetworkCounters::InterfaceAddress>
interfaceAddresses(const std::vector<platform::LinuxNetworkInterface>& interfaces,
                   const std::vector<platform::LinuxInterfaceAddress>& addresses);
// Ethernet-type hardware that is neither loopback, bridge, tunnel nor a repeating device.
std::vector<PerformanceNetworkCounters::ConfigurableInterface>
configurableInterfaces(const std::vector<platform::LinuxNetworkInterface>& interfaces);

std::vector<PerformanceGPUStatistics::Accelerator>
accelerators(const std::vector<platform::LinuxGraphicsCard>& cards);

} // namespace tarvello::LinuxPerformanceRecords
