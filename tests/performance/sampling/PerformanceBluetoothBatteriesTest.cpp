#include "performance/sampling/PerformanceBluetoothBatteries.h"
#include "performance/sampling/PerformanceBluetoothBatteryReader.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace tarvello {
namespace {

using Reading = PerformanceBluetoothBatteryReading;
using Device = PerformanceCounters::BluetoothDevice;
using namespace PerformanceBluetoothBatteries;

TEST(PerformanceBluetoothBatteries, DeviceEntriesAnywhereInTheReportGiveTheirLevels) {
    auto report = nlohmann::json::parse(R"({
      "SPBluetoothDataType": [{
        "controller_properties": {"controller_state": "attrib_on"},
        "device_connected": [
          {"Buds": {"device_address": "AA", "device_batteryLevelLeft": "90%",
                    "device_batteryLevelRight": "88%", "device_batteryLevelCase": "40%"}},
          {"Pad": {"device_batteryLevelMain": "55%", "device_batteryLevel": "10%"}},
          {"Mouse": {"device_batteryLevel": "87.5%"}},
          {"Quiet": {"device_batteryLevelMain": "0%", "device_batteryLevel": "100%"}},
          {"Numbers": {"device_batteryLevelMain": 80, "device_batteryLevelLeft": "abc"}}
        ]
      }]
    })");
    EXPECT_EQ(readingsFromReport(report), (std::vector<Reading>{{"Buds (Left)", 90},
                                                                {"Buds (Right)", 88},
                                                                {"Buds (Case)", 40},
                                                                {"Pad", 55},
                                                                {"Mouse", 87.5},
                                                                {"Quiet", 100}}));
    EXPECT_EQ(readingsFromReportOutput("not json"), std::nullopt);
    EXPECT_EQ(readingsFromReportOutput("{}"), std::vector<Reading>{});
}

TEST(PerformanceBluetoothBatteries, LevelTexts) {
    struct Case {
        nlohmann::json value;
        std::optional<double> level;
    };
    for (const auto& [value, level] : std::vector<Case>{{"85%", 85},
                                                        {"1%", 1},
                                                        {"100 %", 100},
                                                        {"87.5%", 87.5},
                                                        {"0%", std::nullopt},
                                                        {"101%", std::nullopt},
                                                        {"", std::nullopt},
                                                        {"%", std::nullopt},
                                                        {"1.2.3", std::nullopt},
                                                        {"-5%", 5},
                                                        {"\u0668\u0665", std::nullopt},
                                                        {85, std::nullopt},
                                                        {nullptr, std::nullopt}}) {
        EXPECT_EQ(levelValue(value), level) << value.dump();
    }
}

TEST(PerformanceBluetoothBatteries, ADeeplyNestedReportIsWalkedOnlySoFar) {
    std::string deep = R"({"Top": {"device_batteryLevel": "50%"}, "n": )";
    for (int depth = 0; depth < 5000; ++depth) {
        deep += "[";
    }
    deep += R"({"Deep": {"device_batteryLevel": "20%"}})";
    for (int depth = 0; depth < 5000; ++depth) {
        deep += "]";
    }
    deep += "}";
    EXPECT_EQ(readingsFromReportOutput(deep), (std::vector<Reading>{{"Top", 50}}));
}

TEST(PerformanceBluetoothBatteries, HIDDevicesAreNamedAndKeptFromZeroToAHundred) {
    std::vector<HIDBatteryService> services{
        {RegistryValue(std::string("Mouse")), RegistryValue(std::int64_t{0})},
        {RegistryValue(std::string("   ")), RegistryValue(std::int64_t{35})},
        {std::nullopt, RegistryValue(std::string("12"))},
        {RegistryValue(std::string(" Keyboard\n")), RegistryValue(std::int64_t{101})},
        {RegistryValue(std::string("Trackpad")), std::nullopt},
        {RegistryValue(std::string("apple pencil")), RegistryValue(std::int64_t{77})}};
    EXPECT_EQ(hidBatteryDevices(services), (std::vector<Device>{{"apple pencil", 77},
                                                                {"Bluetooth Device", 35},
                                                                {"Bluetooth Device", 12},
                                                                {"Mouse", 0}}));
}

