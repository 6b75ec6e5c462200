#include "performance/sampling/PerformanceTemperatureSensors.h"

#include "platform/text/StringComparison.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace tarvello::PerformanceTemperatureSensors {

namespace {

std::optional<std::string> trimmedText(const std::optional<RegistryValue>& value) {
    if (!value || !std::holds_alternative<std::string>(*value)) {
        return std::nullopt;
    }
    std::string_view text = std::get<std::string>(*value);
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    return std::string(text);
}

bool isNumber(const RegistryValue& value) {
    return std::holds_alternative<std::int64_t>(value) ||
           std::holds_alternative<std::uint64_t>(value) || std::holds_alternative<double>(value) ||
           std::holds_alternative<float>(value);
}

std::string locationText(const std::optional<RegistryValue>& locationID, std::size_t position) {
    char text[32];
    if (locationID && isNumber(*locationID)) {
        auto number = std::visit(
            [](const auto& value) -> std::uint64_t {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
                    // Truncated as the platform's unsigned reading of a number does.
                    return std::isfinite(value)
                               ? static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
                               : 0;
                } else if constexpr (std::is_integral_v<T>) {
                    return static_cast<std::uint64_t>(value);
                } else {
                    return 0;
                }
            },
            *locationID);
        std::snprintf(text, sizeof(text), "%08llX", static_cast<unsigned long long>(number));
    } else {
        std::snprintf(text, sizeof(text), "%04d", static_cast<int>(position + 1));
    }
    return text;
}

// "t", "p", one or more digits, "g".
bool hasGraphicsSensorCode(std::string_view name) {
    for (std::size_t start = name.find("tp"); start != std::string_view::npos;
         start = name.find("tp", start + 1)) {
        std::size_t end = start + 2;
        while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) {
            ++end;
        }
        if (end > start + 2 && end < name.size() && name[end] == 'g') {
            return true;
        }
    }
    return false;
}

std::string_view displayGroup(std::string_view category) {
    if (category == "CPU") {
        return "Processor";
    }
    if (category == "GPU") {
        return "Graphics";
    }
    if (category == "SoC") {
        return "System";
    }
    if (category == "Storage" || category == "Battery") {
        return category;
    }
    return "Sensor";
}

class ListingReader final : public PerformanceTemperatureSensorReading {
public:
    explicit ListingReader(ServiceListing listing) : listing_(std::move(listing)) {}
    std::vector<PerformanceCounters::TemperatureSensor> readSensors() override {
        return listing_ ? PerformanceTemperatureSensors::readSensors(listing_())
                        : std::vector<PerformanceCounters::TemperatureSensor>{};
    }

private:
    ServiceListing listing_;
};

} // namespace

std::string temperatureSensorName(const TemperatureService& service, std::size_t position) {
    if (auto product = trimmedText(service.product)) {
        return *product;
    }
    if (auto name = trimmedText(service.name)) {
        return *name;
    }
    return "Temperature Sensor " + std::to_string(position + 1);
}

std::string temperatureSensorCategory(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto contains = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
    if (contains("battery") || contains("gas gauge")) {
        return "Battery";
    }
    if (contains("nand") || contains("ssd") || contains("storage")) {
        return "Storage";
    }
    if (contains("gpu") || hasGraphicsSensorCode(lower)) {
        return "GPU";
    }
    if (contains("cpu") || contains("tdie")) {
        return "CPU";
    }
    if (contains("pmu") || contains("tdev")) {
        return "SoC";
    }
    return "Sensor";
}

std::vector<PerformanceCounters::TemperatureSensor>
makeTemperatureSensors(std::vector<RawTemperatureSensor> raw) {
    std::stable_sort(raw.begin(), raw.end(), [](const auto& a, const auto& b) {
        if (a.category != b.category) {
            return platform::localizedCaseInsensitiveCompare(a.category, b.category) < 0;
        }
        return platform::localizedStandardCompare(a.identifier, b.identifier) < 0;
    });
    std::map<std::string_view, int> groupSizes;
    for (const auto& sensor : raw) {
        ++groupSizes[displayGroup(sensor.category)];
    }
    std::map<std::string_view, int> numbers;
    std::vector<PerformanceCounters::TemperatureSensor> sensors;
    for (const auto& sensor : raw) {
        auto group = displayGroup(sensor.category);
        std::string name(group);
        if (groupSizes[group] >= 2) {
            name += " " + std::to_string(++numbers[group]);
        }
        sensors.push_back(
            {sensor.identifier, std::move(name), sensor.category, sensor.temperatureCelsius});
    }
    return sensors;
}

std::vector<PerformanceCounters::TemperatureSensor>
readSensors(const std::optional<std::vector<TemperatureService>>& services) {
    if (!services) {
        return {};
    }
    std::vector<RawTemperatureSensor> table;
    for (std::size_t position = 0; position < services->size(); ++position) {
        const auto& service = (*services)[position];
        auto temperature = service.temperatureCelsius;
        if (!temperature || !std::isfinite(*temperature) || !(*temperature > -50) ||
            !(*temperature < 150)) {
            continue;
        }
        auto name = temperatureSensorName(service, position);
        auto identifier = name + "#" + locationText(service.locationID, position);
        auto stored = std::find_if(table.begin(), table.end(), [&](const auto& sensor) {
            return sensor.identifier == identifier;
        });
        if (stored == table.end()) {
            table.push_back({identifier, temperatureSensorCategory(name), *temperature});
        } else if (*temperature > stored->temperatureCelsius) {
            stored->temperatureCelsius = *temperature;
        }
    }
    return makeTemperatureSensors(std::move(table));
}

std::unique_ptr<PerformanceTemperatureSensorReading> makeReader(ServiceListing listing) {
    return std::make_unique<ListingReader>(std::move(listing));
}

} // namespace tarvello::PerformanceTemperatureSensors
