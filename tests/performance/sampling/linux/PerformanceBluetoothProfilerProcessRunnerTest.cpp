#include "performance/sampling/linux/PerformanceBluetoothProfilerProcessRunner.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tarvello {
namespace {

using Runner = PerformanceBluetoothProfilerProcessRunner;
using Kind = PerformanceBluetoothProfilerTermination::Kind;

Runner::Limits shortLimits() {
    Runner::Limits limits;
    limits.timeLimit = 0.3;
    return limits;
}

PerformanceBluetoothProfilerRunResult shell(const std::string& script,
                                            const Runner::Limits& limits = shortLimits()) {
    return Runner::run("/bin/sh", {"-c", script}, limits);
}

TEST(PerformanceBluetoothProfilerProcessRunner, AToolThatEndsByItselfGivesItsStatusAndOutput) {
    auto result = shell("echo report; echo noise >&2; exit 3", Runner::Limits{});
    EXPECT_EQ(result.termination, PerformanceBluetoothProfilerTermination::exited(3));
    EXPECT_EQ(result.standardOutput, "report\n");
    EXPECT_FALSE(result.didSendSIGTERM);
    EXPECT_FALSE(result.didSendSIGKILL);

    auto missing = Runner::run("/nonexistent/system_profiler", {"-json"});
    EXPECT_EQ(missing.termination.kind, Kind::launchFailed);
    EXPECT_EQ(missing.standardOutput, "");
}

TEST(PerformanceBluetoothProfilerProcessRunner, ASlowToolIsEndedAfterItsTime) {
    auto started = std::chrono::steady_clock::now();
    auto result = shell("echo partial; exec sleep 30");
    EXPECT_EQ(result.termination.kind, Kind::timedOut);
    EXPECT_TRUE(result.didSendSIGTERM);
    EXPECT_FALSE(result.didSendSIGKILL);
    EXPECT_EQ(result.standardOutput, "partial\n");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(PerformanceBluetoothProfilerProcessRunner, AToolThatIgnoresTerminationIsKilled) {
    // An ignored signal stays ignored across exec.
    auto result = shell("trap '' TERM; exec sleep 30");
    EXPECT_EQ(result.termination.kind, Kind::timedOut);
    EXPECT_TRUE(result.didSendSIGTERM);
    EXPECT_TRUE(result.didSendSIGKILL);
}

TEST(PerformanceBluetoothProfilerProcessRunner, AFloodKeepsExactlyTheLimit) {
    auto result = Runner::run("/usr/bin/yes", {}, Runner::Limits{});
    EXPECT_EQ(result.termination.kind, Kind::outputLimitExceeded);
    EXPECT_EQ(result.standardOutput.size(), 1048576u);
    EXPECT_EQ(result.standardOutput.substr(0, 4), "y\ny\n");
    EXPECT_TRUE(result.didSendSIGTERM);

    Runner::Limits small;
    small.standardOutputLimit = 5;
    auto cut = shell("printf 0123456789; exec sleep 30", small);
    EXPECT_EQ(cut.termination.kind, Kind::outputLimitExceeded);
    EXPECT_EQ(cut.standardOutput, "01234");
}

} // namespace
} // namespace tarvello
