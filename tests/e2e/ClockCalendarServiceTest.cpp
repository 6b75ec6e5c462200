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

// The last plan the clock's panel logged it shows.
std::optional<LoggedPlan> lastLoggedPlan(const std::string& log) {
    static const std::regex line(
        R"(\[ClockDetail\] plan shown: events (\d+), reminders (\d+), notices (\d+))");
    std::optional<LoggedPlan> last;
    for (std::sregex_iterator each(log.begin(), log.end(), line), end; each != end; ++each) {
        last = LoggedPlan{std::stoi((*each)[1]), std::stoi((*each)[2]), std::stoi((*each)[3]),
                          (*each)[0]};
    }
    return last;
}

// A normal launch on the desktop's calendar service, which another client filled: the clock's
// panel opened at launch lists that client's events of today (a weekly series, an all-day event,
// one with ten megabytes of description; the day shows four rows) and its reminder due today,
// without a notice; tomorrow's event is in the month read.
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

    // Today's three, tomorrow's, the series' other occurrences in the month shown, and the
    // reminder: once the plan holds them all, the second picture after it shows them.
    ProgramReadiness pictured;
    auto planShown = [&](const ProgramResult& soFar) {
        if (!pictured) {
            auto plan = lastLoggedPlan(soFar.standardOutput);
            if (!plan || plan->events < 5 || plan->reminders < 1 || plan->notices != 0) {
                return false;
            }
            pictured = picturedAfter(plan->line, shot);
        }
        return pictured(soFar);
    };
    auto running =
        runProgram(ownProgramPath(folder.path()),
                   {"--tarvello-open-clock-on-launch", "--tarvello-calendar-store=desktop"},
                   environment, 240, planShown);
    ASSERT_TRUE(running.stoppedWhenReady) << running.standardOutput << running.standardError;
    EXPECT_NE(running.standardOutput.find("[CalendarStore] the desktop's calendar service"),
              std::string::npos)
        << running.standardOutput;
    EXPECT_EQ(running.standardOutput.find("stand in"), std::string::npos) << running.standardOutput;
    EXPECT_EQ(running.standardOutput.find("left out"), std::string::npos) << running.standardOutput;

    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(shot)));
    EXPECT_GT(clockPanelColourCount(image, clockPanelArea), 8u);
    auto output =
        std::filesystem::path(tarvello::testing::buildDirectory()) / "test-output" / "e2e";
    std::filesystem::create_directories(output);
    image.save(QString::fromStdString((output / "clock-calendar-service.png").string()));
}

} // namespace
