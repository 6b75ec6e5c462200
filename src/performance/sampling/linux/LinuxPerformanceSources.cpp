#include "performance/sampling/linux/LinuxPerformanceSources.h"

#include "performance/sampling/linux/LinuxBatteryRecords.h"
#include "performance/sampling/linux/LinuxFanController.h"
#include "performance/sampling/linux/LinuxIOReportLibrary.h"
#include "performance/sampling/linux/LinuxPerformanceRecords.h"
#include "performance/sampling/linux/LinuxProcessSampling.h"
#include "performance/sampling/linux/LinuxTemperatureRecords.h"
#include "platform/core/Clock.h"
#include "platform/core/ProcessInfo.h"
#include "platform/linux/LinuxSystemFiles.h"

#include "platform/linux/LinuxMemoryInfo.h"
#include "platform/linux/LinuxTemperatureSensors.h"

#include <cstdint>

namespace tarvello {

void installLinuxPerformanceSources(LinuxPerformanceServices services) {
    installMachinePerformanceSources(
        [services] { return std::make_shared<LinuxPerformanceSources>("/", services); });
}

LinuxPerformanceSources::LinuxPerformanceSources(std::string root,
                                                 LinuxPerformanceServices services)
    : root_(std::move(root)), services_(std::move(services)), pageSize_(platform::memoryPageSize()),
      interfaceAddressReader_(platform::readIPv4InterfaceAddresses), files_(root_) {}

void LinuxPerformanceSources::beginSample() {
    withinSample_ = true;
    kernelStatisticsText_.reset();
    kernelStatistics_.reset();
    networkInterfaces_.reset();
}

const std::optional<std::string>& LinuxPerformanceSources::kernelStatisticsText() {
    if (!kernelStatisticsText_ || !withinSample_) {
        kernelStatisticsText_ = platform::readKernelStatisticsText(files_);
        kernelStatistics_.reset();
    }
    return *kernelStatisticsText_;
}

const std::optional<platform::LinuxKernelStatistics>& LinuxPerformanceSources::kernelStatistics() {
    const auto& text = kernelStatisticsText();
    if (!kernelStatistics_) {
        kernelStatistics_ =
            text ? std::optional(platform::parseKernelStatistics(*text)) : std::nullopt;
    }
    return *kernelStatistics_;
}

const std::optional<std::vector<platform::LinuxNetworkInterface>>&
LinuxPerformanceSources::networkInterfaces() {
    if (!networkInterfaces_ || !withinSample_) {
        // Both readers leave repeating interfaces and the loopback out of what they count.
        networkInterfaces_ =
            platform::readNetworkInterfaces(files_, platform::LinuxInterfaceDetail::counted);
    }
    return *networkInterfaces_;
}

std::optional<PerformanceCounters::CPU> LinuxPerformanceSources::readCPUTicks() {
    // The total alone: a sample without per-core figures parses no core line.
    const auto& text = kernelStatisticsText();
    auto total = text ? platform::parseCPUTotal(*text) : std::nullopt;
    if (!total) {
        return std::nullopt;
    }
    return LinuxPerformanceRecords::cpuTicks(*total);
}

std::vector<PerformanceCounters::CPU> LinuxPerformanceSources::readCPUCoreTicks() {
    std::vector<PerformanceCounters::CPU> cores;
    if (const auto& statistics = kernelStatistics()) {
        for (const auto& core : statistics->cores) {
            cores.push_back(LinuxPerformanceRecords::cpuTicks(core));
        }
    }
    return cores;
}

std::vector<PerformanceCPUCoreKind> LinuxPerformanceSources::readCPUCoreKinds(std::int64_t count) {
    if (count <= 0) {
        return {};
    }
    // The per-core ticks list online CPUs only; their numbers say which core each position is.
    const auto& statistics = kernelStatistics();
    std::vector<int> numbers;
    if (statistics && statistics->coreNumbers.size() == static_cast<std::size_t>(count)) {
        numbers = statistics->coreNumbers;
    } else {
        for (std::int64_t cpu = 0; cpu < count && cpu <= INT32_MAX; ++cpu) {
            numbers.push_back(static_cast<int>(cpu));
        }
    }
    auto topology = platform::readCPUTopology(root_, numbers);
    return PerformanceCPUCounters::cpuCoreKindsFromPlatformDevices(
        count, LinuxPerformanceRecords::platformDevices(topology, numbers));
}

std::optional<PerformanceCounters::LoadAverage> LinuxPerformanceSources::readLoadAverage() {
    return PerformanceCPUCounters::loadAverageFromSamples(platform::readLoadAverages(files_));
}

std::optional<double> LinuxPerformanceSources::readUptime() {
    const auto& statistics = kernelStatistics();
    return PerformanceCPUCounters::uptimeFromBootTime(
        statistics ? statistics->bootTime : std::nullopt, platform::Clock::current().now());
}

std::optional<PerformanceCounters::Memory>
LinuxPerformanceSources::readMemory(bool includeSwapAndPressure) {
    auto info = platform::readMemoryInfo(files_);
    if (!info) {
        return std::nullopt;
    }
    std::optional<PerformanceMemoryCounters::SwapUsage> swap;
    std::optional<std::int32_t> pressure;
    if (includeSwapAndPressure) {
        swap = LinuxPerformanceRecords::swapUsage(*info);
        pressure = LinuxPerformanceRecords::pressureLevel(platform::readMemoryPressure(files_));
    }
    return PerformanceMemoryCounters::memoryCounters(
        LinuxPerformanceRecords::vmStatistics(*info, pageSize_), pageSize_,
        info->value("MemTotal").value_or(0), swap, pressure);
}

std::optional<PerformanceCounters::Network> LinuxPerformanceSources::readNetworkTotals() {
    const auto& interfaces = networkInterfaces();
    if (!interfaces) {
        return std::nullopt;
    }
    return PerformanceNetworkCounters::networkTotals(
        LinuxPerformanceRecords::interfaceAddresses(*interfaces, {}));
}

std::optional<PerformanceCounters::NetworkInterface>
LinuxPerformanceSources::readNetworkInterface() {
    auto primary = platform::readDefaultRouteInterface(files_);
    const auto& interfaces = networkInterfaces();
    if (!interfaces) {
        return std::nullopt;
    }
    auto entries =
        LinuxPerformanceRecords::interfaceAddresses(*interfaces, interfaceAddressReader_());
    auto named = PerformanceNetworkCounters::namedInterfaces(
        LinuxPerformanceRecords::configurableInterfaces(*interfaces), entries);
    return PerformanceNetworkCounters::networkInterface(primary, named);
}

std::optional<std::vector<PerformanceCounters::DiskDevice>>
LinuxPerformanceSources::readDiskDevices() {
    auto devices = platform::readBlockDevices(files_);
    if (!devices) {
        return std::nullopt;
    }
    return PerformanceDiskCounters::diskDevicesFromDrivers(
        LinuxPerformanceRecords::blockStorageDrivers(*devices));
}

std::vector<PerformanceCounters::Volume> LinuxPerformanceSources::readVolumes() {
    auto mounts = platform::readMountTable(files_);
    if (!mounts) {
        return {};
    }
    auto resources = LinuxPerformanceRecords::volumeResources(
        *mounts, platform::readVolumeLabels(files_), [this](const std::string& mountPoint) {
            return platform::readFileSystemCapacity(platform::systemPath(root_, mountPoint));
        });
    return PerformanceVolumeCounters::volumesFromResources(resources);
}

PerformanceCounters::GPU LinuxPerformanceSources::readGPUStatistics() {
    auto cards = platform::readGraphicsCards(files_);
    if (!cards) {
        return {};
    }
    return PerformanceGPUStatistics::gpuStatisticsFromAccelerators(
        LinuxPerformanceRecords::accelerators(*cards));
}

// Both read with a file layer of their own: whether a battery is installed may be asked from
// any thread, and the battery is read once a minute.
bool LinuxPerformanceSources::isBatteryInstalled() {
    platform::LinuxSystemFileReader files(root_);
    auto supplies = platform::readPowerSupplies(files);
    return supplies && PerformanceBatteryReader::isBatteryInstalled(
                           LinuxBatteryRecords::batteryService(*supplies));
}

std::optional<PerformanceCounters::Battery> LinuxPerformanceSources::readBattery() {
    platform::LinuxSystemFileReader files(root_);
    auto supplies = platform::readPowerSupplies(files);
    if (!supplies) {
        return std::nullopt;
    }
    return PerformanceBatteryReader::readBattery(
        LinuxBatteryRecords::batteryService(*supplies),
        PerformanceBatteryReader::powerSourceInfo(LinuxBatteryRecords::powerSources(*supplies)));
}

std::unique_ptr<PerformanceFanReading> LinuxPerformanceSources::makeFanReader() {
    return std::make_unique<PerformanceSMCFanReader>(std::make_shared<LinuxFanController>(root_));
}

// The reader keeps its own file layer: it lives and goes with the thermal option.
std::unique_ptr<PerformanceTemperatureSensorReading>
LinuxPerformanceSources::makeTemperatureSensorReader() {
    auto files = std::make_shared<platform::LinuxSystemFileReader>(root_);
    return PerformanceTemperatureSensors::makeReader([files] {
        return std::optional(
            LinuxTemperatureRecords::temperatureServices(platform::readTemperatureInputs(*files)));
    });
}

std::unique_ptr<PerformanceIOReportReading> LinuxPerformanceSources::makeIOReportReader() {
    return std::make_unique<PerformanceIOReportReader>(makeLinuxIOReportLibrary(root_));
}

// Devices that power themselves (scope Device: mice, keyboards, pads) stand in for the HID
// services; the Bluetooth service's levels stand in for the profiler's report.
std::unique_ptr<PerformanceBluetoothDeviceReading>
LinuxPerformanceSources::makeBluetoothDeviceReader() {
    auto reader = std::make_shared<PerformanceBluetoothBatteryReader>(services_.bluetoothBatteries);
    auto files = std::make_shared<platform::LinuxSystemFileReader>(root_);
    return PerformanceBluetoothBatteries::makeDeviceReading(std::move(reader), [files] {
        auto supplies = platform::readPowerSupplies(*files);
        return PerformanceBluetoothBatteries::hidBatteryDevices(
            supplies ? LinuxBatteryRecords::deviceBatteries(*supplies)
                     : std::vector<PerformanceBluetoothBatteries::HIDBatteryService>{});
    });
}

std::unique_ptr<PerformanceProcessSampling> LinuxPerformanceSources::makeProcessSampling() {
    return std::make_unique<LinuxProcessSampling>(
        root_, platform::ProcessInfo::current().processIdentifier(), services_.processes);
}

} // namespace tarvello
