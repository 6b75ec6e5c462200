#pragma once

#include "clock/ClockDetailSystemStore.h"
#include "diagnostics/DebugTelemetry.h"
#include "platform/desktop/CalendarStore.h"
#include "platform/sim/SimulatedCalendarStore.h"
#include "platform/text/CurrentLocale.h"
#include "platform/text/ISO8601.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <vector>

namespace tarvello::testing {

// A clock store over a simulated calendar store, in Berlin and en_US with virtual time, and the
// debug telemetry it records.
class ClockStoreFixture : public ::testing::Test {
protected:
    ClockStoreFixture() {
        previousRecorder_ = TarvelloDiagnostics::installDebugTelemetryRecorder(
            [this](const DebugTelemetryEvent& event) {
                std::lock_guard lock(telemetryMutex_);
                telemetry_.push_back(event);
            });
    }
    ~ClockStoreFixture() override {
        TarvelloDiagnostics::installDebugTelemetryRecorder(std::move(previousRecorder_));
    }

    static platform::Date utc(const char* text) { return *platform::dateFromISO8601(text); }

    std::vector<DebugTelemetryEvent> telemetry() {
        std::lock_guard lock(telemetryMutex_);
        return telemetry_;
    }

    void addCalendar(platform::CalendarEntityType type, std::string identifier, std::string title,
                     bool writable = true, bool isDefault = false) {
        sim->addCalendar({type, {std::move(identifier), std::move(title), writable}, isDefault});
    }

    void grantAll() {
        sim->setAuthorizationStatus(platform::CalendarEntityType::event, 3);
        sim->setAuthorizationStatus(platform::CalendarEntityType::reminder, 3);
    }

    // Runs the store's queue, the simulated store's callbacks and the main queue until all wait.
    void settle() { env.scheduler().runUntilIdle(); }

    ClockDetailSnapshot load(platform::Date selectedDate, platform::Date now) {
        std::optional<ClockDetailSnapshot> result;
        store->loadSnapshot(selectedDate, now,
                            [&](ClockDetailSnapshot snapshot) { result = std::move(snapshot); });
        settle();
        EXPECT_TRUE(result);
        return result.value_or(ClockDetailSnapshot{});
    }

    TestEnvironment env;
    platform::ScopedLocaleOverride locale{"en_US"};
    platform::ScopedTimeZoneOverride zone{"Europe/Berlin"};
    std::shared_ptr<platform::SimulatedCalendarStore> sim =
        platform::SimulatedCalendarStore::make();
    platform::ScopedCalendarStore installed{sim};
    int activations = 0;
    std::shared_ptr<ClockDetailSystemStore> store =
        ClockDetailSystemStore::make([this] { ++activations; });

private:
    std::mutex telemetryMutex_;
    std::vector<DebugTelemetryEvent> telemetry_;
    TarvelloDiagnostics::DebugTelemetryRecorder previousRecorder_;
};

} // namespace tarvello::testing
