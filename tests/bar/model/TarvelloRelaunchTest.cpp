#include "bar/model/TarvelloRelaunch.h"
#include "platform/core/ProcessLauncher.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::RecordingProcessLauncher;

namespace {

class TarvelloRelaunchTest : public ::testing::Test {
protected:
    TarvelloRelaunch relaunch{[this] { ++beeps; }, [this] { ++terminations; }};
    tarvello::testing::TestEnvironment env;
    std::shared_ptr<RecordingProcessLauncher> launcher =
        std::make_shared<RecordingProcessLauncher>();
    platform::ScopedServiceOverride<platform::ProcessLauncher> installed{launcher};
    int beeps = 0;
    int terminations = 0;
};

TEST_F(TarvelloRelaunchTest, StartsThisExecutableToReplaceItThenTerminatesOnTheNextTurn) {
    launcher->executablePath = "/home/me/My Programs/tarvello";
    EXPECT_TRUE(relaunch.scheduleRelaunch(0));
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0],
              (RecordingProcessLauncher::Launch{"/home/me/My Programs/tarvello",
                                                {"--tarvello-replace-existing-instance"}}));
    EXPECT_EQ(terminations, 0);
    env.scheduler().runOneTurn();
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(beeps, 0);
}

TEST_F(TarvelloRelaunchTest, ADemoOrScenarioRunComesBackAsTheSameKindOfRun) {
    launcher->executablePath = "/opt/tarvello";
    env.process().setArguments(
        {"tarvello", "--tarvello-demo-mode", "--tarvello-demo-run-token=run-7",
         "--tarvello-open-performance-on-launch", "--tarvello-desktop-scenario=/tmp/desk.json"});
    EXPECT_TRUE(relaunch.scheduleRelaunch(0));
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0].arguments,
              (std::vector<std::string>{"--tarvello-replace-existing-instance",
                                        "--tarvello-demo-mode", "--tarvello-demo-run-token=run-7",
                                        "--tarvello-desktop-scenario=/tmp/desk.json"}));
}

TEST_F(TarvelloRelaunchTest, ADelayedRelaunchTerminatesAfterTheDelay) {
    EXPECT_TRUE(relaunch.scheduleRelaunch(0.8));
    env.scheduler().advance(0.79);
    EXPECT_EQ(terminations, 0);
    env.scheduler().advance(0.01);
    EXPECT_EQ(terminations, 1);
}

TEST_F(TarvelloRelaunchTest, AFailedStartBeepsLogsAndKeepsTheProgramRunning) {
    launcher->failure = "No such file or directory";
    EXPECT_FALSE(relaunch.scheduleRelaunch(0));
    env.scheduler().advance(5);
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(
        env.log().contains("Failed to schedule Tarvello relaunch: No such file or directory",
                           platform::Log::Stream::standardError));

    // An executable that cannot be found is not even tried.
    launcher->failure.reset();
    launcher->executablePath.reset();
    launcher->launches.clear();
    EXPECT_FALSE(relaunch.scheduleRelaunch(0));
    EXPECT_TRUE(launcher->launches.empty());
    EXPECT_EQ(beeps, 2);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(terminations, 0);
}

TEST(ProcessLauncherTest, ThisProcessResolvesToItsOwnExecutable) {
    auto path = platform::resolveCurrentExecutablePath();
    ASSERT_TRUE(path);
    EXPECT_NE(path->find("tests"), std::string::npos);
}

} // namespace
