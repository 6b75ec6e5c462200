#include "support/ProgramRun.h"

#include "ProgramEnvironment.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

using tarvello::testing::offscreenEnvironment;
using tarvello::testing::programPath;
using tarvello::testing::runProgram;

namespace {

TEST(ProgramStartTest, VersionPrintsOneLineThroughTheMainQueueAndExits) {
    auto result = runProgram(programPath("tarvello"), {"--version"}, offscreenEnvironment());
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "Tarvello " TARVELLO_VERSION_TEXT "\n");
}

} // namespace
