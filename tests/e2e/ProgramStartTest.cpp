#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>

using tarvello::testing::runProgram;

namespace {

std::map<std::string, std::string> offscreenEnvironment() {
    std::map<std::string, std::string> environment{{"QT_QPA_PLATFORM", "offscreen"}};
    for (const char* name : {"HOME", "PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) {
            environment[name] = value;
        }
    }
    return environment;
}

TEST(ProgramStartTest, VersionPrintsOneLineThroughTheMainQueueAndExits) {
    auto result = runProgram(TARVELLO_PROGRAM, {"--version"}, offscreenEnvironment());
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "Tarvello " TARVELLO_VERSION_TEXT "\n");
}

} // namespace
