#include "performance/sampling/PerformanceSystemSources.h"

#include <mutex>

namespace tarvello {

namespace {

class UnavailableSystemSources final : public PerformanceSystemSources {
public:
    std::optional<PerformanceCounters::CPU> readCPUTicks() override { return std::nullopt; }
    std::vector<PerformanceCounters::CPU> readCPUCoreTicks() override { return {}; }
    std::vector<PerformanceCPUCoreKind> readCPUCoreKinds(std::int64_t) override { return {}; }
    std::optional<PerformanceCounters::LoadAverage> readLoadAverage() override {
        return std::nullopt;
    }
    std::optional<double> readUptime() override { return std::nullopt; }
    std::optional<PerformanceCounters::Memory> readMemory(bool) override { return std::nullopt; }
    std::optional<PerformanceCounters::Network> readNetworkTotals() override {
        return std::nullopt;
    }
    std::optional<PerformanceCounters::NetworkInterface> readNetworkInterface() override {
        return std::nullopt;
    }
    std::optional<std::vector<PerformanceCounters::DiskDevice>> readDiskDevices() override {
        return std::nullopt;
    }
    std::vector<PerformanceCounters::Volume> readVolumes() override { return {}; }
    PerformanceCounters::GPU readGPUStatistics() override { return {}; }
    bool isBatteryInstalled() override { return false; }
    std::optional<PerformanceCounters::Battery> readBattery() override { return std::nullopt; }
    std::unique_ptr<PerformanceFanReading> makeFanReader() override {
        return makeUnavailableFanReader();
    }
    std::unique_ptr<PerformanceTemperatureSensorReading> makeTemperatureSensorReader() override {
        return makeUnavailableTemperatureSensorReader();
    }
    std::unique_ptr<PerformanceIOReportReading> makeIOReportReader() override {
        return makeUnavailableIOReportReader();
    }
    std::unique_ptr<PerformanceBluetoothDeviceReading> makeBluetoothDeviceReader() override {
        return makeUnavailableBluetoothDeviceReader();
    }
    std::unique_ptr<PerformanceProcessSampling> makeProcessSampling() override {
        return makeUnavailableProcessSampling();
    }
};

struct MachineSourcesFactory {
    std::mutex mutex;
    PerformanceSystemSourcesFactory factory;
};

MachineSourcesFactory& machineSourcesFactory() {
    static MachineSourcesFactory shared;
    return shared;
}

} // namespace

void installMachinePerformanceSources(PerformanceSystemSourcesFactory factory) {
    auto& shared = machineSourcesFactory();
    std::lock_guard lock(shared.mutex);
    shared.factory = std::move(factory);
}

std::shared_ptr<PerformanceSystemSources> makeMachinePerformanceSources() {
    PerformanceSystemSourcesFactory factory;
    {
        auto& shared = machineSourcesFactory();
        std::lock_guard lock(shared.mutex);
        factory = shared.factory;
    }
    if (auto sources = factory ? factory() : nullptr) {
        return sources;
    }
    return std::make_shared<UnavailableSystemSources>();
}

} // namespace tarvello
