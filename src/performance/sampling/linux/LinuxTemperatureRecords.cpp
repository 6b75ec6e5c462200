#include "performance/sampling/linux/LinuxTemperatureRecords.h"

#include <utility>

namespace tarvello::LinuxTemperatureRecords {

std::string driverWord(std::string_view driver) {
    static const std::pair<std::string_view, std::string_view> words[] = {
        {"coretemp", "CPU"}, {"k10temp", "CPU"},       {"x86_pkg_temp", "CPU"},
        {"amdgpu", "GPU"},   {"nouveau", "GPU"},       {"i915", "GPU"},
        {"nvme", "Storage"}, {"drivetemp", "Storage"}, {"battery", "Battery"},
        {"BAT", "Battery"},
    };
    for (const auto& [name, word] : words) {
        if (driver == name || (name == "BAT" && driver.starts_with(name))) {
            return std::string(word);
        }
    }
    return std::string(driver);
}

std::vector<PerformanceTemperatureSensors::TemperatureService>
temperatureServices(const std::vector<platform::LinuxTemperatureInput>& inputs) {
    std::vector<PerformanceTemperatureSensors::TemperatureService> services;
    for (const auto& input : inputs) {
        auto product = driverWord(input.driver);
        if (input.label) {
            product += " " + *input.label;
        }
        PerformanceTemperatureSensors::TemperatureService service;
        service.product = product;
        service.locationID = input.location;
        service.temperatureCelsius = input.celsius;
        services.push_back(std::move(service));
    }
    return services;
}

} // namespace tarvello::LinuxTemperatureRecords
