#include "diagnostics/DebugTelemetry.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

TEST(DebugTelemetryTest, ErrorCodesKeepSafeCharactersAndFitSixtyFour) {
    struct Case {
        std::string domain;
        std::int64_t code;
        std::string expected;
    };
    const Case cases[] = {
        {"co.morvane.Tarvello.calendar-store", 3, "co.morvane.Tarvello.calendar-store.3"},
        {"Store Error/\u00e9t\u00e9", -7, "Store_Error__t_.-7"},
        {"ns:posix", 2, "ns:posix.2"},
        {std::string(70, 'd'), 12, std::string(64, 'd')},
        {"", 0, ".0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(makeTelemetryErrorCode(c.domain, c.code), c.expected) << c.domain;
    }
}

TEST(DebugTelemetryTest, EventsReachTheInstalledRecorderOnly) {
    std::vector<DebugTelemetryEvent> recorded;
    TarvelloDiagnostics::recordDebugTelemetry("permission_error", "calendar", "denied", "x");
    auto previous = TarvelloDiagnostics::installDebugTelemetryRecorder(
        [&](const DebugTelemetryEvent& event) { recorded.push_back(event); });
    TarvelloDiagnostics::recordDebugTelemetry("permission_error", "reminder", "restricted",
                                              "write_only_access");
    TarvelloDiagnostics::installDebugTelemetryRecorder(std::move(previous));
    TarvelloDiagnostics::recordDebugTelemetry("permission_error", "calendar", "denied", "y");
    EXPECT_EQ(recorded, (std::vector<DebugTelemetryEvent>{
                            {"permission_error", "reminder", "restricted", "write_only_access"}}));
}

} // namespace
