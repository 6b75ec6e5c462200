#include "performance/sampling/PerformanceSnapshotDerivation.h"

#include "performance/sampling/PerformanceSnapshotListOrder.h"
#include "platform/text/StringComparison.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tarvello::PerformanceSnapshotDerivation {

namespace {

using Counters = PerformanceCounters;

// A counter that went backwards (reset, replaced device, reused identifier) has no difference.
std::optional<double> difference(std::uint64_t current, std::uint64_t previous) {
    if (current < previous) {
        return std::nullopt;
    }
    return static_cast<double>(current - previous);
}

std::uint64_t differenceOrZero(std::uint64_t current, std::uint64_t previous) {
    return current >= previous ? current - previous : 0;
}

std::optional<double> rate(std::uint64_t current, std::uint64_t previous,
                           std::optional<double> interval) {
    if (!interval || !(*interval > 0)) {
        return std::nullopt;
    }
    auto delta = difference(current, previous);
    if (!delta) {
        return std::nullopt;
    }
    return *delta / *interval;
}

std::optional<double> rate(std::optional<std::uint64_t> current,
                           std::optional<std::uint64_t> previous, std::optional<double> interval) {
    if (!current || !previous) {
        return std::nullopt;
    }
    return rate(*current, *previous, interval);
}

std::uint64_t busyTicks(const Counters::CPU& cpu) {
    return cpu.userTicks + cpu.systemTicks + cpu.niceTicks;
}

std::uint64_t totalTicks(const Counters::CPU& cpu) {
    return busyTicks(cpu) + cpu.idleTicks;
}

std::optional<double> busyPercent(const Counters::CPU& previous, const Counters::CPU& current) {
    auto previousTotal = totalTicks(previous);
    auto currentTotal = totalTicks(current);
    if (previousTotal >= currentTotal) {
        return std::nullopt;
    }
    double busy = static_cast<double>(differenceOrZero(busyTicks(current), busyTicks(previous)));
    return busy / static_cast<double>(currentTotal - previousTotal) * 100.0;
}

void deriveCPU(const Counters* previous, const Counters& current, PerformanceSnapshot& snapshot) {
    if (previous) {
        snapshot.cpuUsagePercent = busyPercent(previous->cpu, current.cpu);
        const auto& was = previous->cpu;
        const auto& now = current.cpu;
        double user = static_cast<double>(
            differenceOrZero(now.userTicks + now.niceTicks, was.userTicks + was.niceTicks));
        double system = static_cast<double>(differenceOrZero(now.systemTicks, was.systemTicks));
        double idle = static_cast<double>(differenceOrZero(now.idleTicks, was.idleTicks));
        double sum = user + system + idle;
        if (sum > 0) {
            snapshot.cpuUserUsagePercent = user / sum * 100.0;
            snapshot.cpuSystemUsagePercent = system / sum * 100.0;
            snapshot.cpuIdleUsagePercent = idle / sum * 100.0;
        }
    }

    snapshot.cpuCoreUsagePercents.assign(current.cpuCores.size(), std::nullopt);
    if (previous && previous->cpuCores.size() == current.cpuCores.size()) {
        for (std::size_t core = 0; core < current.cpuCores.size(); ++core) {
            snapshot.cpuCoreUsagePercents[core] =
                busyPercent(previous->cpuCores[core], current.cpuCores[core]);
        }
    }
    snapshot.cpuCoreKinds = current.cpuCoreKinds;

    const auto& cores = snapshot.cpuCoreUsagePercents;
    if (cores.empty() || cores.size() != snapshot.cpuCoreKinds.size()) {
        return;
    }
    auto meanOfKind = [&](PerformanceCPUCoreKind kind) -> std::optional<double> {
        double sum = 0;
        int count = 0;
        for (std::size_t core = 0; core < cores.size(); ++core) {
            if (snapshot.cpuCoreKinds[core] == kind && cores[core] && std::isfinite(*cores[core])) {
                sum += *cores[core];
                ++count;
            }
        }
        return count > 0 ? std::optional<double>(sum / count) : std::nullopt;
    };
    snapshot.cpuPerformanceCoreUsagePercent = meanOfKind(PerformanceCPUCoreKind::performance);
    snapshot.cpuEfficiencyCoreUsagePercent = meanOfKind(PerformanceCPUCoreKind::efficiency);
}

// Without a GPU figure the per-process GPU shares stand in, each clamped to (0, 100].
std::optional<double> gpuUsage(const Counters* previous, const Counters& current,
                               const std::vector<PerformanceProcessSnapshot>& processes) {
    if (current.gpu.usagePercent) {
        return current.gpu.usagePercent;
    }
    if (current.processes.empty()) {
        return std::nullopt;
    }
    double sum = 0;
    for (const auto& process : processes) {
        double share = process.gpuUsagePercent.value_or(0);
        if (std::isfinite(share) && share > 0) {
            sum += std::min(share, 100.0);
        }
    }
    if (sum > 0) {
        return std::min(sum, 100.0);
    }
    if (previous && !previous->processes.empty()) {
        return 0.0;
    }
    return std::nullopt;
}

// What the interfaces counted in both readings moved between them; an interface whose counter
// went back (reset, or another interface under its name and index) is left out alone.
Counters::Network interfaceChanges(const std::vector<Counters::InterfaceTotals>& was,
                                   const std::vector<Counters::InterfaceTotals>& now) {
    Counters::Network changes;
    for (const auto& interface : now) {
        auto before = std::find_if(was.begin(), was.end(), [&](const auto& candidate) {
            return candidate.name == interface.name && candidate.index == interface.index;
        });
        if (before == was.end() || interface.receivedBytes < before->receivedBytes ||
            interface.sentBytes < before->sentBytes ||
            interface.receivedPackets < before->receivedPackets ||
            interface.sentPackets < before->sentPackets) {
            continue;
        }
        changes.receivedBytes += interface.receivedBytes - before->receivedBytes;
        changes.sentBytes += interface.sentBytes - before->sentBytes;
        changes.receivedPackets += interface.receivedPackets - before->receivedPackets;
        changes.sentPackets += interface.sentPackets - before->sentPackets;
    }
    return changes;
}

void deriveNetwork(const Counters* previous, const Counters& current,
                   std::optional<double> interval, PerformanceSnapshot& snapshot) {
    snapshot.receivedBytes = current.network.receivedBytes;
    snapshot.sentBytes = current.network.sentBytes;
    if (!previous) {
        return;
    }
    if (previous->network.interfaces && current.network.interfaces) {
        auto changes = interfaceChanges(*previous->network.interfaces, *current.network.interfaces);
        snapshot.receivedBytesPerSecond = rate(changes.receivedBytes, 0, interval);
        snapshot.sentBytesPerSecond = rate(changes.sentBytes, 0, interval);
        snapshot.receivedPacketsPerSecond = rate(changes.receivedPackets, 0, interval);
        snapshot.sentPacketsPerSecond = rate(changes.sentPackets, 0, interval);
        return;
    }
    const auto& was = previous->network;
    const auto& now = current.network;
    snapshot.receivedBytesPerSecond = rate(now.receivedBytes, was.receivedBytes, interval);
    snapshot.sentBytesPerSecond = rate(now.sentBytes, was.sentBytes, interval);
    snapshot.receivedPacketsPerSecond = rate(now.receivedPackets, was.receivedPackets, interval);
    snapshot.sentPacketsPerSecond = rate(now.sentPackets, was.sentPackets, interval);
}

void addRate(std::optional<double>& total, std::optional<double> rate) {
    if (rate) {
        total = total.value_or(0) + std::max(*rate, 0.0);
    }
}

void deriveDisks(const Counters* previous, const Counters& current, std::optional<double> interval,
                 PerformanceSnapshot& snapshot) {
    std::unordered_map<std::uint64_t, const Counters::DiskDevice*> previousDevices;
    if (previous) {
        previousDevices.reserve(previous->diskDevices.size());
        for (const auto& device : previous->diskDevices) {
            previousDevices.emplace(device.registryEntryID, &device);
        }
    }
    snapshot.diskDevices.reserve(current.diskDevices.size());
    for (const auto& device : current.diskDevices) {
        PerformanceDiskDeviceSnapshot disk;
        disk.registryEntryID = device.registryEntryID;
        disk.displayName = device.displayName;
        disk.modelName = device.modelName;
        disk.bsdName = device.bsdName;
        disk.interconnect = device.interconnect;
        disk.location = device.location;
        disk.totalBytes = device.totalBytes;
        disk.readBytes = device.readBytes;
        disk.writtenBytes = device.writtenBytes;
        auto found = previousDevices.find(device.registryEntryID);
        if (found != previousDevices.end()) {
            const auto& was = *found->second;
            disk.readBytesPerSecond = rate(device.readBytes, was.readBytes, interval);
            disk.writtenBytesPerSecond = rate(device.writtenBytes, was.writtenBytes, interval);
            disk.readOperationsPerSecond =
                rate(device.readOperations, was.readOperations, interval);
            disk.writeOperationsPerSecond =
                rate(device.writeOperations, was.writeOperations, interval);
        }
        snapshot.diskReadBytes += device.readBytes;
        snapshot.diskWrittenBytes += device.writtenBytes;
        addRate(snapshot.diskReadBytesPerSecond, disk.readBytesPerSecond);
        addRate(snapshot.diskWrittenBytesPerSecond, disk.writtenBytesPerSecond);
        addRate(snapshot.diskReadOperationsPerSecond, disk.readOperationsPerSecond);
        addRate(snapshot.diskWriteOperationsPerSecond, disk.writeOperationsPerSecond);
        snapshot.diskDevices.push_back(std::move(disk));
    }
    sortSnapshotDiskDevices(snapshot.diskDevices);
    snapshot.diskSamplingState = current.diskSamplingState;
}

void copyReadings(const Counters& current, PerformanceSnapshot& snapshot) {
    snapshot.processCount = current.processCount;
    snapshot.threadCount = current.threadCount;
    snapshot.uptimeSeconds = current.uptimeSeconds;
    snapshot.loadAverage = current.loadAverage;
    snapshot.volumes = current.volumes;
    snapshot.fans = current.fans;
    snapshot.bluetoothDevices = current.bluetoothDevices;
    snapshot.battery = current.battery;
    snapshot.networkInterface = current.networkInterface;
    if (const auto& power = current.power) {
        snapshot.cpuPowerWatts = power->cpuWatts;
        snapshot.gpuPowerWatts = power->gpuWatts;
    }
    if (const auto& frequency = current.frequency) {
        snapshot.cpuPerformanceCoreFrequencyMHz = frequency->pCoreMHz;
        snapshot.cpuEfficiencyCoreFrequencyMHz = frequency->eCoreMHz;
        snapshot.gpuFrequencyMHz = frequency->gpuMHz;
    }
}

void deriveTemperatures(const Counters& current, PerformanceSnapshot& snapshot) {
    auto raise = [](std::optional<double>& hottest, double temperature) {
        if (!hottest || temperature > *hottest) {
            hottest = temperature;
        }
    };
    double sum = 0;
    for (const auto& sensor : current.temperatureSensors) {
        snapshot.temperatureSensors.push_back(
            {sensor.identifier, sensor.name, sensor.category, sensor.temperatureCelsius});
        if (sensor.category == "CPU") {
            raise(snapshot.cpuTemperatureCelsius, sensor.temperatureCelsius);
        } else if (sensor.category == "GPU") {
            raise(snapshot.gpuTemperatureCelsius, sensor.temperatureCelsius);
        } else if (sensor.category == "Storage") {
            raise(snapshot.diskTemperatureCelsius, sensor.temperatureCelsius);
        }
        raise(snapshot.maximumTemperatureCelsius, sensor.temperatureCelsius);
        sum += sensor.temperatureCelsius;
    }
    auto count = current.temperatureSensors.size();
    snapshot.temperatureSensorCount = static_cast<std::int64_t>(count);
    if (count > 0) {
        snapshot.averageTemperatureCelsius = sum / static_cast<double>(count);
    }
    sortTemperatureSensors(snapshot.temperatureSensors);
}

std::optional<double> timeShare(std::optional<std::uint64_t> currentNanos,
                                std::optional<std::uint64_t> previousNanos,
                                std::optional<double> interval) {
    auto perSecond = rate(currentNanos, previousNanos, interval);
    if (!perSecond) {
        return std::nullopt;
    }
    return *perSecond / 1'000'000'000.0 * 100.0;
}

PerformanceProcessSnapshot deriveProcess(const Counters::Process& process,
                                         const Counters::Process* previous,
                                         std::optional<double> interval) {
    PerformanceProcessSnapshot snapshot;
    snapshot.processIdentifier = process.processIdentifier;
    snapshot.name = process.name;
    snapshot.kind = process.kind;
    snapshot.bundleIdentifier = process.bundleIdentifier;
    snapshot.bundlePath = process.bundlePath;
    snapshot.executablePath = process.executablePath;
    snapshot.memoryFootprintBytes = process.memoryFootprintBytes;
    snapshot.receivedBytes = process.receivedBytes;
    snapshot.sentBytes = process.sentBytes;
    snapshot.diskReadBytes = process.diskReadBytes.value_or(0);
    snapshot.diskWrittenBytes = process.diskWrittenBytes.value_or(0);
    if (!previous) {
        return snapshot;
    }
    snapshot.cpuUsagePercent =
        timeShare(process.totalCPUTimeNanos, previous->totalCPUTimeNanos, interval);
    snapshot.gpuUsagePercent =
        timeShare(process.totalGPUTimeNanos, previous->totalGPUTimeNanos, interval);
    snapshot.receivedBytesPerSecond =
        rate(process.receivedBytes, previous->receivedBytes, interval);
    snapshot.sentBytesPerSecond = rate(process.sentBytes, previous->sentBytes, interval);
    snapshot.diskReadBytesPerSecond =
        rate(process.diskReadBytes, previous->diskReadBytes, interval);
    snapshot.diskWrittenBytesPerSecond =
        rate(process.diskWrittenBytes, previous->diskWrittenBytes, interval);
    return snapshot;
}

std::vector<PerformanceProcessSnapshot>
deriveProcesses(const Counters* previous, const Counters& current, std::optional<double> interval) {
    std::unordered_map<std::int32_t, const Counters::Process*> previousProcesses;
    if (previous) {
        previousProcesses.reserve(previous->processes.size());
        for (const auto& process : previous->processes) {
            previousProcesses.emplace(process.processIdentifier, &process);
        }
    }
    std::vector<PerformanceProcessSnapshot> processes;
    processes.reserve(current.processes.size());
    for (const auto& process : current.processes) {
        auto found = previousProcesses.find(process.processIdentifier);
        processes.push_back(deriveProcess(
            process, found == previousProcesses.end() ? nullptr : found->second, interval));
    }
    std::stable_sort(processes.begin(), processes.end(), processGoesBefore);
    return processes;
}

} // namespace

