#include "performance/sampling/PerformanceBatteryReader.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::PerformanceBatteryReader;

namespace {

BatteryService installed(RegistryDictionary properties) {
    properties.emplace("BatteryInstalled", true);
    return {std::move(properties), std::nullopt};
}

TEST(PerformanceBatteryReader, RegistryFiguresAndTheirUnits) {
    auto service = installed({{"Amperage", std::int64_t{-1500}},
                              {"Voltage", std::int64_t{12000}},
                              {"Temperature", std::int64_t{3050}},
                              {"CycleCount", std::int64_t{321}},
                              {"IsCharging", std::int64_t{0}},
                              {"ExternalConnected", true},
                              {"FullyCharged", std::string("yes")}});
    auto battery = readBattery(service, {});
    ASSERT_TRUE(battery);
    EXPECT_EQ(battery->powerWatts, 18.0); // the sign of the current is dropped
    EXPECT_EQ(battery->voltage, 12.0);
    EXPECT_EQ(battery->temperatureCelsius, 30.5);
    EXPECT_EQ(battery->cycleCount, 321);
    EXPECT_FALSE(battery->isCharging);
    EXPECT_TRUE(battery->isConnectedToPower);
    EXPECT_FALSE(battery->isFullyCharged); // a text is no flag
    EXPECT_FALSE(battery->percentage);

    service.properties["Voltage"] = std::int64_t{12480};
    EXPECT_EQ(readBattery(service, {})->voltage, 12.48);
}

TEST(PerformanceBatteryReader, AdapterWatts) {
    for (auto [watts, expected] :
         {std::pair<std::int64_t, std::optional<std::int64_t>>{0, {}}, {96, 96}}) {
        auto service = installed({});
        service.adapterDetails = RegistryDictionary{{"Watts", watts}};
        EXPECT_EQ(readBattery(service, {})->adapterWatts, expected) << watts;
    }
}

TEST(PerformanceBatteryReader, InstalledFlag) {
    EXPECT_FALSE(isBatteryInstalled(std::nullopt));
    EXPECT_FALSE(readBattery(std::nullopt, {}));
    // Without the flag a battery counts as installed, but a reading needs the flag.
    BatteryService unflagged{{{"Voltage", std::int64_t{12000}}}, std::nullopt};
    EXPECT_TRUE(isBatteryInstalled(unflagged));
    EXPECT_FALSE(readBattery(unflagged, {}));
    unflagged.properties["BatteryInstalled"] = false;
    EXPECT_FALSE(isBatteryInstalled(unflagged));
    unflagged.properties["BatteryInstalled"] = std::int64_t{1};
    EXPECT_TRUE(isBatteryInstalled(unflagged));
    EXPECT_TRUE(readBattery(unflagged, {}));
}

TEST(PerformanceBatteryReader, PowerSourceSummary) {
    struct Case {
        const char* what;
        PowerSourceDescriptions sources;
        PowerSourceInfo expected;
    };
    std::vector<Case> cases = {
        {"capacity beyond its maximum is kept until clamped",
         {RegistryDictionary{{"Current Capacity", std::int64_t{120}},
                             {"Max Capacity", std::int64_t{100}}}},
         {120.0, {}, {}, {}}},
        {"no maximum, no percentage",
         {RegistryDictionary{{"Current Capacity", std::int64_t{50}},
                             {"Max Capacity", std::int64_t{0}}}},
         {}},
        {"times below one minute are none",
         {RegistryDictionary{{"Time to Empty", std::int64_t{0}},
                             {"Time to Full Charge", std::int64_t{-1}}}},
         {}},
        {"a source that is not present is ignored, its health too",
         {RegistryDictionary{{"BatteryHealth", std::string("Good")}},
          RegistryDictionary{{"Is Present", false},
                             {"BatteryHealth", std::string("Poor")},
                             {"Time to Empty", std::int64_t{30}}},
          std::nullopt},
         {{}, {}, {}, "Good"}},
        {"a later source overwrites only what it has",
         {RegistryDictionary{{"Time to Empty", std::int64_t{90}},
                             {"BatteryHealth", std::string("Good")}},
          RegistryDictionary{{"Time to Empty", std::int64_t{45}},
                             {"BatteryHealth", std::string("")}}},
         {{}, 45, {}, "Good"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(powerSourceInfo(c.sources), c.expected) << c.what;
    }
    EXPECT_EQ(powerSourceInfo(std::nullopt), PowerSourceInfo{});
}

TEST(PerformanceBatteryReader, PercentageAndCondition) {
    auto service = installed({{"AppleRawMaxCapacity", std::int64_t{4000}},
                              {"AppleRawCurrentCapacity", std::int64_t{1000}},
                              {"BatteryHealthCondition", std::string("")}});
    // The raw capacities decide without a power-source percentage.
    auto battery = readBattery(service, {std::nullopt, 30, std::nullopt, "Good"});
    EXPECT_EQ(battery->percentage, 25.0);
    EXPECT_EQ(battery->timeToEmptyMinutes, 30);
    EXPECT_EQ(battery->condition, "Good"); // an empty registry condition falls back

    EXPECT_EQ(readBattery(service, {120.0, {}, {}, {}})->percentage, 100.0);
    EXPECT_EQ(readBattery(service, {-3.0, {}, {}, {}})->percentage, 0.0);
    service.properties["BatteryHealthCondition"] = std::string("Check Battery");
    EXPECT_EQ(readBattery(service, {{}, {}, {}, "Good"})->condition, "Check Battery");
}

} // namespace
