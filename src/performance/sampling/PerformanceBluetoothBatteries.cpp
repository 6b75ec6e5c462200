#include "performance/sampling/PerformanceBluetoothBatteries.h"

#include "performance/sampling/PerformanceBluetoothBatteryReader.h"
#include "platform/text/CharacterClasses.h"
#include "platform/text/Folding.h"
#include "platform/text/StringComparison.h"
#include "platform/text/UTF8.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <set>

namespace tarvello::PerformanceBluetoothBatteries {

namespace {

// Far deeper than any report; keeps a hostile one from exhausting the stack.
constexpr int maximumWalkDepth = 64;

bool isDeviceEntry(const nlohmann::json& value) {
    if (!value.is_object()) {
        return false;
    }
    return std::any_of(value.items().begin(), value.items().end(),
                       [](const auto& item) { return item.key().starts_with("device_"); });
}

void addReading(std::vector<PerformanceBluetoothBatteryReading>& readings,
                const nlohmann::json& device, const char* key, const std::string& name) {
    auto found = device.find(key);
    if (found == device.end()) {
        return;
    }
    if (auto level = levelValue(*found)) {
        readings.push_back({name, *level});
    }
}

void addDeviceReadings(std::vector<PerformanceBluetoothBatteryReading>& readings,
                       const std::string& name, const nlohmann::json& device) {
    addReading(readings, device, "device_batteryLevelLeft", name + " (Left)");
    addReading(readings, device, "device_batteryLevelRight", name + " (Right)");
    addReading(readings, device, "device_batteryLevelCase", name + " (Case)");
    auto before = readings.size();
    addReading(readings, device, "device_batteryLevelMain", name);
    if (readings.size() == before) {
        addReading(readings, device, "device_batteryLevel", name);
    }
}

void walk(const nlohmann::json& value, int depth,
          std::vector<PerformanceBluetoothBatteryReading>& readings) {
    if (depth > maximumWalkDepth) {
        return;
    }
    if (value.is_object()) {
        for (const auto& item : value.items()) {
            if (isDeviceEntry(item.value())) {
                addDeviceReadings(readings, item.key(), item.value());
            }
            walk(item.value(), depth + 1, readings);
        }
    } else if (value.is_array()) {
        for (const auto& element : value) {
            walk(element, depth + 1, readings);
        }
    }
}

std::string caseKey(const std::string& name) {
    return platform::lowercased(name);
}

} // namespace

std::optional<double> levelValue(const nlohmann::json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    std::string kept;
    for (char32_t character : platform::decodeUTF8(value.get_ref<const std::string&>())) {
        if (character == U'.') {
            kept.push_back('.');
        } else if (platform::isDecimalDigit(character)) {
            // Digits of other scripts are kept, and then fail to read, as before.
            kept += platform::encodeUTF8(character);
        }
    }
    double number = 0;
    auto [end, error] =
        std::from_chars(kept.data(), kept.data() + kept.size(), number, std::chars_format::fixed);
    if (kept.empty() || error != std::errc() || end != kept.data() + kept.size()) {
        return std::nullopt;
    }
    if (!(number >= 1 && number <= 100)) {
        return std::nullopt;
    }
    return number;
}

std::vector<PerformanceBluetoothBatteryReading> readingsFromReport(const nlohmann::json& report) {
    std::vector<PerformanceBluetoothBatteryReading> readings;
    walk(report, 0, readings);
    return readings;
}

std::optional<std::vector<PerformanceBluetoothBatteryReading>>
readingsFromReportOutput(std::string_view output) {
    auto report = nlohmann::json::parse(output, nullptr, /*allow_exceptions=*/false);
    if (report.is_discarded()) {
        return std::nullopt;
    }
    return readingsFromReport(report);
}

std::vector<PerformanceCounters::BluetoothDevice>
hidBatteryDevices(const std::vector<HIDBatteryService>& services) {
    std::vector<PerformanceCounters::BluetoothDevice> devices;
    for (const auto& service : services) {
        auto percent = registryIntValue(service.batteryPercent);
        if (!percent || *percent < 0 || *percent > 100) {
            continue;
        }
        auto name = registryStringValue(service.product).value_or("Bluetooth Device");
        devices.push_back({std::move(name), static_cast<double>(*percent)});
    }
    std::stable_sort(devices.begin(), devices.end(), [](const auto& left, const auto& right) {
        return platform::localizedCaseInsensitiveCompare(left.name, right.name) < 0;
    });
    return devices;
}

std::vector<PerformanceCounters::BluetoothDevice>
mergeBluetoothDevices(const std::vector<PerformanceCounters::BluetoothDevice>& readerReadings,
                      const std::vector<PerformanceCounters::BluetoothDevice>& hidDevices) {
    std::vector<PerformanceCounters::BluetoothDevice> merged;
    std::set<std::string> seen;
    for (const auto* list : {&readerReadings, &hidDevices}) {
        for (const auto& device : *list) {
            if (seen.insert(caseKey(device.name)).second) {
                merged.push_back(device);
            }
        }
    }
    std::stable_sort(merged.begin(), merged.end(), [](const auto& left, const auto& right) {
        return platform::localizedCaseInsensitiveCompare(left.name, right.name) < 0;
    });
    return merged;
}

namespace {

class DeviceReading final : public PerformanceBluetoothDeviceReading {
public:
    DeviceReading(std::shared_ptr<PerformanceBluetoothBatteryReader> reader,
                  HIDDeviceSource hidDevices)
        : reader_(std::move(reader)), hidDevices_(std::move(hidDevices)) {}

    std::vector<PerformanceCounters::BluetoothDevice> readBluetoothDevices() override {
        auto readings = reader_->readings();
        return mergeBluetoothDevices(
            readings,
            hidDevices_ ? hidDevices_() : std::vector<PerformanceCounters::BluetoothDevice>{});
    }

private:
    std::shared_ptr<PerformanceBluetoothBatteryReader> reader_;
    HIDDeviceSource hidDevices_;
};

} // namespace

std::unique_ptr<PerformanceBluetoothDeviceReading>
makeDeviceReading(std::shared_ptr<PerformanceBluetoothBatteryReader> reader,
                  HIDDeviceSource hidDevices) {
    return std::make_unique<DeviceReading>(std::move(reader), std::move(hidDevices));
}

} // namespace tarvello::PerformanceBluetoothBatteries