bool processGoesBefore(const PerformanceProcessSnapshot& a, const PerformanceProcessSnapshot& b) {
    double shareA = a.cpuUsagePercent.value_or(-1);
    double shareB = b.cpuUsagePercent.value_or(-1);
    if (shareA != shareB) {
        return shareA > shareB;
    }
    if (a.memoryFootprintBytes != b.memoryFootprintBytes) {
        return a.memoryFootprintBytes > b.memoryFootprintBytes;
    }
    return platform::localizedCaseInsensitiveCompare(a.name, b.name) < 0;
}

PerformanceSnapshot derive(const std::optional<PerformanceCounters>& previousCounters,
                           const PerformanceCounters& current) {
    const Counters* previous = previousCounters ? &*previousCounters : nullptr;
    std::optional<double> interval;
    if (previous) {
        interval = current.timestamp.secondsSince(previous->timestamp);
    }

    PerformanceSnapshot snapshot;
    snapshot.timestamp = current.timestamp;
    deriveCPU(previous, current, snapshot);

    const auto& gpu = current.gpu;
    snapshot.gpuRendererUsagePercent = gpu.rendererUsagePercent;
    snapshot.gpuTilerUsagePercent = gpu.tilerUsagePercent;
    snapshot.gpuMemoryUsedBytes = gpu.memoryUsedBytes;
    snapshot.gpuMemoryAllocatedBytes = gpu.memoryAllocatedBytes;
    snapshot.gpuCoreCount = gpu.coreCount;
    snapshot.gpuDeviceCount = gpu.deviceCount;

    const auto& memory = current.memory;
    snapshot.memoryUsedBytes = memory.usedBytes;
    snapshot.memoryTotalBytes = memory.totalBytes;
    snapshot.memoryAppBytes = memory.appBytes;
    snapshot.memoryWiredBytes = memory.wiredBytes;
    snapshot.memoryCompressedBytes = memory.compressedBytes;
    snapshot.memoryCachedBytes = memory.cachedBytes;
    snapshot.memoryFreeBytes = memory.freeBytes;
    snapshot.memorySwapUsedBytes = memory.swapUsedBytes;
    snapshot.memorySwapTotalBytes = memory.swapTotalBytes;
    snapshot.memoryPressureLevel = memoryPressureLevelFromKernelLevel(memory.pressureLevel);

    deriveNetwork(previous, current, interval, snapshot);
    deriveDisks(previous, current, interval, snapshot);
    copyReadings(current, snapshot);
    deriveTemperatures(current, snapshot);
    snapshot.processes = deriveProcesses(previous, current, interval);
    snapshot.gpuUsagePercent = gpuUsage(previous, current, snapshot.processes);
    return snapshot;
}

} // namespace tarvello::PerformanceSnapshotDerivation
