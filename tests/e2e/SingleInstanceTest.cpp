#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>

using tarvello::testing::normalRuntimeEnvironment;
using tarvello::testing::ownProgramPath;
using tarvello::testing::ProgramResult;
using tarvello::testing::runningCopies;
using tarvello::testing::runProgram;
using tarvello::testing::TemporaryFolder;

namespace {

bool hasInstanceSocket(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".instance") {
            return true;
        }
    }
    return false;
}

// Two normal launches of one installation, with their settings and sockets in a folder of the
// test's: the second hands its reopen to the first and leaves.
TEST(SingleInstanceTest, ASecondLaunchReopensTheFirstAndExits) {
    TemporaryFolder folder;
    auto environment = normalRuntimeEnvironment(folder.path(), false);
    auto program = ownProgramPath(folder.path());

    const std::string served = "[Shell] serving a reopen request from a later launch\n";
    auto first = std::async(std::launch::async, [&] {
        return runProgram(
            program, {}, environment, 90,
            [&](const ProgramResult& soFar) {
                return soFar.standardOutput.find(served) != std::string::npos;
            },
            SIGTERM);
    });
    // Until the first serves its socket, or ends without (its timeout bounds this wait).
    while (!hasInstanceSocket(folder / "runtime") &&
           first.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    }
    if (!hasInstanceSocket(folder / "runtime")) {
        auto early = first.get();
        FAIL() << "the first launch ended without serving: " << early.standardOutput
               << early.standardError << runningCopies(program);
    }

    // The second launch must leave on its own; how fast depends on the machine's load, so only
    // its timeout bounds it here.
    auto second = runProgram(program, {}, environment, 90);
    EXPECT_EQ(second.exitCode, 0) << second.standardError << runningCopies(program);
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(second.standardOutput.find("[Workspace] attached"), std::string::npos)
        << second.standardOutput;

    auto result = first.get();
    EXPECT_TRUE(result.stoppedWhenReady)
        << result.standardOutput << result.standardError << runningCopies(program);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_FALSE(hasInstanceSocket(folder / "runtime"));
}

} // namespace
