#include "performance/sampling/PerformanceTemperatureSensors.h"

#include "support/TestEnvironment.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::PerformanceTemperatureSensors;

namespace {

TemperatureService sensor(std::optional<std::string> product, double celsius,
                          std::optional<RegistryValue> location = std::nullopt) {
    TemperatureService service;
    if (product) {
        service.product = *product;
    }
    service.locationID = std::move(location);
    service.temperatureCelsius = celsius;
    return service;
}

TEST(PerformanceTemperatureSensors, Categories) {
    struct Case {
        const char* name;
        const char* category;
    };
    for (auto [name, category] : std::initializer_list<Case>{
             {"gas gauge battery", "Battery"},
             {"NAND CH0 temp", "Storage"},
             {"PMU TP3g", "GPU"},
             {"PMU tcal", "SoC"},
             {"PMU tdie3", "CPU"},
             {"Ambient", "Sensor"},
             {"GPU near CPU", "GPU"},
             {"PMU TPg", "SoC"},
         }) {
        EXPECT_EQ(temperatureSensorCategory(name), category) << name;
    }
}

TEST(PerformanceTemperatureSensors, IdentifiersNamesAndPlausibleReadings) {
    tarvello::testing::TestEnvironment env;
    const double infinity = std::numeric_limits<double>::infinity();
    std::vector<TemperatureService> services = {
        sensor(std::nullopt, 30),                     // 0: no product nor name
        sensor("PMU tdie1", 50),                      // 1
        sensor("PMU tdie2", 51),                      // 2
        sensor("  PMU tdie3 ", 52, std::int64_t{42}), // 3
        sensor("PMU tdie3", 60),                      // 4
        sensor("GPU MTR", 40),                        // 5
        sensor("NAND CH0 temp", 35),                  // 6
        sensor("Ambient", -50),                       // 7: implausible
        sensor("Ambient", 150),                       // 8
        sensor("Ambient", infinity),                  // 9
        sensor("Ambient", std::nan("")),              // 10
        sensor("Hot", 149.9, std::int64_t{7}),        // 11
        sensor("Hot", 120, std::int64_t{7}),          // 12: cooler, same identifier
    };
    services.push_back({}); // 13: no temperature event
    auto sensors = readSensors(services);

    std::vector<std::tuple<std::string, std::string, std::string, double>> got;
    for (const auto& s : sensors) {
        got.emplace_back(s.identifier, s.name, s.category, s.temperatureCelsius);
    }
    std::vector<std::tuple<std::string, std::string, std::string, double>> expected = {
        {"PMU tdie1#0002", "Processor 1", "CPU", 50},
        {"PMU tdie2#0003", "Processor 2", "CPU", 51},
        {"PMU tdie3#0000002A", "Processor 3", "CPU", 52},
        {"PMU tdie3#0005", "Processor 4", "CPU", 60},
        {"GPU MTR#0006", "Graphics", "GPU", 40},
        {"Hot#00000007", "Sensor 1", "Sensor", 149.9},
        {"Temperature Sensor 1#0001", "Sensor 2", "Sensor", 30},
        {"NAND CH0 temp#0007", "Storage", "Storage", 35},
    };
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(readSensors(std::nullopt).empty());
}

TEST(PerformanceTemperatureSensors, OfOneIdentifierTheHottestOrTheFirstWins) {
    tarvello::testing::TestEnvironment env;
    auto sensors = readSensors(std::vector<TemperatureService>{sensor("CPU", 40, std::int64_t{1}),
                                                               sensor("CPU", 45, std::int64_t{1}),
                                                               sensor("CPU", 45, std::int64_t{1})});
    ASSERT_EQ(sensors.size(), 1u);
    EXPECT_EQ(sensors[0].temperatureCelsius, 45);
    EXPECT_EQ(sensors[0].name, "Processor");
}

} // namespace
