// The clock panel opened over the desktop's calendar service holding 5,000 events over two years:
// the month grid's events (42 days) and a year's read through the store on its own thread, and
// the panel's snapshot built once the month's answer is there.
#include "clock/ClockDetailSystemStore.h"
#include "platform/core/RealScheduler.h"
#include "platform/linux/calendar/DesktopCalendarStore.h"
#include "platform/sim/SimulatedCalendarStore.h"
#include "platform/text/CurrentLocale.h"
#include "platform/text/GregorianCalendar.h"
#include "support/CalendarServiceSession.h"
#include "support/TestEnvironment.h"

#include <libecal/libecal.h>

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace tarvello;
using platform::Date;

constexpr int eventCount = 5000;
constexpr int days = 730;
constexpr std::time_t firstDay = 1767225600; // 1 January 2026 00:00 UTC

std::string utcText(std::time_t time) {
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// 5,000 one-hour events, about seven a day, written in one call as another client would.
bool fillDefaultCalendar() {
    auto* registry = e_source_registry_new_sync(nullptr, nullptr);
    if (!registry) {
        return false;
    }
    auto* source = e_source_registry_ref_builtin_calendar(registry);
    auto* client = E_CAL_CLIENT(e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
                                                          guint32(-1), nullptr, nullptr));
    GSList* objects = nullptr;
    for (int index = 0; index < eventCount; ++index) {
        auto start =
            firstDay + std::time_t(index) * days / eventCount * 86400 + (8 + index % 9) * 3600;
        auto text = "BEGIN:VEVENT\r\nUID:bench-" + std::to_string(index) + "\r\nSUMMARY:Meeting " +
                    std::to_string(index) + "\r\nLOCATION:Room " + std::to_string(index % 40) +
                    "\r\nDTSTART:" + utcText(start) + "\r\nDTEND:" + utcText(start + 3600) +
                    "\r\nEND:VEVENT\r\n";
        objects = g_slist_prepend(objects, i_cal_component_new_from_string(text.c_str()));
    }
    GError* error = nullptr;
    bool made = client && e_cal_client_create_objects_sync(
                              client, objects, E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr, &error);
    if (error) {
        std::fprintf(stderr, "filling the calendar: %s\n", error->message);
        g_error_free(error);
    }
    g_slist_free_full(objects, g_object_unref);
    if (client) {
        g_object_unref(client);
    }
    g_object_unref(source);
    g_object_unref(registry);
    return made;
}

struct Service {
    std::shared_ptr<platform::RealScheduler> scheduler =
        std::make_shared<platform::RealScheduler>();
    platform::ScopedScheduler installedScheduler{scheduler};
    platform::ScopedTimeZoneOverride zone{"Europe/Berlin"};
    std::shared_ptr<platform::DesktopCalendarStore> store;
    double firstMonthReadSeconds = 0;

    Service() {
        auto* session = testing::CalendarServiceSession::shared();
        if (!session || !session->startService() || !fillDefaultCalendar()) {
            return;
        }
        store = platform::DesktopCalendarStore::connect(120, 120);
        if (store) {
            auto started = std::chrono::steady_clock::now();
            monthEvents();
            firstMonthReadSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        }
    }

    // June 2026's grid, as the panel asks for it.
    static std::pair<Date, Date> month() {
        return ClockDetailSystemStore::monthGridFetchRange(Date::fromUnixTime(1781258400),
                                                           platform::GregorianCalendar::current());
    }
    std::vector<platform::CalendarEvent> monthEvents() const {
        auto [start, end] = month();
        return store->events(start, end);
    }
};

Service& service() {
    static Service shared;
    return shared;
}

void timeRead(benchmark::State& state, std::pair<Date, Date> range) {
    auto& bench = service();
    if (!bench.store) {
        state.SkipWithError("the calendar service did not start");
        return;
    }
    std::size_t count = 0;
    for (auto _ : state) {
        count = bench.store->events(range.first, range.second).size();
    }
    state.counters["events"] = double(count);
}

void BM_DesktopCalendarStoreMonthOf5000(benchmark::State& state) {
    timeRead(state, Service::month());
    state.counters["first_read_ms"] = service().firstMonthReadSeconds * 1000;
}
BENCHMARK(BM_DesktopCalendarStoreMonthOf5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
const bench::Goal monthGoal{"BM_DesktopCalendarStoreMonthOf5000/real_time",
                            bench::realTimeUnder(250ms)};

void BM_DesktopCalendarStoreYearOf5000(benchmark::State& state) {
    timeRead(state, {Date::fromUnixTime(firstDay), Date::fromUnixTime(firstDay + 365 * 86400)});
}
BENCHMARK(BM_DesktopCalendarStoreYearOf5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
const bench::Goal yearGoal{"BM_DesktopCalendarStoreYearOf5000/real_time", bench::realTimeUnder(2s)};

// From the month's answer to the panel's snapshot: the answer stands in a simulated store, so
// what is timed is the clock's own work after it.
void BM_ClockSnapshotAfterTheMonthsAnswer(benchmark::State& state) {
    auto month = service().store ? service().monthEvents() : std::vector<platform::CalendarEvent>{};
    if (month.empty()) {
        state.SkipWithError("no month read from the calendar service");
        return;
    }
    testing::TestEnvironment env;
    platform::ScopedTimeZoneOverride zone{"Europe/Berlin"};
    auto answered = platform::SimulatedCalendarStore::make();
    answered->addCalendar({platform::CalendarEntityType::event, *month.front().calendar, true});
    answered->setAuthorizationStatus(platform::CalendarEntityType::event, 3);
    for (auto event : month) {
        event.calendarItemIdentifier.reset();
        event.eventIdentifier.reset();
        answered->addEvent(event);
    }
    platform::ScopedCalendarStore installed{answered};
    auto clock = ClockDetailSystemStore::make();
    auto selected = Date::fromUnixTime(1781258400);
    std::size_t items = 0;
    for (auto _ : state) {
        std::optional<ClockDetailSnapshot> snapshot;
        clock->loadSnapshot(selected, selected,
                            [&](ClockDetailSnapshot made) { snapshot = std::move(made); });
        env.scheduler().runUntilIdle();
        items = snapshot ? snapshot->planItems.size() : 0;
    }
    state.counters["plan_items"] = double(items);
}
BENCHMARK(BM_ClockSnapshotAfterTheMonthsAnswer)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
const bench::Goal snapshotGoal{"BM_ClockSnapshotAfterTheMonthsAnswer/real_time",
                               bench::realTimeUnder(100ms)};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    service().store.reset();
    if (auto* session = testing::CalendarServiceSession::shared()) {
        session->stopAll();
    }
    benchmark::Shutdown();
    return 0;
}
