#include "support/CalendarLibraryClient.h"
#include "support/CalendarServiceSession.h"
#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

using tarvello::testing::CalendarLibraryClient;
using tarvello::testing::CalendarServiceSession;
using tarvello::testing::folded;
using tarvello::testing::normalRuntimeEnvironment;
using tarvello::testing::oneMainScreen;
using tarvello::testing::ownProgramPath;
using tarvello::testing::picturedAfter;
using tarvello::testing::ProgramReadiness;
using tarvello::testing::ProgramResult;
using tarvello::testing::runProgram;
using tarvello::testing::TemporaryFolder;

namespace {

// The clock's panel: right-aligned 4 points inside a 1440 x 900 screen, 8 above the 42-point bar.
const QRect clockPanelArea{1440 - 452, 900 - 42 - 8 - 574, 448, 574};

std::size_t clockPanelColourCount(const QImage& image, const QRect& area) {
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours.size();
}

std::string defaultServiceSource(bool tasks) {
    auto* registry = e_source_registry_new_sync(nullptr, nullptr);
    if (!registry) {
        return {};
    }
    auto* source = tasks ? e_source_registry_ref_default_task_list(registry)
                         : e_source_registry_ref_default_calendar(registry);
    std::string uid = source ? e_source_get_uid(source) : "";
    if (source) {
        g_object_unref(source);
    }
    g_object_unref(registry);
    return uid;
}

struct LoggedPlan {
    int events = 0;
    int reminders = 0;
    int notices = 0;
    std::string line;
};

// What the clock's panel logged it shows, in order.
std::vector<LoggedPlan> loggedPlans(const std::string& log) {
    static const std::regex line(
        R"(\[ClockDetail\] plan shown: events (\d+), reminders (\d+), notices (\d+))");
    std::vector<LoggedPlan> plans;
    for (std::sregex_iterator each(log.begin(), log.end(), line), end; each != end; ++each) {
        plans.push_back(LoggedPlan{std::stoi((*each)[1]), std::stoi((*each)[2]),
                                   std::stoi((*each)[3]), (*each)[0]});
    }
    return plans;
}

// A normal launch on the desktop's calendar service, which another client filled: the clock's
// panel opened at launch lists that client's events of today (a weekly series, an all-day event,
// one with ten megabytes of description; the day shows four rows) and its reminder due today,
// without a notice; tomorrow's event is in the month read. What the client adds while the panel
// is open reaches it at the next refresh, and once the service stops the panel shows it has no
// access.
TEST(ClockCalendarServiceTest, TheClockPanelShowsWhatTheDesktopsCalendarServiceHolds) {
    if (auto missing = CalendarServiceSession::whyUnavailable()) {
        GTEST_SKIP() << *missing;
    }
    auto* session = CalendarServiceSession::shared();
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->startService());

    auto today = QDateTime::currentDateTime().toTimeZone(QTimeZone("Europe/Berlin")).date();
    auto day = [](QDate date) { return date.toString("yyyyMMdd").toStdString(); };
    auto at = [&](QDate date, const char* time) {
        return ";TZID=Europe/Berlin:" + day(date) + "T" + time;
    };
    CalendarLibraryClient events(defaultServiceSource(false), E_CAL_CLIENT_SOURCE_TYPE_EVENTS);
    CalendarLibraryClient tasks(defaultServiceSource(true), E_CAL_CLIENT_SOURCE_TYPE_TASKS);
    ASSERT_TRUE(events.isOpen() && tasks.isOpen());
    events.create("BEGIN:VEVENT\r\nUID:review\r\nSUMMARY:Design review\r\nDTSTART" +
                  at(today.addDays(1), "100000") + "\r\nDTEND" + at(today.addDays(1), "110000") +
                  "\r\nEND:VEVENT\r\n");
    events.create("BEGIN:VEVENT\r\nUID:sync\r\nSUMMARY:Team sync\r\nDTSTART" +
                  at(today.addDays(-7), "140000") + "\r\nDTEND" + at(today.addDays(-7), "143000") +
                  "\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n");
    events.create("BEGIN:VEVENT\r\nUID:holiday\r\nSUMMARY:Company holiday\r\nDTSTART;VALUE=DATE:" +
                  day(today) + "\r\nDTEND;VALUE=DATE:" + day(today.addDays(1)) +
                  "\r\nEND:VEVENT\r\n");
    events.create(folded("BEGIN:VEVENT\r\nUID:minutes\r\nSUMMARY:Quarterly minutes\r\n"
                         "DESCRIPTION:" +
                         std::string(10 * 1024 * 1024, 'x') + "\r\nDTSTART" + at(today, "160000") +
                         "\r\nDTEND" + at(today, "170000") + "\r\nEND:VEVENT\r\n"));
    tasks.create("BEGIN:VTODO\r\nUID:invoices\r\nSUMMARY:Send the invoices\r\nDUE;VALUE=DATE:" +
                 day(today) + "\r\nEND:VTODO\r\n");

