#pragma once

#include "performance/sampling/PerformanceBluetoothBatteryReader.h"
#include "performance/sampling/PerformanceSystemSources.h"
#include "performance/sampling/linux/LinuxProcessSampling.h"
#include "platform/linux/LinuxKernelStatistics.h"
#include "platform/linux/LinuxNetworkInterfaces.h"
#include "platform/linux/LinuxSystemFileReader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvello {

// What the kernel's files cannot tell, handed in by the program (which owns the bus and the
// desktop); each missing one reads nothing.
struct LinuxPerformanceServices {
    // Battery levels from the Bluetooth service, run at most once a minute off the sampling queue.
    PerformanceBluetoothBatteryReader::Source bluetoothBatteries;
    LinuxProcessSamplingServices processes;
};

// The readers over the Linux kernel's files under `root` ("/" on the machine, a fixture tree in
// tests). Within one sample each kernel file is read at most once.
class LinuxPerformanceSources final : public PerformanceSystemSources {
public:
    using InterfaceAddressReader = std::function<std::vector<platform::LinuxInterfaceAddress>()>;

    explicit LinuxPerformanceSources(std::string root = "/",
                                     LinuxPerformanceServices services = {});

    // Interface addresses come from a system call that knows nothing of the root folder.
    void setInterfaceAddressReader(InterfaceAddressReader reader) {
        interfaceAddressReader_ = std::move(reader);
    }

    void beginSample() override;
    std::optional<PerformanceCounters::CPU> readCPUTicks() override;
    std::vector<PerformanceCounters::CPU> readCPUCoreTicks() override;
    std::vector<PerformanceCPUCoreKind> readCPUCoreKinds(std::int64_t coreCount) override;
    std::optional<PerformanceCounters::LoadAverage> readLoadAverage() override;
    std::optional<double> readUptime() override;
    std::optional<PerformanceCounters::Memory> readMemory(bool includeSwapAndPressure) override;
    std::optional<PerformanceCounters::Network> readNetworkTotals() override;
    std::optional<PerformanceCounters::NetworkInterface> readNetworkInterface() override;
    std::optional<std::vector<PerformanceCounters::DiskDevice>> readDiskDevices() override;
    std::vector<PerformanceCounters::Volume> readVolumes() override;
    PerformanceCounters::GPU readGPUStatistics() override;
    bool isBatteryInstalled() override;
    std::optional<PerformanceCounters::Battery> readBattery() override;
    std::unique_ptr<PerformanceFanReading> makeFanReader() override;
    std::unique_ptr<PerformanceTemperatureSensorReading> makeTemperatureSensorReader() override;
    std::unique_ptr<PerformanceIOReportReading> makeIOReportReader() override;
    std::unique_ptr<PerformanceBluetoothDeviceReading> makeBluetoothDeviceReader() override;
    std::unique_ptr<PerformanceProcessSampling> makeProcessSampling() override;

    // Every file and folder opened so far.
    std::uint64_t fileOpenCount() const { return files_.openCount(); }

private:
    const std::optional<std::string>& kernelStatisticsText();
    const std::optional<platform::LinuxKernelStatistics>& kernelStatistics();
    const std::optional<std::vector<platform::LinuxNetworkInterface>>& networkInterfaces();

    std::string root_;
    LinuxPerformanceServices services_;
    std::uint64_t pageSize_;
    InterfaceAddressReader interfaceAddressReader_;
    platform::LinuxSystemFileReader files_;
    // This sample's readings of files that several readers need; a caller that never begins a
    // sample reads afresh every time.
    bool withinSample_ = false;
    std::optional<std::optional<std::string>> kernelStatisticsText_;
    // Parsed whole only for a reader that needs more than the total.
    std::optional<std::optional<platform::LinuxKernelStatistics>> kernelStatistics_;
    std::optional<std::optional<std::vector<platform::LinuxNetworkInterface>>> networkInterfaces_;
};

// Makes SystemPerformanceSampler::makeForThisMachine read this machine's kernel files.
void installLinuxPerformanceSources(LinuxPerformanceServices services = {});

} // namespace tarvello
