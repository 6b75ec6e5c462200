#include "performance/sampling/PerformanceBarMetric.h"

#include "performance/sampling/PerformanceFormatting.h"

#include <array>
#include <cmath>

namespace tarvello {

namespace {

using M = PerformanceBarMetric;
using O = PerformanceSamplingOptions;

struct MetricInfo {
    M metric;
    std::string_view rawValue;
    std::string_view displayName;
    std::string_view barLabel;
    O needs;
};

constexpr std::array<MetricInfo, 50> metricTable{{
    {M::cpuUsage, "cpu_usage", "CPU Usage", "CPU", {}},
    {M::cpuUser, "cpu_user", "CPU User", "USR", {}},
    {M::cpuSystem, "cpu_system", "CPU System", "SYS", {}},
    {M::cpuIdle, "cpu_idle", "CPU Idle", "IDLE", {}},
    {M::cpuPerformanceCores, "cpu_performance_cores", "P-Core Usage", "P-CPU", O::perCoreCPU},
    {M::cpuEfficiencyCores, "cpu_efficiency_cores", "E-Core Usage", "E-CPU", O::perCoreCPU},
    {M::gpuUsage, "gpu_usage", "GPU Usage", "GPU", O::gpu},
    {M::gpuRenderer, "gpu_renderer", "GPU Renderer Usage", "REND", O::gpu},
    {M::gpuTiler, "gpu_tiler", "GPU Tiler Usage", "TILE", O::gpu},
    {M::gpuMemory, "gpu_memory", "GPU Memory Usage", "VRAM", O::gpu},
    {M::memoryUsage, "memory_usage", "Memory Usage", "MEM", {}},
    {M::memoryApp, "memory_app", "App Memory", "APP", {}},
    {M::memoryWired, "memory_wired", "Wired Memory", "WIRE", {}},
    {M::memoryCompressed, "memory_compressed", "Compressed Memory", "COMP", {}},
    {M::memoryCached, "memory_cached", "Cached Memory", "CACHE", {}},
    {M::memoryFree, "memory_free", "Free Memory", "FREE", {}},
    {M::memorySwap, "memory_swap", "Swap Used", "SWAP", O::swapAndPressure},
    {M::memoryPressure, "memory_pressure", "Memory Pressure", "PRESS", O::swapAndPressure},
    {M::networkDownload, "network_download", "Download Rate", "↓", {}},
    {M::networkUpload, "network_upload", "Upload Rate", "↑", {}},
    {M::networkDownloadPackets, "network_download_packets", "Received Packets", "↓P", {}},
    {M::networkUploadPackets, "network_upload_packets", "Sent Packets", "↑P", {}},
    {M::diskRead, "disk_read", "Disk Read Rate", "D↓", O::diskDevices},
    {M::diskWrite, "disk_write", "Disk Write Rate", "D↑", O::diskDevices},
    {M::diskReadOperations, "disk_read_operations", "Disk Read Operations", "ROPS", O::diskDevices},
    {M::diskWriteOperations, "disk_write_operations", "Disk Write Operations", "WOPS",
     O::diskDevices},
    {M::storageUsage, "storage_usage", "Primary Storage Usage", "DISK", O::volumes},
    {M::cpuPower, "cpu_power", "CPU Power", "CPUW", O::frequencyAndPower},
    {M::gpuPower, "gpu_power", "GPU Power", "GPUW", O::frequencyAndPower},
    {M::cpuPerformanceFrequency, "cpu_performance_frequency", "P-Core Frequency", "P-F",
     O::frequencyAndPower},
    {M::cpuEfficiencyFrequency, "cpu_efficiency_frequency", "E-Core Frequency", "E-F",
     O::frequencyAndPower},
    {M::gpuFrequency, "gpu_frequency", "GPU Frequency", "G-F", O::frequencyAndPower},
    {M::batteryLevel, "battery_level", "Battery Level", "BAT", {}},
    {M::batteryStatus, "battery_status", "Battery Status", "BAT", {}},
    {M::batteryPower, "battery_power", "Battery Power", "BATW", {}},
    {M::batteryTime, "battery_time", "Battery Time Remaining", "BTIME", {}},
    {M::bluetoothBattery, "bluetooth_battery", "Lowest Bluetooth Battery", "BT",
     O::bluetoothBatteries},
    {M::cpuTemperature, "cpu_temperature", "CPU Temperature", "CPU", O::thermal},
    {M::gpuTemperature, "gpu_temperature", "GPU Temperature", "GPU", O::thermal},
    {M::diskTemperature, "disk_temperature", "Storage Temperature", "DISK", O::thermal},
    {M::maximumTemperature, "maximum_temperature", "Maximum Temperature", "MAX", O::thermal},
    {M::averageTemperature, "average_temperature", "Average Temperature", "AVG", O::thermal},
    {M::batteryTemperature, "battery_temperature", "Battery Temperature", "BAT", {}},
    {M::fanSpeed, "fan_speed", "Fastest Fan", "FAN", O::thermal},
    {M::loadOneMinute, "load_one_minute", "Load Average (1 min)", "L1", O::loadAverage},
    {M::loadFiveMinutes, "load_five_minutes", "Load Average (5 min)", "L5", O::loadAverage},
    {M::loadFifteenMinutes, "load_fifteen_minutes", "Load Average (15 min)", "L15", O::loadAverage},
    {M::processCount, "process_count", "Process Count", "PROC", O::processCounts},
    {M::threadCount, "thread_count", "Thread Count", "THR", O::processCounts},
    {M::uptime, "uptime", "Uptime", "UP", O::uptime},
}};

constexpr bool tableFollowsDeclarationOrder() {
    for (std::size_t index = 0; index < metricTable.size(); ++index) {
        if (static_cast<std::size_t>(metricTable[index].metric) != index) {
            return false;
        }
    }
    return true;
}
static_assert(tableFollowsDeclarationOrder());

constexpr std::array<M, 50> allMetrics = [] {
    std::array<M, 50> metrics{};
    for (std::size_t index = 0; index < metrics.size(); ++index) {
        metrics[index] = metricTable[index].metric;
    }
    return metrics;
}();

const MetricInfo& info(M metric) {
    return metricTable.at(static_cast<std::size_t>(metric));
}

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

std::span<const PerformanceBarMetric> allPerformanceBarMetrics() {
    return allMetrics;
}

std::string_view rawValue(PerformanceBarMetric metric) {
    return info(metric).rawValue;
}

std::optional<PerformanceBarMetric> performanceBarMetricFromRawValue(std::string_view raw) {
    for (const auto& entry : metricTable) {
        if (entry.rawValue == raw) {
            return entry.metric;
        }
    }
    return std::nullopt;
}

std::string_view displayName(PerformanceBarMetric metric) {
    return info(metric).displayName;
}

std::string_view barLabel(PerformanceBarMetric metric) {
    return info(metric).barLabel;
}

PerformanceSamplingOptions samplingNeeds(PerformanceBarMetric metric) {
    return info(metric).needs;
}

std::string formattedValue(PerformanceBarMetric metric, const PerformanceSnapshot& snapshot) {
    return std::string(barLabel(metric)) + " " + valueText(metric, snapshot);
}

} // namespace tarvello
