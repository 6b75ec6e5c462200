#pragma once

#include "performance/sampling/PerformanceCounters.h"
#include "performance/sampling/PerformanceHardwareReaders.h"
#include "performance/sampling/RegistryValueConversions.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

struct PerformanceBluetoothBatteryReading {
    std::string name;
    double batteryPercent = 0;

    bool operator==(const PerformanceBluetoothBatteryReading&) const = default;
};

class PerformanceBluetoothBatteryReader;

namespace PerformanceBluetoothBatteries {

// A level counts only as text: everything but digits and the decimal point is removed, and
// what is left must read whole as a number from 1 to 100 ("85%" is 85, "87.5%" is 87.5).
std::optional<double> levelValue(const nlohmann::json& value);

// The readings of every device entry (a dictionary holding a key that begins with "device_"),
// however deep it lies in the tool's report: Left, Right and Case, then Main or the plain level.
// Nesting deeper than the walk follows is ignored.
std::vector<PerformanceBluetoothBatteryReading> readingsFromReport(const nlohmann::json& report);
// None when the output is not JSON.
std::optional<std::vector<PerformanceBluetoothBatteryReading>>
readingsFromReportOutput(std::string_view output);

// A keyboard, mouse or trackpad that reports its own battery.
struct HIDBatteryService {
    std::optional<RegistryValue> product;
    std::optional<RegistryValue> batteryPercent;
};
// Those with a level from 0 to 100, named by their trimmed product else "Bluetooth Device",
// sorted by name.
std::vector<PerformanceCounters::BluetoothDevice>
hidBatteryDevices(const std::vector<HIDBatteryService>& services);

// The reader's readings first, then the devices; a name seen before (in any case) is dropped,
// and the rest sorted by name without regard to case.
std::vector<PerformanceCounters::BluetoothDevice>
mergeBluetoothDevices(const std::vector<PerformanceCounters::BluetoothDevice>& readerReadings,
                      const std::vector<PerformanceCounters::BluetoothDevice>& hidDevices);

using HIDDeviceSource = std::function<std::vector<PerformanceCounters::BluetoothDevice>()>;

// What the sampler reads for the Bluetooth option: the reader's cached readings merged with the
// devices read on every sample.
std::unique_ptr<PerformanceBluetoothDeviceReading>
makeDeviceReading(std::shared_ptr<PerformanceBluetoothBatteryReader> reader,
                  HIDDeviceSource hidDevices);

} // namespace PerformanceBluetoothBatteries

} // namespace tarvello
