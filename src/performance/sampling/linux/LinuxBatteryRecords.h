#pragma once

#include "performance/sampling/PerformanceBatteryReader.h"
#include "performance/sampling/PerformanceBluetoothBatteries.h"
#include "platform/linux/LinuxPowerSupplies.h"

#include <optional>
#include <vector>

// How /sys/class/power_supply stands in for the battery's hardware entry and the power-source
// descriptions. The battery is the first supply of type Battery that powers the system (not of
// scope Device).
namespace tarvello::LinuxBatteryRecords {

// Raw capacities from energy_* (µWh) or charge_* (µAh), "Amperage" in mA from current_now or
// power_now / voltage_now, "Voltage" in mV, "Temperature" in 1/100 °C, the charging flags from
// status, "ExternalConnected" from an online mains or USB supply; "BatteryInstalled" from
// present, true when the file is missing.
std::optional<PerformanceBatteryReader::BatteryService>
batteryService(const std::vector<platform::LinuxPowerSupply>& supplies);

// One description per system battery: "Current Capacity" of "Max Capacity" 100, the kernel's
// remaining times, else the stored energy (or charge) over the present power (or current).
PerformanceBatteryReader::PowerSourceDescriptions
powerSources(const std::vector<platform::LinuxPowerSupply>& supplies);

// The supplies of scope Device with their "model_name" as the product and "capacity" as the
// battery percent.
std::vector<PerformanceBluetoothBatteries::HIDBatteryService>
deviceBatteries(const std::vector<platform::LinuxPowerSupply>& supplies);

} // namespace tarvello::LinuxBatteryRecords
