#include "support/ProgramRun.h"
#include "support/SanitizerReport.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>

using tarvello::testing::fixturePath;
using tarvello::testing::normalRuntimeEnvironment;
using tarvello::testing::ownProgramPath;
using tarvello::testing::ProgramResult;
using tarvello::testing::runningCopies;
using tarvello::testing::runProgram;
using tarvello::testing::TemporaryFolder;
using tarvello::testing::withNamedFrames;
using tarvello::testing::withUnnamedFrames;

namespace {

// A normal run on a desktop with one application that never answers: its window reads block
// for ten minutes on the accessibility queue when the program is told to quit. The program ends
// at once and cleanly, without waiting for them or freeing what they are inside of.
TEST(ProgramQuitTest, TerminationWhileAnAccessibilityReadIsBlockedEndsCleanly) {
    for (int run = 1; run <= 3; ++run) {
        TemporaryFolder folder;
        auto environment = normalRuntimeEnvironment(folder.path(), true);
        environment["TARVELLO_DESKTOP_SCENARIO"] = fixturePath("sim/unresponsive-application.json");
        environment["ASAN_OPTIONS"] = withUnnamedFrames(environment["ASAN_OPTIONS"]);
        auto program = ownProgramPath(folder.path());
        // Trust is granted by then, and the application's first reads are queued.
        const std::string started = "[EventTap] started, generation 1\n";
        auto result = runProgram(
            program, {}, environment, 120,
            [&](const ProgramResult& soFar) {
                return soFar.standardOutput.find(started) != std::string::npos;
            },
            SIGTERM);
        EXPECT_TRUE(result.stoppedWhenReady)
            << "run " << run << ": " << result.standardOutput << runningCopies(program);
        EXPECT_FALSE(result.timedOut) << "run " << run;
        EXPECT_EQ(result.exitCode, 0) << "run " << run << ": " << result.standardError;
        EXPECT_EQ(result.standardError.find("Sanitizer"), std::string::npos)
            << "run " << run << ": " << withNamedFrames(result.standardError);
    }
}

} // namespace
