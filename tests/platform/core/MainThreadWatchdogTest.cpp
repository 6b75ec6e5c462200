#include "platform/core/MainThreadWatchdog.h"
#include "platform/core/StallReports.h"
#include "support/RealWaits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tarvello::platform;

namespace {

TEST(StallReportsTest, TheFirstStallIsSaidAtOnceThenAtMostOneLineAMinute) {
    StallReports reports;
    EXPECT_EQ(reports.stalled(100, 0.1234, "QTimer"), "main thread stalled 123 ms, running QTimer");
    EXPECT_EQ(reports.stalled(130, 0.3, "QSocketNotifier"), std::nullopt);
    EXPECT_EQ(reports.stalled(150, 5.2, "QWidget"), std::nullopt);
    EXPECT_EQ(reports.stalled(155, 0.2, "QTimer"), std::nullopt);
    EXPECT_EQ(reports.stalled(160, 0.15, "QTimer"),
              "main thread stalled 150 ms, running QTimer (3 more since the last line, the "
              "longest 5200 ms, running QWidget)");
    EXPECT_EQ(reports.heldBack(), std::nullopt);
    EXPECT_EQ(reports.stalled(170, 0.11, "QTimer"), std::nullopt);
    EXPECT_EQ(reports.heldBack(), "1 more since the last line, the longest 110 ms, running QTimer");
}

// Real time: a turn of the main thread that really lasts.
TEST(MainThreadWatchdogTest, ALongTurnIsReportedWithItsPlaceAndShortOnesAreNot) {
    std::mutex mutex;
    std::vector<std::string> lines;
    {
        MainThreadWatchdog watchdog({.threshold = 0.1, .logInterval = 60},
                                    [&](const std::string& line) {
                                        std::lock_guard lock(mutex);
                                        lines.push_back(line);
                                    });
        for (int turn = 0; turn < 20; ++turn) {
            watchdog.busy("short");
            watchdog.idle();
        }
        watchdog.busy("the clipboard read");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        watchdog.idle();
        tarvello::testing::eventually(
            [&] {
                std::lock_guard lock(mutex);
                return !lines.empty();
            },
            "the stall's line");
        watchdog.busy("the second");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        watchdog.idle();
        tarvello::testing::eventually([&] { return watchdog.stallCount() == 2; },
                                      "the second stall measured");
        std::lock_guard lock(mutex);
        EXPECT_EQ(lines.size(), 1u) << "the second is held back, and said at the end";
    }
    ASSERT_EQ(lines.size(), 2u) << "no hang said: both ended before the mark";
    EXPECT_TRUE(lines[0].starts_with("main thread stalled 3")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" ms, running the clipboard read")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("1 more since the last line, the longest 2")) << lines[1];
}

// The waits the kernel woke this process's other threads from: the watcher's, here.
long otherThreadsWakeUps() {
    long total = 0;
    const auto self = std::to_string(gettid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self) {
            continue;
        }
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:")) {
                total += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    return total;
}

// Real time: an idle program's turns come seconds apart and end at once; waking the watcher for
// each would cost what the program saves by idling.
TEST(MainThreadWatchdogTest, TurnsThatEndInTimeWakeNothing) {
    MainThreadWatchdog watchdog({.threshold = 0.05, .logInterval = 60}, [](const std::string&) {});
    // Once the watcher waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto before = otherThreadsWakeUps();
    for (int turn = 0; turn < 10; ++turn) {
        watchdog.busy("a tick");
        watchdog.idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    EXPECT_LE(otherThreadsWakeUps() - before, 2) << "the watcher woke for turns that ended in time";
    EXPECT_EQ(watchdog.stallCount(), 0u);
}

TEST(MainThreadWatchdogTest, AStallThatGoesOnIsSaidWhileItLasts) {
    std::mutex mutex;
    std::vector<std::string> lines;
    auto said = [&] {
        std::lock_guard lock(mutex);
        return lines;
    };
    MainThreadWatchdog watchdog({.threshold = 0.05, .logInterval = 60, .hangMark = 0.2},
                                [&](const std::string& line) {
                                    std::lock_guard lock(mutex);
                                    lines.push_back(line);
                                });
    watchdog.busy("a hung call");
    tarvello::testing::eventually([&] { return !said().empty(); }, "the hang said");
    EXPECT_EQ(said(), std::vector<std::string>{
                          "main thread stalled for 200 ms so far, running a hung call"});
    watchdog.idle();
    tarvello::testing::eventually([&] { return said().size() == 2; }, "its end said");
    EXPECT_TRUE(said()[1].starts_with("main thread stalled ")) << said()[1];
}

} // namespace
