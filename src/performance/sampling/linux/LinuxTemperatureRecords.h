#pragma once

#include "performance/sampling/PerformanceTemperatureSensors.h"
#include "platform/linux/LinuxTemperatureSensors.h"

#include <string>
#include <string_view>
#include <vector>

// How hwmon inputs and thermal zones stand in for temperature services: the product is the
// driver's kind of part and the input's label, so the category words find it.
namespace tarvello::LinuxTemperatureRecords {

// coretemp, k10temp, x86_pkg_temp -> "CPU"; amdgpu, nouveau, i915 -> "GPU"; nvme, drivetemp ->
// "Storage"; battery drivers -> "Battery"; any other driver keeps its own name.
std::string driverWord(std::string_view driver);

std::vector<PerformanceTemperatureSensors::TemperatureService>
temperatureServices(const std::vector<platform::LinuxTemperatureInput>& inputs);

} // namespace tarvello::LinuxTemperatureRecords
