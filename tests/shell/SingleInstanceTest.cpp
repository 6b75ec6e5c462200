#include "platform/core/Date.h"
#include "shell/AppDelegate.h"

#include "AppDelegateHarness.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace tarvello;
using platform::InstanceMessage;
using tarvello::testing::AppDelegateHarness;
using tarvello::testing::RecordedShell;

namespace {

using Decision = AppDelegate::ExistingInstanceLaunchDecision;

std::string describe(const Decision& decision) {
    if (const auto* reopen = std::get_if<AppDelegate::RequestReopen>(&decision)) {
        return "reopen " + std::to_string(reopen->target.processIdentifier);
    }
    if (const auto* ambiguous = std::get_if<AppDelegate::RefuseAmbiguous>(&decision)) {
        return "refuse " + std::to_string(ambiguous->count);
    }
    return "proceed";
}

class SingleInstanceTest : public ::testing::Test, public AppDelegateHarness {
protected:
    static constexpr std::int64_t ownStart = ownStartSeconds * 1'000'000;

    InstanceMessage request(std::int64_t targetStart = ownStart) {
        return {AppDelegate::reopenRequestName,
                "co.morvane.Tarvello",
                {{"targetProcessIdentifier", std::int64_t{ownProcessIdentifier}},
                 {"targetProcessStartTimeMicroseconds", targetStart},
                 {"requesterProcessIdentifier", std::int64_t{5000}},
                 {"requesterProcessStartTimeMicroseconds", ownStart + 9},
                 {"requestIdentifier", std::string("A-1")}}};
    }
    int reopens() { return shell.recorder->count("handleDockActivation armed=1 reopen=1"); }
};

TEST_F(SingleInstanceTest, DecisionTable) {
    struct Candidate {
        std::int32_t pid;
        std::optional<std::int64_t> seconds;
        std::int64_t microseconds = 0;
        bool endsMidRead = false;
    };
    struct Case {
        std::string name;
        std::vector<Candidate> candidates;
        std::string expected;
        std::vector<std::string> arguments{"tarvello"};
        bool ownUnreadable = false;
    };
    std::vector<Case> cases = {
        {"alone", {}, "proceed"},
        {"only newer", {{5000, ownStartSeconds + 1}}, "proceed"},
        {"one older", {{5000, ownStartSeconds - 1}}, "reopen 5000"},
        {"same microsecond, smaller pid", {{4000, ownStartSeconds}}, "reopen 4000"},
        {"same microsecond, larger pid", {{5000, ownStartSeconds}}, "proceed"},
        {"one microsecond earlier", {{5000, ownStartSeconds - 1, 999'999}}, "reopen 5000"},
        {"two older", {{5000, ownStartSeconds - 2}, {5001, ownStartSeconds - 1}}, "refuse 2"},
        {"unreadable candidate", {{5000, std::nullopt}, {5001, ownStartSeconds + 5}}, "refuse 2"},
        // Gone between the listing and the reading: not there when listed again.
        {"candidate exits mid-read", {{5000, ownStartSeconds - 1, 0, true}}, "proceed"},
        {"own unreadable, alone", {}, "proceed", {"tarvello"}, true},
        {"own unreadable, one candidate",
         {{5000, ownStartSeconds - 1}},
         "refuse 1",
         {"tarvello"},
         true},
        {"replacing",
         {{5000, ownStartSeconds - 1}},
         "proceed",
         {"tarvello", "--tarvello-replace-existing-instance"}},
        {"document revisions debugging",
         {{5000, ownStartSeconds - 1}},
         "proceed",
         {"tarvello", "-NSDocumentRevisionsDebugMode"}},
        {"demo", {{5000, ownStartSeconds - 1}}, "proceed", {"tarvello", "--tarvello-demo-mode"}},
    };
    for (const auto& c : cases) {
        auto table = std::make_shared<platform::SimulatedProcessTable>();
        platform::ScopedServiceOverride<platform::ProcessTable> installed(table);
        table->add({ownProcessIdentifier,
                    c.ownUnreadable ? std::nullopt
                                    : std::optional(platform::ProcessStartTime{ownStartSeconds, 0}),
                    executable});
        for (const auto& candidate : c.candidates) {
            std::optional<platform::ProcessStartTime> start;
            if (candidate.seconds) {
                start = platform::ProcessStartTime{*candidate.seconds, candidate.microseconds};
            }
            table->add({candidate.pid, start, executable});
            if (candidate.endsMidRead) {
                table->endAfterNextListing(candidate.pid);
            }
        }
        // Another installation of the program is no candidate.
        table->add({6000, platform::ProcessStartTime{1, 0}, "/home/me/other/tarvello"});
        env.process().setArguments(c.arguments);
        EXPECT_EQ(describe(delegate->resolveExistingInstanceLaunch()), c.expected) << c.name;
    }
}

TEST_F(SingleInstanceTest, ACopyInTheWorkspaceCountsOnlyFromTheSameInstallation) {
    auto bundle = ownBundlePath();
    ASSERT_TRUE(bundle);
    desktop->launchApplication({.processIdentifier = 7000,
                                .bundleIdentifier = "co.morvane.Tarvello",
                                .bundlePath = *bundle});
    desktop->launchApplication({.processIdentifier = 7001,
                                .bundleIdentifier = "co.morvane.Tarvello",
                                .bundlePath = "/elsewhere/Tarvello",
                                .executablePath = "/elsewhere/Tarvello/tarvello"});
    addProcess(7000, ownStartSeconds - 3);
    addProcess(7001, ownStartSeconds - 3, 0, "/elsewhere/Tarvello/tarvello");
    EXPECT_EQ(describe(delegate->resolveExistingInstanceLaunch()), "reopen 7000");
}

TEST_F(SingleInstanceTest, ASecondLaunchPostsOneRequestAndExitsAndTheFirstReopens) {
    // The first instance started earlier and runs.
    processes->remove(ownProcessIdentifier);
    addProcess(100, ownStartSeconds - 60);
    completedSetup();
    delegate = makeDelegate(shell, coordinator, 100);
    launch();
    ASSERT_TRUE(delegate->isApplicationReopenReady());

    RecordedShell secondShell;
    auto secondCoordinator = TarvelloRunModeCoordinator::make(secondShell.services());
    addProcess(200, ownStartSeconds);
    auto second = makeDelegate(secondShell, secondCoordinator, 200);
    // Its process ends when it terminates.
    secondShell.application->setTerminationHandler([this] { processes->remove(200); });
    second->applicationDidFinishLaunching();
    EXPECT_TRUE(second->isSecondaryInstanceWithoutRuntimeOwnership());
    EXPECT_FALSE(second->didFinishApplicationLaunch());
    EXPECT_EQ(secondShell.application->terminationRequests(), 0);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(secondShell.application->terminationRequests(), 1);
    EXPECT_TRUE(secondShell.recorder->calls.empty()) << secondShell.recorder->calls.front();
    EXPECT_FALSE(secondCoordinator->isWorkspacePresentationStarted());

    // The first waits for the requester's exit, then reopens.
    env.scheduler().advance(0.05);
    EXPECT_EQ(reopens(), 1);
    EXPECT_TRUE(env.log().contains("serving a reopen request"));
    ASSERT_TRUE(delegate->lastAcceptedExistingInstanceRequestIdentifier());
    EXPECT_EQ(delegate->lastAcceptedExistingInstanceRequestIdentifier()->size(), 36u);

    // A Dock click reaches nothing in it.
    EXPECT_FALSE(second->applicationShouldHandleReopen(false));
    EXPECT_TRUE(secondShell.recorder->calls.empty());

    // Terminating the secondary instance only removes its observer.
    second->applicationWillTerminate();
    EXPECT_FALSE(second->isObservingExistingInstanceReopenRequests());
    EXPECT_TRUE(secondShell.recorder->calls.empty());
}

TEST_F(SingleInstanceTest, TheReceiverDropsEveryMalformedOrForeignRequest) {
    completedSetup();
    launch();
    struct Case {
        std::string name;
        std::function<void(InstanceMessage&)> change;
    };
    std::vector<Case> cases = {
        {"start time off by one microsecond",
         [](InstanceMessage& m) {
             m.userInfo["targetProcessStartTimeMicroseconds"] = ownStart + 1;
         }},
        {"another target",
         [](InstanceMessage& m) { m.userInfo["targetProcessIdentifier"] = std::int64_t{4243}; }},
        {"own pid as requester",
         [](InstanceMessage& m) {
             m.userInfo["requesterProcessIdentifier"] = std::int64_t{ownProcessIdentifier};
         }},
        {"empty identifier", [](InstanceMessage& m) { m.userInfo["requestIdentifier"] = ""; }},
        {"identifier as a number",
         [](InstanceMessage& m) { m.userInfo["requestIdentifier"] = std::int64_t{7}; }},
        {"target as text",
         [](InstanceMessage& m) { m.userInfo["targetProcessIdentifier"] = std::string("4242"); }},
        {"target beyond 32 bits",
         [](InstanceMessage& m) {
             m.userInfo["targetProcessIdentifier"] = (std::int64_t{1} << 32) + ownProcessIdentifier;
         }},
        {"missing requester start",
         [](InstanceMessage& m) { m.userInfo.erase("requesterProcessStartTimeMicroseconds"); }},
        {"another program", [](InstanceMessage& m) { m.object = "org.example.Other"; }},
    };
    for (const auto& c : cases) {
        auto message = request();
        c.change(message);
        bus->post(ownProcessIdentifier, message);
        env.scheduler().runUntilIdle();
        EXPECT_EQ(reopens(), 0) << c.name;
    }
    for (const char* garbage : {"", "{", "[1]", "{\"name\": 3}", "\xff\xfe"}) {
        bus->postWire(garbage);
    }
    env.scheduler().runUntilIdle();
    EXPECT_EQ(reopens(), 0);
    EXPECT_FALSE(delegate->lastAcceptedExistingInstanceRequestIdentifier());

    // The same request twice reopens once.
    bus->post(ownProcessIdentifier, request());
    bus->post(ownProcessIdentifier, request());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(reopens(), 1);
}

TEST_F(SingleInstanceTest, ARequestDuringLaunchIsServedAfterTheFirstTurn) {
    completedSetup();
    delegate->applicationDidFinishLaunching();
    delegate->handleExistingInstanceReopenRequest(request());
    EXPECT_TRUE(delegate->pendingExistingInstanceReopenRequest());
    ASSERT_TRUE(env.scheduler().runOneTurn()); // the core runtime
    EXPECT_EQ(reopens(), 0);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(reopens(), 1);
    EXPECT_FALSE(delegate->pendingExistingInstanceReopenRequest());
}

TEST_F(SingleInstanceTest, ARequestDuringSetupShowsTheSetupPage) {
    launch();
    ASSERT_TRUE(delegate->isInitialSetupPending());
    auto shownBefore = shell.recorder->count("showInitialSetupContent");
    delegate->handleExistingInstanceReopenRequest(request());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(shell.recorder->count("showInitialSetupContent"), shownBefore + 1);
    EXPECT_EQ(reopens(), 0);
}

TEST_F(SingleInstanceTest, ARequesterStillAliveAfterTheFiveWaitsDoesNotBlockTheReopen) {
    completedSetup();
    launch();
    addProcess(5000, ownStartSeconds, 9); // the requester keeps running
    delegate->handleExistingInstanceReopenRequest(request());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(delegate->existingInstanceExitRetryAttempt(), 1);
    env.scheduler().advance(0.265);
    EXPECT_EQ(reopens(), 0);
    EXPECT_EQ(delegate->existingInstanceExitRetryAttempt(), 5);
    env.scheduler().advance(0.01);
    EXPECT_EQ(reopens(), 1);

    // A visible settings window comes forward first, the Dock activation a turn later.
    shell.recorder->settingsWindowVisible = true;
    auto request2 = request();
    request2.userInfo["requestIdentifier"] = std::string("A-2");
    processes->remove(5000);
    delegate->handleExistingInstanceReopenRequest(request2);
    ASSERT_TRUE(env.scheduler().runOneTurn());
    EXPECT_EQ(shell.recorder->count("showSettingsWindow"), 1);
    EXPECT_EQ(reopens(), 1);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(reopens(), 2);
}

// The process table as the simulated one answers it, counting its listings: each lists every
// process of the machine.
class CountedListings final : public platform::ProcessTable {
public:
    explicit CountedListings(std::shared_ptr<platform::ProcessTable> table)
        : table_(std::move(table)) {}

    int listings = 0;

    std::optional<std::vector<std::int32_t>> processIdentifiers() override {
        ++listings;
        return table_->processIdentifiers();
    }
    std::optional<platform::ProcessStartTime> startTime(std::int32_t identifier) override {
        return table_->startTime(identifier);
    }
    std::optional<std::string> executablePath(std::int32_t identifier) override {
        return table_->executablePath(identifier);
    }
    std::optional<platform::ProcessOwner> owner(std::int32_t identifier) override {
        return table_->owner(identifier);
    }
    bool sendSignal(std::int32_t identifier, int signal) override {
        return table_->sendSignal(identifier, signal);
    }

private:
    std::shared_ptr<platform::ProcessTable> table_;
};

// The launch decision's listing serves the ending of older copies too (a launch that skips the
// decision lists for the ending alone: AProceedingLaunchEndsOlderCopiesOfThisInstallationOnly).
TEST_F(SingleInstanceTest, ALaunchListsTheProcessesOnce) {
    completedSetup();
    addProcess(5001, ownStartSeconds + 10); // a newer copy: it is the one to hand over, later
    auto counted = std::make_shared<CountedListings>(processes);
    platform::ScopedServiceOverride<platform::ProcessTable> installed{counted};
    launch();
    EXPECT_EQ(counted->listings, 1);
    EXPECT_TRUE(processes->sentSignals().empty());
    EXPECT_TRUE(delegate->didFinishApplicationLaunch());
}

TEST_F(SingleInstanceTest, AProceedingLaunchEndsOlderCopiesOfThisInstallationOnly) {
    completedSetup();
    env.process().setArguments({"tarvello", "--tarvello-replace-existing-instance"});
    addProcess(5000, ownStartSeconds - 10);                               // older, same place
    addProcess(5001, ownStartSeconds + 10);                               // newer
    addProcess(5002, ownStartSeconds - 10, 0, "/home/me/other/tarvello"); // another copy
    auto bundle = ownBundlePath();
    ASSERT_TRUE(bundle);
    auto early = platform::Date::fromUnixTime(static_cast<double>(ownStartSeconds - 20));
    addProcess(7000, ownStartSeconds - 20);
    desktop->launchApplication({.processIdentifier = 7000,
                                .bundleIdentifier = "co.morvane.Tarvello",
                                .bundlePath = *bundle,
                                .launchDate = early});
    desktop->launchApplication({.processIdentifier = 7001,
                                .bundleIdentifier = "co.morvane.Tarvello",
                                .bundlePath = "/elsewhere/Tarvello",
                                .launchDate = early});
    launch();
    EXPECT_EQ(processes->sentSignals(),
              (std::vector<std::pair<std::int32_t, int>>{{5000, SIGKILL}}));
    std::vector<std::pair<int, int>> workspaceSignals;
    for (const auto& sent : desktop->sentSignals()) {
        workspaceSignals.emplace_back(sent.processIdentifier, sent.signal);
    }
    EXPECT_EQ(workspaceSignals, (std::vector<std::pair<int, int>>{{7000, SIGKILL}}));
}

// Root lists every user's processes and could end them; this user's copy on another display is
// another session's, and a copy whose owner cannot be read may be anyone's. None is asked to
// reopen, counted or ended.
TEST_F(SingleInstanceTest, CopiesOfOtherUsersOrSessionsAreNeitherAskedNorEnded) {
    auto bundle = ownBundlePath();
    ASSERT_TRUE(bundle);
    auto addCopy = [&](std::int32_t pid, std::optional<platform::ProcessOwner> owner) {
        addProcess(pid, ownStartSeconds - 10);
        processes->setOwner(pid, std::move(owner));
    };
    addCopy(5000, platform::ProcessOwner{1001, ""});
    addCopy(5001, platform::ProcessOwner{0, ":9"});
    addCopy(5003, std::nullopt);
    auto early = platform::Date::fromUnixTime(static_cast<double>(ownStartSeconds - 20));
    // Listed by the workspace, the first with an owner the table cannot read, the second with
    // no process the table knows.
    for (int pid : {5003, 7002}) {
        desktop->launchApplication({.processIdentifier = pid,
                                    .bundleIdentifier = "co.morvane.Tarvello",
                                    .bundlePath = *bundle,
                                    .launchDate = early});
    }
    desktop->launchApplication({.processIdentifier = 5000,
                                .bundleIdentifier = "co.morvane.Tarvello",
                                .bundlePath = *bundle});
    EXPECT_EQ(describe(delegate->resolveExistingInstanceLaunch()), "proceed");

    completedSetup();
    env.process().setArguments({"tarvello", "--tarvello-replace-existing-instance"});
    addProcess(5002, ownStartSeconds - 10); // this user's older copy in this session
    launch();
    EXPECT_EQ(processes->sentSignals(),
              (std::vector<std::pair<std::int32_t, int>>{{5002, SIGKILL}}));
    EXPECT_TRUE(desktop->sentSignals().empty());
}

} // namespace
