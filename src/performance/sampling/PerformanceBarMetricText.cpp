#include "performance/sampling/PerformanceBarMetricText.h"

#include "performance/sampling/PerformanceFormatting.h"

#include <cmath>

namespace tarvello {

namespace {

using M = PerformanceBarMetric;

// A share whose quotient is infinite or not a number counts as absent.
std::optional<double> share(double part, double whole) {
    double percent = part / whole * 100.0;
    return std::isfinite(percent) ? std::optional<double>(percent) : std::nullopt;
}

std::optional<double> gpuMemoryShare(const PerformanceSnapshot& snapshot) {
    if (!snapshot.gpuMemoryUsedBytes || !snapshot.gpuMemoryAllocatedBytes ||
        *snapshot.gpuMemoryAllocatedBytes == 0) {
        return std::nullopt;
    }
    return share(static_cast<double>(*snapshot.gpuMemoryUsedBytes),
                 static_cast<double>(*snapshot.gpuMemoryAllocatedBytes));
}

std::optional<double> memoryShare(const PerformanceSnapshot& snapshot) {
    if (snapshot.memoryTotalBytes == 0) {
        return std::nullopt;
    }
    return share(static_cast<double>(snapshot.memoryUsedBytes),
                 static_cast<double>(snapshot.memoryTotalBytes));
}

std::optional<double> storageShare(const PerformanceSnapshot& snapshot) {
    auto volume = snapshot.primaryVolume();
    if (!volume || volume->totalBytes == 0) {
        return std::nullopt;
    }
    if (volume->usedBytes) {
        auto used = static_cast<double>(*volume->usedBytes);
        return share(used, used + static_cast<double>(volume->freeBytes));
    }
    std::uint64_t used =
        volume->freeBytes > volume->totalBytes ? 0 : volume->totalBytes - volume->freeBytes;
    return share(static_cast<double>(used), static_cast<double>(volume->totalBytes));
}

std::string pressureWord(PerformanceMemoryPressureLevel level) {
    switch (level) {
    case PerformanceMemoryPressureLevel::normal:
        return "OK";
    case PerformanceMemoryPressureLevel::warning:
        return "WARN";
    case PerformanceMemoryPressureLevel::critical:
        return "CRIT";
    case PerformanceMemoryPressureLevel::unknown:
        break;
    }
    return "--";
}

std::string batteryStatusWord(const std::optional<PerformanceBatterySnapshot>& battery) {
    if (!battery) {
        return "--";
    }
    if (battery->isFullyCharged) {
        return "FULL";
    }
    if (battery->isCharging) {
        return "CHARGE";
    }
    return battery->isConnectedToPower ? "AC" : "BAT";
}

std::string batteryTime(const std::optional<PerformanceBatterySnapshot>& battery) {
    if (!battery) {
        return "--";
    }
    return formatBatteryTimeRemaining(battery->isCharging ? battery->timeToFullMinutes
                                                          : battery->timeToEmptyMinutes);
}

template <class Field>
std::optional<double> batteryValue(const std::optional<PerformanceBatterySnapshot>& battery,
                                   Field field) {
    return battery ? (*battery).*field : std::nullopt;
}

std::string fanSpeedText(std::optional<double> rpm) {
    if (!rpm || !std::isfinite(*rpm) || *rpm < 0) {
        return "--";
    }
    return formatCompactCount(*rpm);
}

std::string countText(std::optional<std::int64_t> count) {
    if (!count || *count < 0) {
        return "--";
    }
    return formatCompactCount(static_cast<double>(*count));
}

std::optional<double> loadValue(const PerformanceSnapshot& snapshot,
                                double PerformanceLoadAverageSnapshot::*field) {
    return snapshot.loadAverage ? std::optional<double>((*snapshot.loadAverage).*field)
                                : std::nullopt;
}

std::string valueText(M metric, const PerformanceSnapshot& s) {
    auto bytes = [](std::uint64_t value) {
        return formatPerformanceBytes(static_cast<double>(value));
    };
    switch (metric) {
    case M::cpuUsage:
        return formatCompactPercent(s.cpuUsagePercent);
    case M::cpuUser:
        return formatCompactPercent(s.cpuUserUsagePercent);
    case M::cpuSystem:
        return formatCompactPercent(s.cpuSystemUsagePercent);
    case M::cpuIdle:
        return formatCompactPercent(s.cpuIdleUsagePercent);
    case M::cpuPerformanceCores:
        return formatCompactPercent(s.cpuPerformanceCoreUsagePercent);
    case M::cpuEfficiencyCores:
        return formatCompactPercent(s.cpuEfficiencyCoreUsagePercent);
    case M::gpuUsage:
        return formatCompactPercent(s.gpuUsagePercent);
    case M::gpuRenderer:
        return formatCompactPercent(s.gpuRendererUsagePercent);
    case M::gpuTiler:
        return formatCompactPercent(s.gpuTilerUsagePercent);
    case M::gpuMemory:
        return formatCompactPercent(gpuMemoryShare(s));
    case M::memoryUsage:
        return formatCompactPercent(memoryShare(s));
    case M::memoryApp:
        return bytes(s.memoryAppBytes);
    case M::memoryWired:
        return bytes(s.memoryWiredBytes);
    case M::memoryCompressed:
        return bytes(s.memoryCompressedBytes);
    case M::memoryCached:
        return bytes(s.memoryCachedBytes);
    case M::memoryFree:
        return bytes(s.memoryFreeBytes);
    case M::memorySwap:
        return bytes(s.memorySwapUsedBytes);
    case M::memoryPressure:
        return pressureWord(s.memoryPressureLevel);
    case M::networkDownload:
        return formatPerformanceByteRate(s.receivedBytesPerSecond);
    case M::networkUpload:
        return formatPerformanceByteRate(s.sentBytesPerSecond);
    case M::networkDownloadPackets:
        return formatCompactCountRate(s.receivedPacketsPerSecond);
    case M::networkUploadPackets:
        return formatCompactCountRate(s.sentPacketsPerSecond);
    case M::diskRead:
        return formatPerformanceByteRate(s.diskReadBytesPerSecond);
    case M::diskWrite:
        return formatPerformanceByteRate(s.diskWrittenBytesPerSecond);
    case M::diskReadOperations:
        return formatCompactCountRate(s.diskReadOperationsPerSecond);
    case M::diskWriteOperations:
        return formatCompactCountRate(s.diskWriteOperationsPerSecond);
    case M::storageUsage:
        return formatCompactPercent(storageShare(s));
    case M::cpuPower:
        return formatCompactPower(s.cpuPowerWatts);
    case M::gpuPower:
        return formatCompactPower(s.gpuPowerWatts);
    case M::cpuPerformanceFrequency:
        return formatCompactFrequency(s.cpuPerformanceCoreFrequencyMHz);
    case M::cpuEfficiencyFrequency:
        return formatCompactFrequency(s.cpuEfficiencyCoreFrequencyMHz);
    case M::gpuFrequency:
        return formatCompactFrequency(s.gpuFrequencyMHz);
    case M::batteryLevel:
        return formatCompactPercent(
            batteryValue(s.battery, &PerformanceBatterySnapshot::percentage));
    case M::batteryStatus:
        return batteryStatusWord(s.battery);
    case M::batteryPower:
        return formatCompactPower(batteryValue(s.battery, &PerformanceBatterySnapshot::powerWatts));
    case M::batteryTime:
        return batteryTime(s.battery);
    case M::bluetoothBattery:
        return formatCompactPercent(lowestBluetoothBatteryPercent(s.bluetoothDevices));
    case M::cpuTemperature:
        return formatPerformanceTemperature(s.cpuTemperatureCelsius);
    case M::gpuTemperature:
        return formatPerformanceTemperature(s.gpuTemperatureCelsius);
    case M::diskTemperature:
        return formatPerformanceTemperature(s.diskTemperatureCelsius);
    case M::maximumTemperature:
        return formatPerformanceTemperature(s.maximumTemperatureCelsius);
    case M::averageTemperature:
        return formatPerformanceTemperature(s.averageTemperatureCelsius);
    case M::batteryTemperature:
        return formatPerformanceTemperature(
            batteryValue(s.battery, &PerformanceBatterySnapshot::temperatureCelsius));
    case M::fanSpeed:
        return fanSpeedText(s.fastestFanRPM());
    case M::loadOneMinute:
        return formatCompactLoad(loadValue(s, &PerformanceLoadAverageSnapshot::oneMinute));
    case M::loadFiveMinutes:
        return formatCompactLoad(loadValue(s, &PerformanceLoadAverageSnapshot::fiveMinute));
    case M::loadFifteenMinutes:
        return formatCompactLoad(loadValue(s, &PerformanceLoadAverageSnapshot::fifteenMinute));
    case M::processCount:
        return countText(s.processCount);
    case M::threadCount:
        return countText(s.threadCount);
    case M::uptime:
        return formatCompactUptime(s.uptimeSeconds);
    }
    return "--";
}

} // namespace

std::string formattedValue(PerformanceBarMetric metric, const PerformanceSnapshot& snapshot) {
    return std::string(barLabel(metric)) + " " + valueText(metric, snapshot);
}

} // namespace tarvello