TEST(PerformanceBluetoothBatteries, TheReaderWinsOverADeviceOfTheSameNameInAnyCase) {
    auto merged = mergeBluetoothDevices({{"Keys", 70}, {"zed", 5}, {"Buds (Left)", 90}},
                                        {{"KEYS", 20}, {"Mouse", 0}, {"keys", 1}});
    EXPECT_EQ(merged,
              (std::vector<Device>{{"Buds (Left)", 90}, {"Keys", 70}, {"Mouse", 0}, {"zed", 5}}));
}

class PerformanceBluetoothBatteryReaderTest : public ::testing::Test {
protected:
    std::shared_ptr<PerformanceBluetoothBatteryReader> makeReader() {
        return std::make_shared<PerformanceBluetoothBatteryReader>(
            [this]() -> std::optional<std::vector<Reading>> {
                ++runs;
                if (failNext) {
                    return std::nullopt;
                }
                return std::vector<Reading>{{"Buds", double(runs)}};
            });
    }

    testing::TestEnvironment env;
    int runs = 0;
    bool failNext = false;
};

TEST_F(PerformanceBluetoothBatteryReaderTest, RunsAtMostOnceAMinuteAndNeverInTheSample) {
    auto reader = makeReader();
    EXPECT_EQ(reader->readings(), std::vector<Device>{}) << "the first run is only queued";
    EXPECT_EQ(runs, 0);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(runs, 1);

    env.scheduler().advance(10);
    EXPECT_EQ(reader->readings(), (std::vector<Device>{{"Buds", 1}}));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(runs, 1) << "two samples 10 s apart start one run";

    env.scheduler().advance(50);
    reader->readings();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(reader->readings(), (std::vector<Device>{{"Buds", 2}}));
}

TEST_F(PerformanceBluetoothBatteryReaderTest, AFailedRunKeepsTheReadingsAndAClockSetBackIsDue) {
    auto reader = makeReader();
    reader->readings();
    env.scheduler().runUntilIdle();
    failNext = true;
    env.scheduler().advance(60);
    reader->readings();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(reader->readings(), (std::vector<Device>{{"Buds", 1}}));

    failNext = false;
    env.scheduler().jumpWallClock(-3600);
    reader->readings();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(reader->readings(), (std::vector<Device>{{"Buds", 3}}));
}

TEST_F(PerformanceBluetoothBatteryReaderTest, ARunQueuedForAGoneReaderDoesNothing) {
    auto reader = makeReader();
    reader->readings();
    reader.reset();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(runs, 0);
}

TEST_F(PerformanceBluetoothBatteryReaderTest, TheProfilerCountsOnlyWhenItExitedWell) {
    using Termination = PerformanceBluetoothProfilerTermination;
    std::vector<PerformanceBluetoothProfilerRunResult> results{
        {Termination::exited(0), R"({"K": {"device_batteryLevelMain": "64%"}})"},
        {Termination::exited(3), R"({"K": {"device_batteryLevelMain": "10%"}})"},
        {{Termination::Kind::timedOut}, R"({"K": {"device_batteryLevelMain": "10%"}})"},
        {Termination::exited(0), "{truncated"},
        {Termination::exited(0), "{}"}};
    std::size_t next = 0;
    auto source =
        PerformanceBluetoothBatteryReader::profilerSource([&] { return results[next++]; });
    EXPECT_EQ(source(), (std::vector<Reading>{{"K", 64}}));
    EXPECT_EQ(source(), std::nullopt);
    EXPECT_EQ(source(), std::nullopt);
    EXPECT_EQ(source(), std::nullopt);
    EXPECT_EQ(source(), std::vector<Reading>{}) << "a good empty report empties the cache";
}

} // namespace
} // namespace tarvello
