#include "performance/sampling/configuration/PerformanceBarMetric.h"

#include <array>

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

} // namespace tarvello
