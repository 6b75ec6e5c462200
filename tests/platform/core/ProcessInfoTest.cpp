#include "platform/core/ProcessInfo.h"
#include "platform/core/Clock.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace tarvello::platform;

namespace {

TEST(ProcessInfoTest, SystemProcessReadsLiveEnvironmentAndItsOwnStartTime) {
    SystemProcessInfo process;
    ::setenv("TARVELLO_PROCESS_INFO_TEST", "value", 1);
    EXPECT_EQ(process.environmentValue("TARVELLO_PROCESS_INFO_TEST"), "value");
    EXPECT_EQ(process.environment().at("TARVELLO_PROCESS_INFO_TEST"), "value");
    ::unsetenv("TARVELLO_PROCESS_INFO_TEST");
    EXPECT_EQ(process.environmentValue("TARVELLO_PROCESS_INFO_TEST"), std::nullopt);

    EXPECT_EQ(process.processIdentifier(), ::getpid());
    auto started = process.startTime();
    ASSERT_TRUE(started);
    auto now = SystemClock().now();
    EXPECT_LE(started->secondsSinceReferenceDate, now.secondsSinceReferenceDate + 1);
    EXPECT_GT(started->secondsSinceReferenceDate, now.secondsSinceReferenceDate - 24 * 3600);
}

TEST(ProcessInfoTest, RecordedArgumentsAreTheCommandLine) {
    const char* argv[] = {"/opt/tarvello", "--tarvello-demo-mode"};
    ProcessInfo::recordArguments(2, argv);
    EXPECT_EQ(SystemProcessInfo().arguments(),
              (std::vector<std::string>{"/opt/tarvello", "--tarvello-demo-mode"}));
    ProcessInfo::recordArguments(0, argv);
}

TEST(LogTest, ComponentLinesAndStreamsAreCaptured) {
    tarvello::testing::LogCapture capture;
    Log::component("Keychain", "read status=-25300");
    Log::standardError("Refusing unsafe Tarvello runtime environment: HOME is not the login home.");
    Log::system("started");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"[Keychain] read status=-25300"}));
    EXPECT_TRUE(capture.contains("Refusing unsafe", Log::Stream::standardError));
    EXPECT_EQ(capture.lines(Log::Stream::systemLog), (std::vector<std::string>{"started"}));
}

} // namespace
