#pragma once

#include "performance/sampling/PerformanceCounters.h"
#include "performance/sampling/PerformanceHardwareReaders.h"
#include "performance/sampling/RegistryValueConversions.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::PerformanceTemperatureSensors {

// One temperature service as the platform lists it: its "Product", "Name" and "LocationID"
// properties (any type) and its temperature event's level, absent without an event.
struct TemperatureService {
    std::optional<RegistryValue> product;
    std::optional<RegistryValue> name;
    std::optional<RegistryValue> locationID;
    std::optional<double> temperatureCelsius;
};

struct RawTemperatureSensor {
    std::string identifier;
    std::string category;
    double temperatureCelsius = 0;
};

// The trimmed "Product", else "Name", else "Temperature Sensor <position + 1>".
std::string temperatureSensorName(const TemperatureService& service, std::size_t position);
// "Battery", "Storage", "GPU", "CPU", "SoC" or "Sensor" from words of the name.
std::string temperatureSensorCategory(std::string_view name);
// Sorted by category, then identifier; named by display group, numbered when a group has more.
std::vector<PerformanceCounters::TemperatureSensor>
makeTemperatureSensors(std::vector<RawTemperatureSensor> raw);
// Plausible readings (strictly between -50 and 150 degrees) only; of services with one
// identifier the hottest wins, the first of equal ones.
std::vector<PerformanceCounters::TemperatureSensor>
readSensors(const std::optional<std::vector<TemperatureService>>& services);

// A reader over a platform listing; no listing (no client) reads nothing.
using ServiceListing = std::function<std::optional<std::vector<TemperatureService>>()>;
std::unique_ptr<PerformanceTemperatureSensorReading> makeReader(ServiceListing listing);

} // namespace tarvello::PerformanceTemperatureSensors
