#include "performance/sampling/linux/LinuxPerformanceRecords.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string_view>

namespace tarvello::LinuxPerformanceRecords {

namespace {

constexpr std::uint64_t maximum = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t sectorSize = 512;

std::uint64_t saturatingSum(std::initializer_list<std::uint64_t> values) {
    std::uint64_t total = 0;
    for (auto value : values) {
        total = total > maximum - value ? maximum : total + value;
    }
    return total;
}

std::uint64_t sectorBytes(std::uint64_t sectors) {
    return sectors > maximum / sectorSize ? maximum : sectors * sectorSize;
}

std::int64_t signedBytes(std::uint64_t bytes) {
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(bytes, std::numeric_limits<std::int64_t>::max()));
}

PerformanceCPUCounters::PlatformDevice device(int cpu, const char* cluster) {
    return {RegistryValue(std::int64_t{cpu}), RegistryValue(std::string(cluster))};
}

const char* interconnectName(platform::LinuxBlockDeviceBus bus) {
    switch (bus) {
    case platform::LinuxBlockDeviceBus::usb:
        return "USB";
    case platform::LinuxBlockDeviceBus::nvme:
        return "PCI-Express";
    case platform::LinuxBlockDeviceBus::ata:
        return "SATA";
    case platform::LinuxBlockDeviceBus::virtio:
        return "Virtio";
    case platform::LinuxBlockDeviceBus::mmc:
        return "SD";
    case platform::LinuxBlockDeviceBus::scsi:
        return "SCSI";
    case platform::LinuxBlockDeviceBus::unknown:
        break;
    }
    return nullptr;
}

// Some buses give a numeric vendor identifier ("0x1af4") where a name belongs.
bool isVendorName(const std::string& vendor) {
    return !vendor.starts_with("0x");
}

PerformanceDiskCounters::BlockStorageDevice hardwareDevice(const platform::LinuxBlockDevice& disk) {
    PerformanceDiskCounters::BlockStorageDevice parent;
    RegistryDictionary characteristics;
    if (disk.model) {
        characteristics["Product Name"] = *disk.model;
    }
    if (disk.vendor && isVendorName(*disk.vendor)) {
        characteristics["Vendor Name"] = *disk.vendor;
    }
    parent.deviceCharacteristics = characteristics;
    RegistryDictionary protocol;
    if (const char* name = interconnectName(disk.bus)) {
        protocol["Physical Interconnect"] = std::string(name);
    }
    if (disk.removable.value_or(false) || disk.bus == platform::LinuxBlockDeviceBus::usb) {
        protocol["Physical Interconnect Location"] = std::string("External");
    } else if (disk.bus != platform::LinuxBlockDeviceBus::unknown) {
        protocol["Physical Interconnect Location"] = std::string("Internal");
    }
    parent.protocolCharacteristics = protocol;
    return parent;
}

PerformanceDiskCounters::BlockStorageDevice virtualDevice(const platform::LinuxBlockDevice& disk) {
    PerformanceDiskCounters::BlockStorageDevice parent;
    parent.protocolCharacteristics =
        RegistryDictionary{{"Physical Interconnect", std::string("Virtual Interface")},
                           {"Physical Interconnect Location",
                            std::string(disk.name.starts_with("loop") ? "File" : "RAM")}};
    return parent;
}

bool isNetworkFileSystem(const std::string& type) {
    static const std::set<std::string, std::less<>> types = {
        "afs", "ceph", "cifs", "davfs", "fuse.sshfs", "glusterfs",  "ncpfs",
        "nfs", "nfs4", "smb3", "smbfs", "9p",         "fuse.rclone"};
    return types.contains(type);
}

bool isUnder(const std::string& path, std::string_view folder) {
    return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

// What a file browser would show: the root and file systems on a disk, not boot partitions or
// packages mounted as images. A container's root sits on an overlay and is still the user's.
bool isBrowsable(const platform::LinuxMount& mount) {
    if (mount.mountPoint == "/") {
        return true;
    }
    return mount.source.starts_with("/dev/") && mount.fileSystemType != "squashfs" &&
           !isUnder(mount.mountPoint, "/boot") && !isUnder(mount.mountPoint, "/snap");
}

// A file system mounted more than once (bind mounts, subvolumes) is listed once: at "/" when it
// is mounted there, else where its own top folder is mounted, else where it first appears.
std::vector<const platform::LinuxMount*>
distinctFileSystems(const std::vector<platform::LinuxMount>& mounts) {
    std::vector<const platform::LinuxMount*> chosen;
    std::map<std::string, std::size_t> positions;
    auto rank = [](const platform::LinuxMount& mount) {
        return mount.mountPoint == "/" ? 0 : mount.root == "/" ? 1 : 2;
    };
    for (const auto& mount : mounts) {
        auto [found, inserted] = positions.emplace(mount.deviceNumber, chosen.size());
        if (inserted) {
            chosen.push_back(&mount);
        } else if (rank(mount) < rank(*chosen[found->second])) {
            chosen[found->second] = &mount;
        }
    }
    return chosen;
}

std::optional<std::string> label(const platform::LinuxMount& mount,
                                 const std::map<std::string, std::string>& labels) {
    auto slash = mount.source.rfind('/');
    auto found = labels.find(mount.source.substr(slash + 1));
    if (!mount.source.starts_with("/dev/") || found == labels.end() || found->second.empty()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace

PerformanceCounters::CPU cpuTicks(const platform::LinuxCPUTimes& times) {
    return {times.user, saturatingSum({times.system, times.irq, times.softirq, times.steal}),
            saturatingSum({times.idle, times.iowait}), times.nice};
}

std::vector<PerformanceCPUCounters::PlatformDevice>
platformDevices(const platform::LinuxCPUTopology& topology, const std::vector<int>& cpuNumbers) {
    std::vector<PerformanceCPUCounters::PlatformDevice> devices;
    // Offline CPUs have no position and are left out.
    auto add = [&](int cpu, const char* cluster) {
        auto found = std::find(cpuNumbers.begin(), cpuNumbers.end(), cpu);
        if (found != cpuNumbers.end()) {
            devices.push_back(device(static_cast<int>(found - cpuNumbers.begin()), cluster));
        }
    };
    if (topology.performanceCPUs || topology.efficiencyCPUs) {
        for (int cpu : topology.performanceCPUs.value_or(std::vector<int>{})) {
            add(cpu, "P");
        }
        for (int cpu : topology.efficiencyCPUs.value_or(std::vector<int>{})) {
            add(cpu, "E");
        }
        return devices;
    }
    if (topology.capacities.empty()) {
        return devices;
    }
    auto [lowest, highest] =
        std::minmax_element(topology.capacities.begin(), topology.capacities.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; });
    if (lowest->second == highest->second) {
        return devices;
    }
    for (const auto& [cpu, capacity] : topology.capacities) {
        add(cpu, capacity == highest->second ? "P" : "E");
    }
    return devices;
}

PerformanceMemoryCounters::VMStatistics vmStatistics(const platform::LinuxMemoryInfo& info,
                                                     std::uint64_t pageSize) {
    auto value = [&](std::string_view name) { return info.value(name).value_or(0); };
    auto pages = [&](std::uint64_t bytes) { return pageSize == 0 ? 0 : bytes / pageSize; };
    std::uint64_t cached = value("Cached");
    std::uint64_t shared = value("Shmem");
    // Shared memory is counted in the page cache but belongs to the applications.
    std::uint64_t fileCache = cached > shared ? cached - shared : 0;

    std::uint64_t free = value("MemFree");
    std::uint64_t cache = saturatingSum({value("Buffers"), fileCache, value("SReclaimable")});
    // Cached is the part of the cache the kernel counts as available, so that used memory is
    // MemTotal - MemAvailable, as free(1) shows it: the rest of the cache (dirty, mapped, the
    // reserve) cannot be had at once.
    if (auto available = info.value("MemAvailable")) {
        free = std::min(free, *available);
        cache = std::min(cache, *available - free);
    }

    PerformanceMemoryCounters::VMStatistics statistics;
    statistics.free_count = pages(free);
    statistics.active_count = pages(value("Active"));
    statistics.compressor_page_count = pages(value("Zswap"));
    statistics.external_page_count = pages(cache);
    statistics.internal_page_count = pages(saturatingSum({value("AnonPages"), shared}));
    // Much kernel memory has no line of its own (vmalloc, driver and GPU buffers, ...), so wired
    // is what remains of the total: the categories then add up to it.
    std::uint64_t accounted =
        saturatingSum({statistics.free_count, statistics.external_page_count,
                       PerformanceMemoryCounters::applicationPages(statistics),
                       statistics.compressor_page_count});
    std::uint64_t total = pages(value("MemTotal"));
    statistics.wire_count = total > accounted ? total - accounted : 0;
    return statistics;
}

std::optional<PerformanceMemoryCounters::SwapUsage>
swapUsage(const platform::LinuxMemoryInfo& info) {
    auto total = info.value("SwapTotal");
    auto free = info.value("SwapFree");
    if (!total || !free) {
        return std::nullopt;
    }
    return PerformanceMemoryCounters::SwapUsage{*total, *total > *free ? *total - *free : 0};
}

std::int32_t pressureLevel(const std::optional<platform::LinuxMemoryPressure>& pressure) {
    if (!pressure) {
        return 0;
    }
    double some = pressure->some ? pressure->some->average10 : 0;
    double full = pressure->full ? pressure->full->average10 : 0;
    if (full >= 10 || some >= 40) {
        return 4;
    }
    if (full >= 2 || some >= 10) {
        return 2;
    }
    return 1;
}

std::vector<PerformanceDiskCounters::BlockStorageDriver>
blockStorageDrivers(const std::vector<platform::LinuxBlockDevice>& devices) {
    std::vector<PerformanceDiskCounters::BlockStorageDriver> drivers;
    for (const auto& disk : devices) {
        PerformanceDiskCounters::BlockStorageDriver driver;
        driver.registryEntryID = disk.deviceNumber;
        if (disk.statistics) {
            driver.statistics =
                RegistryDictionary{{"Bytes (Read)", sectorBytes(disk.statistics->readSectors)},
                                   {"Bytes (Write)", sectorBytes(disk.statistics->writeSectors)},
                                   {"Operations (Read)", disk.statistics->readOperations},
                                   {"Operations (Write)", disk.statistics->writeOperations}};
        }
        if (disk.isVirtual) {
            driver.parent = virtualDevice(disk);
        } else if (disk.hasDevice) {
            driver.parent = hardwareDevice(disk);
        }
        PerformanceDiskCounters::MediaEntry media;
        media.whole = RegistryValue(true);
        media.bsdName = RegistryValue(disk.name);
        if (disk.sizeSectors) {
            media.size = RegistryValue(sectorBytes(*disk.sizeSectors));
        }
        driver.children = std::vector{media};
        drivers.push_back(std::move(driver));
    }
    return drivers;
}

std::vector<PerformanceVolumeCounters::VolumeResources>
volumeResources(const std::vector<platform::LinuxMount>& mounts,
                const std::map<std::string, std::string>& labels,
                const CapacityReader& readCapacity) {
    std::vector<PerformanceVolumeCounters::VolumeResources> resources;
    for (const auto* chosen : distinctFileSystems(mounts)) {
        const auto& mount = *chosen;
        PerformanceVolumeCounters::VolumeResources volume;
        volume.location = mount.mountPoint;
        volume.name = label(mount, labels);
        volume.isBrowsable = isBrowsable(mount);
        volume.isLocal = !isNetworkFileSystem(mount.fileSystemType);
        volume.isRootFileSystem = mount.mountPoint == "/";
        if (*volume.isBrowsable && *volume.isLocal) {
            auto capacity = readCapacity(mount.mountPoint);
            if (!capacity) {
                continue;
            }
            volume.totalCapacity = signedBytes(capacity->totalBytes);
            volume.availableCapacityForImportantUsage = signedBytes(capacity->availableBytes);
            volume.usedCapacity = signedBytes(capacity->totalBytes > capacity->freeBytes
                                                  ? capacity->totalBytes - capacity->freeBytes
                                                  : 0);
        }
        resources.push_back(std::move(volume));
    }
    return resources;
}

bool repeatsOtherTraffic(const platform::LinuxNetworkInterface& interface) {
    return interface.isBridge || platform::isRepeatingInterfaceName(interface.name);
}

std::vector<PerformanceNetworkCounters::InterfaceAddress>
interfaceAddresses(const std::vector<platform::LinuxNetworkInterface>& interfaces,
                   const std::vector<platform::LinuxInterfaceAddress>& addresses) {
    using PerformanceNetworkCounters::AddressFamily;
    std::vector<PerformanceNetworkCounters::InterfaceAddress> entries;
    entries.reserve(interfaces.size() + addresses.size());
    for (const auto& interface : interfaces) {
        if (repeatsOtherTraffic(interface)) {
            continue;
        }
        PerformanceNetworkCounters::InterfaceAddress entry;
        entry.name = interface.name;
        entry.family = AddressFamily::link;
        entry.flags = interface.flags;
        entry.index = interface.index;
        if (interface.counters) {
            entry.data = {interface.counters->receivedBytes, interface.counters->sentBytes,
                          interface.counters->receivedPackets, interface.counters->sentPackets};
        }
        entries.push_back(std::move(entry));
    }
    for (const auto& address : addresses) {
        PerformanceNetworkCounters::InterfaceAddress entry;
        entry.name = address.name;
        entry.family = AddressFamily::ipv4;
        entry.numericHost = address.ipv4;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<PerformanceNetworkCounters::ConfigurableInterface>
configurableInterfaces(const std::vector<platform::LinuxNetworkInterface>& interfaces) {
    std::vector<PerformanceNetworkCounters::ConfigurableInterface> configurable;
    for (const auto& interface : interfaces) {
        if (interface.hardwareType != platform::linuxEthernetHardwareType ||
            (interface.flags & platform::linuxInterfaceLoopback) || interface.isTunnel ||
            repeatsOtherTraffic(interface)) {
            continue;
        }
        auto type = interface.isWireless ? PerformanceNetworkCounters::wiFiInterfaceType
                                         : PerformanceNetworkCounters::ethernetInterfaceType;
        configurable.push_back({interface.name, std::nullopt, std::string(type)});
    }
    return configurable;
}

std::vector<PerformanceGPUStatistics::Accelerator>
accelerators(const std::vector<platform::LinuxGraphicsCard>& cards) {
    std::vector<PerformanceGPUStatistics::Accelerator> accelerators;
    for (const auto& card : cards) {
        RegistryDictionary statistics;
        if (card.busyPercent) {
            statistics["Device Utilization %"] = *card.busyPercent;
        }
        if (card.videoMemoryUsedBytes) {
            statistics["In use VRAM"] = *card.videoMemoryUsedBytes;
        }
        accelerators.push_back({std::nullopt, std::move(statistics)});
    }
    return accelerators;
}

} // namespace tarvello::LinuxPerformanceRecords