    TemporaryFolder folder;
    auto environment = normalRuntimeEnvironment(folder.path(), true);
    std::ofstream(folder / "screens.json") << oneMainScreen;
    environment["QT_QPA_PLATFORM"] = "offscreen:configfile=" + (folder / "screens.json");
    environment["TARVELLO_SCREENSHOT_FOLDER"] = folder / "shots";
    environment["DBUS_SESSION_BUS_ADDRESS"] = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    environment["TZ"] = "Europe/Berlin";
    auto shot = folder / "shots/screen-1.png";

    // First today's three, tomorrow's, the series' other occurrences in the month shown and the
    // reminder, pictured; then an event another client adds meanwhile, at the next refresh; then,
    // with the service stopped, the notices of no access instead, pictured.
    enum class Stage { filled, added, stopped };
    auto stage = Stage::filled;
    std::size_t plansBefore = 0;
    ProgramReadiness pictured;
    QImage filled;
    auto advance = [&](const ProgramResult& soFar) {
        auto plans = loggedPlans(soFar.standardOutput);
        auto latest = plans.size() > plansBefore ? std::optional(plans.back()) : std::nullopt;
        switch (stage) {
        case Stage::filled:
            if (!pictured) {
                if (!latest || latest->events < 5 || latest->reminders < 1 ||
                    latest->notices != 0) {
                    return false;
                }
                pictured = picturedAfter(latest->line, shot);
            }
            if (!pictured(soFar) || !filled.load(QString::fromStdString(shot))) {
                return false;
            }
            plansBefore = plans.size();
            events.create("BEGIN:VEVENT\r\nUID:call\r\nSUMMARY:Late call\r\nDTSTART" +
                          at(today, "180000") + "\r\nDTEND" + at(today, "183000") +
                          "\r\nEND:VEVENT\r\n");
            stage = Stage::added;
            return false;
        case Stage::added:
            if (!latest || latest->events != plans[plansBefore - 1].events + 1) {
                return false;
            }
            plansBefore = plans.size();
            pictured = {};
            session->stopService();
            stage = Stage::stopped;
            return false;
        case Stage::stopped:
            if (!pictured) {
                if (!latest || latest->events != 0 || latest->notices < 1) {
                    return false;
                }
                pictured = picturedAfter(latest->line, shot);
            }
            return pictured(soFar);
        }
        return false;
    };
    auto running =
        runProgram(ownProgramPath(folder.path()),
                   {"--tarvello-open-clock-on-launch", "--tarvello-calendar-store=desktop"},
                   environment, 300, advance);
    // Still running when stopped: the service going away ended nothing.
    ASSERT_TRUE(running.stoppedWhenReady) << running.standardOutput << running.standardError;
    EXPECT_NE(running.standardOutput.find("[CalendarStore] the desktop's calendar service"),
              std::string::npos)
        << running.standardOutput;
    EXPECT_EQ(running.standardOutput.find("stand in"), std::string::npos) << running.standardOutput;
    EXPECT_EQ(running.standardOutput.find("left out"), std::string::npos) << running.standardOutput;

    QImage stopped;
    ASSERT_TRUE(stopped.load(QString::fromStdString(shot)));
    EXPECT_GT(clockPanelColourCount(filled, clockPanelArea), 8u);
    EXPECT_GT(clockPanelColourCount(stopped, clockPanelArea), 8u);
    auto output =
        std::filesystem::path(tarvello::testing::buildDirectory()) / "test-output" / "e2e";
    std::filesystem::create_directories(output);
    filled.save(QString::fromStdString((output / "clock-calendar-service.png").string()));
    stopped.save(QString::fromStdString((output / "clock-calendar-service-stopped.png").string()));
}

} // namespace
