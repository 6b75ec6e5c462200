#include "platform/linux/LinuxTemperatureSensors.h"

#include "platform/linux/LinuxSystemFiles.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace tarvello::platform {

namespace {

// The number after `prefix` when nothing but `suffix` follows it ("temp2_input" -> 2).

std::optional<double> millidegrees(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) {
        return std::nullopt;
    }
    return static_cast<double>(value) / 1000;
}

void readHardwareMonitor(LinuxSystemFileReader& files, const FolderEntry& monitor,
                         std::uint64_t index, std::vector<LinuxTemperatureInput>& inputs) {
    auto entries = files.list(monitor.path);
    if (!entries) {
        return;
    }
    auto driver = files.readUnchanging(monitor.path, monitor.path + "/name").value_or(monitor.name);
    for (const auto& entry : *entries) {
        auto channel = parseNumberBetween(entry.name, "temp", "_input");
        if (!channel || *channel > 255) {
            continue;
        }
        auto prefix = monitor.path + "/temp" + std::to_string(*channel);
        LinuxTemperatureInput input;
        input.driver = driver;
        input.label = files.readUnchanging(monitor.path, prefix + "_label");
        if (input.label && input.label->empty()) {
            input.label.reset();
        }
        input.location = index * 256 + *channel;
        input.celsius = millidegrees(files.readText(entry.path));
        inputs.push_back(std::move(input));
    }
}

// A zone with a hwmon device of its own is read there already.
bool hasHardwareMonitor(LinuxSystemFileReader& files, const std::string& zone) {
    auto entries = files.list(zone);
    return entries && std::any_of(entries->begin(), entries->end(), [](const auto& entry) {
               return parseNumberBetween(entry.name, "hwmon", "").has_value();
           });
}

} // namespace

std::vector<LinuxTemperatureInput> readTemperatureInputs(LinuxSystemFileReader& files) {
    std::vector<LinuxTemperatureInput> inputs;
    if (auto monitors = files.list(files.path("/sys/class/hwmon"))) {
        for (const auto& monitor : *monitors) {
            if (auto index = parseNumberBetween(monitor.name, "hwmon", "")) {
                readHardwareMonitor(files, monitor, *index, inputs);
            }
        }
    }
    if (auto zones = files.list(files.path("/sys/class/thermal"))) {
        for (const auto& zone : *zones) {
            auto index = parseNumberBetween(zone.name, "thermal_zone", "");
            if (!index || hasHardwareMonitor(files, zone.path)) {
                continue;
            }
            LinuxTemperatureInput input;
            input.driver = files.readUnchanging(zone.path, zone.path + "/type").value_or(zone.name);
            input.location = 65536 + *index;
            input.celsius = millidegrees(files.readText(zone.path + "/temp"));
            inputs.push_back(std::move(input));
        }
    }
    return inputs;
}

} // namespace tarvello::platform
