#include "DiagnosticsFixture.h"

#include "diagnostics/MachineDeviceFacts.h"
#include "support/TemporaryFolder.h"

#include <fstream>
#include <thread>

using namespace tarvello;
using namespace tarvello::testing;

namespace {

constexpr std::uint64_t gigabyte = 1ULL << 30;

class TarvelloDebugTelemetryTest : public DiagnosticsFixture {
protected:
    TarvelloDebugTelemetryTest() {
        facts = {true, 0, false, true, "Mac14,2", 16 * gigabyte, 1};
        env.scheduler().setWallClock(platform::Date::fromUnixTime(1'700'000'000));
        setReporting(true);
    }

    void record(const std::string& kind = "permission_error", const std::string& code = "x") {
        diagnostics->recordDebugTelemetry({kind, "accessibility", "denied", code});
    }
    PropertyDictionary attempts() {
        return env.defaults()
            .dictionary(TarvelloDiagnostics::debugTelemetryAttemptsKey)
            .value_or(PropertyDictionary{});
    }
};

TEST_F(TarvelloDebugTelemetryTest, TheEventCarriesTheMachineAndItsKeyIsTheFourteenValues) {
    diagnostics->recordDebugTelemetry(
        {"permission_error", "accessibility", "denied", "ax_trust_not_granted"});
    ASSERT_EQ(telemetry.size(), 1u);
    EXPECT_EQ(telemetry[0], nlohmann::json::parse(R"({
        "kind": "permission_error", "category": "accessibility", "result": "denied",
        "code": "ax_trust_not_granted",
        "device": {"deviceClass": "portable", "deviceModel": "Mac14,2", "batteryPresent": true,
                   "fanCountBucket": "0", "memoryBucketGB": "16", "displayCountBucket": "1",
                   "batteryMetricsAvailable": true, "fanMetricsAvailable": false,
                   "temperatureMetricsAvailable": false, "gpuMetricsAvailable": true}})"));
    auto stored = attempts();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.begin()->first, "permission_error|accessibility|denied|ax_trust_not_granted|"
                                     "portable|Mac14,2|true|0|16|1|true|false|false|true");
    EXPECT_EQ(stored.begin()->second, PropertyValue(1'700'000'000.0));
}

TEST_F(TarvelloDebugTelemetryTest, AnEventIsSentAtMostOnceEverySixHours) {
    record();
    env.scheduler().advance(TarvelloDiagnostics::minimumDebugTelemetryInterval - 1);
    record();
    EXPECT_EQ(telemetry.size(), 1u);
    env.scheduler().advance(1);
    record();
    EXPECT_EQ(telemetry.size(), 2u);

    // Another code, or a machine that changed, is another event.
    record("permission_error", "y");
    facts.screenCount = 2;
    record();
    EXPECT_EQ(telemetry.size(), 4u);
    EXPECT_EQ(attempts().size(), 3u);
}

TEST_F(TarvelloDebugTelemetryTest, AttemptsAreKeptForSevenDays) {
    auto now = 1'700'000'000.0;
    auto week = 604'800.0;
    env.defaults().set(TarvelloDiagnostics::debugTelemetryAttemptsKey,
                       PropertyDictionary{{"exactly a week", now - week},
                                          {"older", now - week - 0.5},
                                          {"as integer", std::int64_t{1'699'999'000}},
                                          {"ahead of the clock", now + 3600}});
    record();
    auto stored = attempts();
    EXPECT_EQ(stored.count("exactly a week"), 1u);
    EXPECT_EQ(stored.count("older"), 0u);
    EXPECT_EQ(stored.at("as integer"), PropertyValue(1'699'999'000.0));
    EXPECT_EQ(stored.count("ahead of the clock"), 0u);
    EXPECT_EQ(stored.size(), 3u);

    // A table that is not all numbers reads as empty.
    for (const auto& unreadable :
         {PropertyValue("x"), PropertyValue(PropertyDictionary{{"a", now}, {"b", "text"}})}) {
        env.defaults().set(TarvelloDiagnostics::debugTelemetryAttemptsKey, unreadable);
        record("another_kind");
        EXPECT_EQ(attempts().size(), 1u);
    }
}

TEST_F(TarvelloDebugTelemetryTest, FieldsAreFilteredAndAnEventWithoutANameIsDropped) {
    diagnostics->recordDebugTelemetry(
        {"permission error!", "calendar", "prompt_failed", "co.x Error/3:" + std::string(70, 'c')});
    ASSERT_EQ(telemetry.size(), 1u);
    EXPECT_EQ(telemetry[0]["kind"], "permissionerror");
    EXPECT_EQ(telemetry[0]["code"], "co.xError3:" + std::string(53, 'c'));

    for (const DebugTelemetryEvent& nameless :
         {DebugTelemetryEvent{"! !", "calendar", "x", ""}, DebugTelemetryEvent{"k", "", "x", ""},
          DebugTelemetryEvent{"k", "calendar", "\u00e9", ""}}) {
        diagnostics->recordDebugTelemetry(nameless);
    }
    EXPECT_EQ(telemetry.size(), 1u);
    EXPECT_EQ(deviceReads, 1);
    // An empty code is allowed.
    diagnostics->recordDebugTelemetry({"k", "calendar", "x", "   "});
    ASSERT_EQ(telemetry.size(), 2u);
    EXPECT_EQ(telemetry[1]["code"], "");
}

TEST_F(TarvelloDebugTelemetryTest, ABackgroundCallIsHandledOnMainAndDroppedIfReportingWentOff) {
    std::thread([this] { record(); }).join();
    EXPECT_TRUE(telemetry.empty());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(telemetry.size(), 1u);

    std::thread([this] { record("other"); }).join();
    setReporting(false);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(telemetry.size(), 1u);
    // Off: nothing read, nothing stored.
    record("third");
    EXPECT_EQ(deviceReads, 1);
    EXPECT_EQ(attempts().size(), 1u);
}

TEST(DeviceSnapshotTest, BucketsAndFlagsFollowTheMachine) {
    struct Case {
        double gigabytes;
        std::string bucket;
    };
    for (const auto& c : std::vector<Case>{{0, "8"},
                                           {8.4, "8"},
                                           {8.5, "16"},
                                           {16.4, "16"},
                                           {23.6, "24"},
                                           {32.4, "32"},
                                           {32.5, "64+"},
                                           {48, "64+"}}) {
        EXPECT_EQ(memoryBucketGB(static_cast<std::uint64_t>(c.gigabytes * gigabyte)), c.bucket)
            << c.gigabytes;
    }
    struct Count {
        std::size_t count;
        std::string fans;
        std::string screens;
    };
    for (const auto& c : std::vector<Count>{
             {0, "0", "1"}, {1, "1", "1"}, {2, "2+", "2"}, {3, "2+", "3+"}, {7, "2+", "3+"}}) {
        auto snapshot = makeDeviceSnapshot({false, c.count, false, false, "m", 0, c.count});
        EXPECT_EQ(snapshot.fanCountBucket, c.fans) << c.count;
        EXPECT_EQ(snapshot.displayCountBucket, c.screens) << c.count;
        EXPECT_EQ(snapshot.fanMetricsAvailable, c.count > 0);
    }
    auto desktop = makeDeviceSnapshot({false, 2, true, false, "m", 0, 1});
    EXPECT_EQ(desktop.deviceClass, "desktop");
    EXPECT_FALSE(desktop.batteryPresent || desktop.batteryMetricsAvailable);
    EXPECT_TRUE(desktop.temperatureMetricsAvailable);
    EXPECT_FALSE(desktop.gpuMetricsAvailable);
}

TEST(DeviceSnapshotTest, TheModelComesFromTheFirstFileThatNamesOne) {
    EXPECT_EQ(filterHardwareModel("  ThinkPad X1 Carbon (Gen 9)\n"), "ThinkPadX1CarbonGen9");
    EXPECT_EQ(filterHardwareModel("raspberrypi,4-model-b\0junk"), "raspberrypi,4-model-b");
    EXPECT_EQ(filterHardwareModel(std::string(80, 'M')), std::string(64, 'M'));
    EXPECT_EQ(filterHardwareModel(" \u00e9 "), "unknown");

    TemporaryFolder folder;
    auto write = [&](const std::string& name, std::string_view contents) {
        std::ofstream(folder / name, std::ios::binary) << contents;
        return folder / name;
    };
    auto blank = write("product_name", "  \n");
    auto tree = write("model", std::string("Pine64 PinePhone\0", 17));
    EXPECT_EQ(readHardwareModel({folder / "missing", blank, tree}), "Pine64PinePhone");
    EXPECT_EQ(readHardwareModel({folder / "missing", blank}), "unknown");
}

} // namespace
