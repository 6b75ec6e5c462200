#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <thread>

using tarvello::testing::normalRuntimeEnvironment;
using tarvello::testing::programPath;
using tarvello::testing::ProgramResult;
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

    const std::string served = "[Shell] serving a reopen request from a later launch\n";
    auto first = std::async(std::launch::async, [&] {
        return runProgram(
            programPath("tarvello"), {}, environment, 90,
            [&](const ProgramResult& soFar) {
                return soFar.standardOutput.find(served) != std::string::npos;
            },
            SIGTERM);
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!hasInstanceSocket(folder / "runtime") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(hasInstanceSocket(folder / "runtime"));

    // The second launch must leave on its own; how fast depends on the machine's load, so only
    // its timeout bounds it here.
    auto second = runProgram(programPath("tarvello"), {}, environment, 30);
    EXPECT_EQ(second.exitCode, 0) << second.standardError;
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(second.standardOutput.find("[Workspace] attached"), std::string::npos)
        << second.standardOutput;

    auto result = first.get();
    EXPECT_TRUE(result.stoppedWhenReady) << result.standardOutput << result.standardError;
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_FALSE(hasInstanceSocket(folder / "runtime"));
}

} // namespace
