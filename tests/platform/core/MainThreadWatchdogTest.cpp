#include "platform/core/MainThreadWatchdog.h"
#include "platform/core/RealScheduler.h"
#include "platform/core/StallReports.h"
#include "support/RealWaits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sched.h>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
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
    EXPECT_EQ(reports.stalled(300, 0.25, "QTimer", 0.2),
              "main thread stalled 250 ms (200 ms of CPU), running QTimer");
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
    // A loaded machine lengthens the turns, never shortens them.
    std::smatch first;
    ASSERT_TRUE(std::regex_match(
        lines[0], first,
        std::regex(
            R"(main thread stalled (\d+) ms \((\d+) ms of CPU\), running the clipboard read(, \d+ ms of it waiting for a processor)?)")))
        << lines[0];
    EXPECT_GE(std::stoi(first[1]), 300) << lines[0];
    EXPECT_LT(std::stoi(first[2]), 100) << "a turn that sleeps runs nothing: " << lines[0];
    std::smatch second;
    ASSERT_TRUE(std::regex_match(
        lines[1], second, std::regex(R"(1 more since the last line, the longest (\d+) ms.*)")))
        << lines[1];
    EXPECT_GE(std::stoi(second[1]), 200) << lines[1];
}

void postTheSlowSave() {
    MainQueue::async([] { std::this_thread::sleep_for(std::chrono::milliseconds(250)); });
}

// Real time. A stall inside main-queue work names the task by where it was posted, not only by
// the loop's event that ran the queue.
TEST(MainThreadWatchdogTest, AStallInAMainQueueTaskNamesTheTask) {
    auto scheduler = std::make_shared<RealScheduler>();
    ScopedScheduler installed{scheduler};
    std::mutex mutex;
    std::vector<std::string> lines;
    MainThreadWatchdog watchdog({.threshold = 0.1, .logInterval = 0}, [&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    scheduler->setMainTaskObserver([&](const std::type_info* task) { watchdog.task(task); });
    postTheSlowSave();
    watchdog.busy("the main queue's timer");
    scheduler->runDueMainWork();
    watchdog.idle();
    scheduler->setMainTaskObserver(nullptr);
    tarvello::testing::eventually(
        [&] {
            std::lock_guard lock(mutex);
            return !lines.empty();
        },
        "the stall's line");
    std::lock_guard lock(mutex);
    EXPECT_NE(lines[0].find("running the main-queue task "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("postTheSlowSave"), std::string::npos) << lines[0];
    // A loaded machine adds the wait for a processor after the place.
    EXPECT_TRUE(std::regex_search(lines[0], std::regex(" in the main queue's timer(,|$)")))
        << lines[0];
}

// Real time on one processor shared with a thread that spins: about half the turn is the wait
// for the processor, which the line says apart from the stall.
TEST(MainThreadWatchdogTest, ATurnKeptOffTheProcessorSaysHowLongItWaitedForOne) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    std::atomic<bool> spinning = true;
    std::thread rival([&] {
        sched_setaffinity(0, sizeof one, &one);
        while (spinning.load(std::memory_order_relaxed)) {
        }
    });
    std::mutex mutex;
    std::vector<std::string> lines;
    {
        MainThreadWatchdog watchdog({.threshold = 0.05, .logInterval = 0},
                                    [&](const std::string& line) {
                                        std::lock_guard lock(mutex);
                                        lines.push_back(line);
                                    });
        watchdog.busy("the shared turn");
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        while (std::chrono::steady_clock::now() < end) {
        }
        watchdog.idle();
        spinning = false;
        rival.join();
        sched_setaffinity(0, sizeof before, &before);
        tarvello::testing::eventually([&] { return watchdog.stallCount() == 1; },
                                      "the stall measured");
    }
    ASSERT_FALSE(lines.empty());
    std::smatch waited;
    ASSERT_TRUE(std::regex_search(lines[0], waited,
                                  std::regex(R"((\d+) ms of it waiting for a processor)")))
        << lines[0];
    EXPECT_GE(std::stoi(waited[1]), 50) << lines[0];
    // The processor time it ran is the rest of the turn, and says what the program cost.
    std::smatch ran;
    ASSERT_TRUE(
        std::regex_search(lines[0], ran, std::regex(R"(stalled (\d+) ms \((\d+) ms of CPU\))")))
        << lines[0];
    EXPECT_GE(std::stoi(ran[2]), 100) << lines[0];
    EXPECT_LE(std::stoi(ran[2]) + std::stoi(waited[1]), std::stoi(ran[1]) + 20) << lines[0];
}

std::set<std::string> threadIds() {
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        ids.insert(task.path().filename().string());
    }
    return ids;
}

// The waits the kernel woke these threads from (a sanitizer's own threads wake on their own).
long wakeUps(const std::set<std::string>& threads) {
    long total = 0;
    for (const auto& id : threads) {
        std::ifstream status("/proc/self/task/" + id + "/status");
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
    const auto earlier = threadIds();
    MainThreadWatchdog watchdog({.threshold = 0.05, .logInterval = 60}, [](const std::string&) {});
    std::set<std::string> watcher;
    for (const auto& id : threadIds()) {
        if (!earlier.contains(id)) {
            watcher.insert(id);
        }
    }
    ASSERT_FALSE(watcher.empty()) << "the watcher's thread";
    // Once the watcher waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto before = wakeUps(watcher);
    for (int turn = 0; turn < 10; ++turn) {
        watchdog.busy("a tick");
        watchdog.idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    EXPECT_LE(wakeUps(watcher) - before, 2) << "the watcher woke for turns that ended in time";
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
    ASSERT_EQ(said().size(), 1u);
    EXPECT_TRUE(std::regex_match(
        said()[0],
        std::regex(
            R"(main thread stalled for 200 ms so far \(\d+ ms of CPU\), running a hung call)")))
        << said()[0];
    watchdog.idle();
    tarvello::testing::eventually([&] { return said().size() == 2; }, "its end said");
    EXPECT_TRUE(said()[1].starts_with("main thread stalled ")) << said()[1];
}

} // namespace

// The state stands after the command name, which may itself hold spaces and parentheses.
TEST(MainThreadWatchdogTest, ReadsWhetherAThreadWaitsForTheDisk) {
    const std::pair<const char*, bool> cases[] = {
        {"4242 (tarvello) D 1 4242 4242 0 -1", true},
        {"4242 (tarvello) S 1 4242 4242 0 -1", false},
        {"4242 (tarvello) R 1 4242 4242 0 -1", false},
        {"4242 (a (D) name) S 1 4242", false},
        {"4242 (a ) D name) D 1 4242", true},
        {"4242 (tarvello)", false},
        {"", false},
    };
    for (const auto& [line, waits] : cases) {
        EXPECT_EQ(isWaitingForTheDisk(line), waits) << line;
    }
}
