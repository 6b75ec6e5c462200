#include "performance/sampling/PerformanceBarMetricText.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

using M = PerformanceBarMetric;

TEST(PerformanceBarMetric, BarTexts) {
    PerformanceSnapshot empty;
    PerformanceSnapshot filled;
    filled.memoryUsedBytes = 3;
    filled.memoryTotalBytes = 4;
    filled.memoryPressureLevel = PerformanceMemoryPressureLevel::warning;
    filled.gpuMemoryUsedBytes = 1;
    filled.gpuMemoryAllocatedBytes = 0;
    filled.fans = {{1, 1200, {}, {}}, {2, 2400, {}, {}}};
    filled.volumes = {{"Data", 100, 40, false}, {"Root", 200, 250, true}};
    filled.receivedBytesPerSecond = 1258291.2;
    filled.threadCount = -1;
    filled.processCount = 1284;
    PerformanceBatterySnapshot charging;
    charging.isCharging = true;
    charging.isConnectedToPower = true;
    charging.timeToFullMinutes = 125;
    charging.timeToEmptyMinutes = 30;
    filled.battery = charging;
    filled.bluetoothDevices = {{"Keyboard", 78}, {"Trackpad", 64.4}};

    const std::tuple<M, const PerformanceSnapshot&, std::string> cases[] = {
        {M::memoryPressure, empty, "PRESS --"},   {M::memoryPressure, filled, "PRESS WARN"},
        {M::memoryUsage, empty, "MEM --"},        {M::memoryUsage, filled, "MEM 75%"},
        {M::gpuMemory, filled, "VRAM --"},        {M::batteryStatus, empty, "BAT --"},
        {M::batteryStatus, filled, "BAT CHARGE"}, {M::batteryTime, filled, "BTIME 2:05"},
        {M::batteryLevel, filled, "BAT --"},      {M::batteryTemperature, empty, "BAT --"},
        {M::fanSpeed, empty, "FAN --"},           {M::fanSpeed, filled, "FAN 2.4K"},
        {M::storageUsage, filled, "DISK 0%"},     {M::storageUsage, empty, "DISK --"},
        {M::networkDownload, filled, "↓ 1.2M/s"}, {M::networkUpload, empty, "↑ --"},
        {M::threadCount, filled, "THR --"},       {M::processCount, filled, "PROC 1.3K"},
        {M::bluetoothBattery, filled, "BT 64%"},  {M::uptime, empty, "UP --"},
        {M::memorySwap, empty, "SWAP 0B"},
    };
    for (const auto& [metric, snapshot, expected] : cases) {
        EXPECT_EQ(formattedValue(metric, snapshot), expected) << rawValue(metric);
    }
}

TEST(PerformanceBarMetric, BatteryStatusWords) {
    auto status = [](bool full, bool charging, bool power) {
        PerformanceSnapshot snapshot;
        PerformanceBatterySnapshot battery;
        battery.isFullyCharged = full;
        battery.isCharging = charging;
        battery.isConnectedToPower = power;
        snapshot.battery = battery;
        return formattedValue(M::batteryStatus, snapshot);
    };
    EXPECT_EQ(status(true, true, true), "BAT FULL");
    EXPECT_EQ(status(false, false, true), "BAT AC");
    EXPECT_EQ(status(false, false, false), "BAT BAT");
}

} // namespace
