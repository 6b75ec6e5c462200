#include "platform/x11/X11TestDesktopFixture.h"

#include "support/TestPaths.h"

#include "X11SessionProgram.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tarvello::testing {
namespace {

using namespace platform;

// The CPU the process spent so far, every thread's, in seconds.
double cpuSeconds(int process) {
    double total = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", error)) {
        auto text = fileText((task.path() / "schedstat").string());
        if (!text.empty()) {
            total += std::stod(text.substr(0, text.find(' '))) / 1e9;
        }
    }
    return total;
}

// How often the program's bus threads woke to read a message so far: each message the registry
// forwards wakes one, whatever the machine's load, where CPU figures move with the load.
long busWakeUps(int process) {
    long total = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", error)) {
        if (fileText((task.path() / "comm").string()) != "QDBusConnection\n") {
            continue;
        }
        auto status = fileText((task.path() / "status").string());
        auto at = status.find("voluntary_ctxt_switches:");
        if (at != std::string::npos) {
            total += std::stol(status.substr(at + std::string("voluntary_ctxt_switches:").size()));
        }
    }
    return total;
}

// The program with hint mode on (its trigger the left Ctrl) beside three windows whose labels
// change every second.
class X11AccessibilityEventsIdleRun : public X11DesktopTest {
protected:
    void SetUp() override {
        X11DesktopTest::SetUp();
        switchAutoRepeatOff(*desktop);
        program.emplace(folder, *desktop,
                        "<key>TarvelloBadgeTriggerModifierKey</key><string>leftCommand</string>"
                        "<key>TarvelloHintModeEnabled</key><true/>");
        ASSERT_TRUE(program->waitUntilReady()) << program->outputs();
        registry = AtSpiBus::connect(desktop->busAddress(), 10.0);
        ASSERT_TRUE(registry);
    }
    void TearDown() override {
        program.reset();
        for (int ticker : tickers) {
            ::kill(ticker, SIGCONT);
            desktop->stop(ticker);
        }
        X11DesktopTest::TearDown();
    }

    // The events the program asked the registry for, read from the registry.
    std::set<std::string> programsEvents() {
        auto reply = registry->connection().call({"org.a11y.atspi.Registry",
                                                  "/org/a11y/atspi/registry",
                                                  "org.a11y.atspi.Registry",
                                                  "GetRegisteredEvents",
                                                  {}},
                                                 10.0);
        EXPECT_TRUE(reply.succeeded());
        std::set<std::string> events;
        const auto* listed = reply.values.empty() ? nullptr : reply.values.front().array();
        for (const auto& entry : listed ? *listed : DBusValue::Array{}) {
            const auto* fields = entry.array();
            if (!fields || fields->size() < 2) {
                continue;
            }
            auto listener = (*fields)[0].text().value_or("");
            if (registry->processOf(listener, 10.0) == program->processIdentifier()) {
                events.insert((*fields)[1].text().value_or(""));
            }
        }
        return events;
    }

    struct Spent {
        double cpu = 0;
        long busWakeUps = 0;
    };
    // The program's CPU and its bus threads' wake-ups over `seconds` of wall time, added to
    // `spent`.
    void spendOver(double seconds, Spent& spent) {
        const int process = program->processIdentifier();
        auto cpu = cpuSeconds(process);
        auto wakeUps = busWakeUps(process);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        spent.cpu += cpuSeconds(process) - cpu;
        spent.busWakeUps += busWakeUps(process) - wakeUps;
    }

    void signalTickers(int signal) {
        for (int ticker : tickers) {
            ASSERT_EQ(::kill(ticker, signal), 0);
        }
    }

    TemporaryFolder folder;
    std::optional<X11SessionProgram> program;
    std::shared_ptr<AtSpiBus> registry;
    std::vector<int> tickers;
    std::vector<std::uint32_t> windows;
};

// Three applications change a label every second while no layer is on: the program holds no
// registration with the accessibility registry but focus moves', so the toolkits tell it nothing
// of the changes: its bus does not wake for them, and it spends about what it spends with the
// three held still. A hint layer holds registrations for as long as it is on.
TEST_F(X11AccessibilityEventsIdleRun, ChangesInOtherApplicationsCostTheIdleProgramNothing) {
    for (int index = 0; index < 3; ++index) {
        auto ticker = desktop->launch(programPath("tarvello-text-ticker"),
                                      {"ticker " + std::to_string(index)});
        ASSERT_TRUE(ticker);
        tickers.push_back(*ticker);
        auto window = desktop->waitForWindow(*ticker);
        ASSERT_TRUE(window);
        windows.push_back(*window);
    }
    const std::set<std::string> idle{"Object:StateChanged:Focused"};
    EXPECT_TRUE(eventually([&] { return programsEvents() == idle; }, "focus moves registered"));

    // Many short rounds of the three held still and running, side by side in time, so that the
    // machine's load weighs on both alike; a round's length divides no period of the program's
    // own timers, whose work would else fall on one side each time.
    constexpr double window = 4.3;
    constexpr int rounds = 8;
    Spent still;
    Spent ticking;
    for (int round = 0; round < rounds; ++round) {
        signalTickers(SIGSTOP);
        spendOver(window, still);
        signalTickers(SIGCONT);
        spendOver(window, ticking);
    }
    std::ostringstream spent;
    spent << "still " << still.cpu * 1000 << " ms and " << still.busWakeUps
          << " bus wake-ups, ticking " << ticking.cpu * 1000 << " ms and " << ticking.busWakeUps
          << ", over " << rounds * window << " s each";
    std::cout << "[spent] " << spent.str() << "\n";
    // About a hundred changes were made: were they told, the bus would wake for each. The CPU
    // bound is loose: tickers sharing the program's cores slow its own work by a fifth or more.
    const long changes = static_cast<long>(rounds * window) * static_cast<long>(tickers.size());
    EXPECT_LE(ticking.busWakeUps, still.busWakeUps + changes / 4) << spent.str();
    EXPECT_LE(ticking.cpu, still.cpu * 1.5) << spent.str();
    EXPECT_EQ(programsEvents(), idle);

    // The last ticker's labels: the layer asks for the events while it is on.
    ASSERT_TRUE(
        desktop->run("xdotool", {"windowactivate", "--sync", std::to_string(windows.back())}));
    ASSERT_TRUE(eventually([&] { return activeWindow(*desktop) == windows.back(); },
                           "the last ticker active"));
    tapKey(*desktop, KeyCode::leftCommand);
    EXPECT_TRUE(waitForKeyboard(*desktop, false, "the keyboard taken by hint mode"));
    std::set<std::string> held;
    EXPECT_TRUE(eventually(
        [&] {
            held = programsEvents();
            return held.size() > idle.size();
        },
        "the layer's registrations"))
        << program->outputs();
    for (const auto& event : held) {
        std::cout << "[registered] " << event << "\n";
    }
    typeKeys(*desktop, {"Escape"});
    EXPECT_TRUE(waitForKeyboard(*desktop, true, "the keyboard given back"));
    EXPECT_TRUE(eventually([&] { return programsEvents() == idle; }, "no registration after it"))
        << program->outputs();
}

} // namespace
} // namespace tarvello::testing
