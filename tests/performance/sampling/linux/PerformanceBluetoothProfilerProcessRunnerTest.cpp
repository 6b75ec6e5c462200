#include "performance/sampling/linux/PerformanceBluetoothProfilerProcessRunner.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using Runner = PerformanceBluetoothProfilerProcessRunner;
using Kind = PerformanceBluetoothProfilerTermination::Kind;

PerformanceBluetoothProfilerRunResult shell(const std::string& script,
                                            const Runner::Limits& limits = Runner::Limits{}) {
    return Runner::run("/bin/sh", {"-c", script}, limits);
}

// A loaded machine may not start the shell within a short time limit, so a run whose script did
// not reach its first line in time is tried again with twice the time, up to a generous bound.
// Waits after a signal end as soon as the tool exits, so they may be generous too.
PerformanceBluetoothProfilerRunResult runUntilStarted(const std::string& script,
                                                      Runner::Limits limits) {
    limits.timeLimit = 0.3;
    while (true) {
        auto result = shell(script, limits);
        if (!result.standardOutput.empty() || limits.timeLimit > 20) {
            return result;
        }
        limits.timeLimit *= 2;
    }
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
    Runner::Limits limits;
    limits.waitAfterSIGTERM = 60;
    auto result = runUntilStarted("echo partial; exec sleep 30", limits);
    EXPECT_EQ(result.termination.kind, Kind::timedOut);
    EXPECT_TRUE(result.didSendSIGTERM);
    EXPECT_FALSE(result.didSendSIGKILL);
    EXPECT_EQ(result.standardOutput, "partial\n");
}

TEST(PerformanceBluetoothProfilerProcessRunner, AToolThatIgnoresTerminationIsKilled) {
    // An ignored signal stays ignored across exec; the line tells the trap is set.
    Runner::Limits limits;
    limits.waitAfterSIGKILL = 60;
    auto result = runUntilStarted("trap '' TERM; echo trapped; exec sleep 30", limits);
    EXPECT_EQ(result.termination.kind, Kind::timedOut);
    EXPECT_TRUE(result.didSendSIGTERM);
    EXPECT_TRUE(result.didSendSIGKILL);
}

TEST(PerformanceBluetoothProfilerProcessRunner, AFloodKeepsExactlyTheLimit) {
    // The flood ends the run, not the clock.
    Runner::Limits generous;
    generous.timeLimit = 120;
    auto result = Runner::run("/usr/bin/yes", {}, generous);
    EXPECT_EQ(result.termination.kind, Kind::outputLimitExceeded);
    EXPECT_EQ(result.standardOutput.size(), 1048576u);
    EXPECT_EQ(result.standardOutput.substr(0, 4), "y\ny\n");
    EXPECT_TRUE(result.didSendSIGTERM);

    auto small = generous;
    small.standardOutputLimit = 5;
    auto cut = shell("printf 0123456789; exec sleep 30", small);
    EXPECT_EQ(cut.termination.kind, Kind::outputLimitExceeded);
    EXPECT_EQ(cut.standardOutput, "01234");
}

} // namespace
} // namespace tarvello
