#include "diagnostics/MachineDeviceFacts.h"

#include "performance/sampling/PerformanceSystemSources.h"
#include "platform/core/ProcessResources.h"
#include "platform/desktop/Displays.h"

#include <fstream>

namespace tarvello {

namespace {

constexpr std::streamsize maximumModelFileSize = 4096;

bool holdsAFigure(const PerformanceCounters::GPU& gpu) {
    return gpu.usagePercent || gpu.rendererUsagePercent || gpu.tilerUsagePercent ||
           gpu.memoryUsedBytes || gpu.memoryAllocatedBytes || gpu.coreCount;
}

} // namespace

std::string readHardwareModel(const std::vector<std::string>& files) {
    for (const auto& path : files) {
        std::ifstream file(path, std::ios::binary);
        std::string raw(static_cast<std::size_t>(maximumModelFileSize), '\0');
        if (!file.read(raw.data(), maximumModelFileSize) && file.gcount() <= 0) {
            continue;
        }
        raw.resize(static_cast<std::size_t>(file.gcount()));
        if (auto model = filterHardwareModel(raw); model != "unknown") {
            return model;
        }
    }
    return "unknown";
}

DeviceFacts readDeviceFacts() {
    auto sources = makeMachinePerformanceSources();
    DeviceFacts facts;
    facts.batteryInstalled = sources->isBatteryInstalled();
    if (auto fans = sources->makeFanReader()) {
        facts.fanCount = fans->readFans().size();
    }
    if (auto sensors = sources->makeTemperatureSensorReader()) {
        facts.temperatureSensorRead = !sensors->readSensors().empty();
    }
    facts.gpuStatisticsHoldAFigure = holdsAFigure(sources->readGPUStatistics());
    facts.hardwareModel = readHardwareModel();
    facts.physicalMemoryBytes = platform::physicalMemoryBytes();
    facts.screenCount = platform::Displays::screens().size();
    return facts;
}

} // namespace tarvello
