#include "performance/sampling/linux/PersistentNettopReader.h"

#include "platform/core/RealScheduler.h"
#include "platform/linux/PseudoTerminal.h"
#include "support/RealWaits.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>

namespace tarvello {
namespace {

using Table = PerformanceProcessNetworkTable;
using testing::eventually;

// Real children under real pseudo-terminals, read on real threads.
class PersistentNettopReaderTest : public ::testing::Test {
protected:
    std::shared_ptr<PersistentNettopReader> reader(const std::string& script) {
        PersistentNettopReader::Command command{"/bin/sh", {"sh", "-c", script}};
        return std::make_shared<PersistentNettopReader>(command);
    }

    static std::int32_t startedChild(PersistentNettopReader& reader) {
        reader.setWantsRunning(true);
        reader.startIfNeeded();
        auto child = reader.childProcessIdentifier();
        EXPECT_TRUE(child);
        return child.value_or(0);
    }

    // A reaped child is no longer this process's to wait for.
    static bool reaped(std::int32_t child) {
        return platform::waitForChild(child, /*blocking=*/false) == platform::ChildWait::gone;
    }

    // A child that must still run when the test first looks at it waits at this gate before it
    // does what ends its session; the test opens the gate once it has seen the child.
    std::string untilGateOpens() const {
        return "while [ ! -e '" + gate + "' ]; do sleep 0.02; done; ";
    }
    void openGate() const { std::ofstream{gate}; }
    void closeGate() const { std::filesystem::remove(gate); }

    platform::ScopedScheduler scheduler{std::make_shared<platform::RealScheduler>()};
    testing::TemporaryFolder folder;
    std::string gate = folder / "gate";
};

const std::string twoBlocks = "printf ',bytes_in,bytes_out\\nsafari.42,100,200\\nmail.7,5,6\\n"
                              ",bytes_in,bytes_out\\n'; ";

TEST_F(PersistentNettopReaderTest, CountersOfTheLastClosedBlockUntilStopReapsTheChild) {
    auto nettop = reader(twoBlocks + "exec sleep 30");
    EXPECT_EQ(nettop->latestCountersByProcess(), Table{});
    auto child = startedChild(*nettop);
    nettop->startIfNeeded();
    EXPECT_EQ(nettop->childProcessIdentifier(), child) << "one child at a time";
    ASSERT_TRUE(eventually([&] { return !nettop->latestCountersByProcess().empty(); }, "a block"));
    EXPECT_EQ(nettop->latestCountersByProcess(), (Table{{7, {5, 6}}, {42, {100, 200}}}));

    nettop->stop();
    EXPECT_TRUE(reaped(child)) << "stop returns after the reap";
    EXPECT_EQ(nettop->childProcessIdentifier(), std::nullopt);
    EXPECT_EQ(nettop->latestCountersByProcess(), Table{});
    nettop->startIfNeeded();
    EXPECT_EQ(nettop->childProcessIdentifier(), std::nullopt) << "no longer wanted";
}

TEST_F(PersistentNettopReaderTest, AChildIgnoringTerminationIsKilledAQuarterSecondLater) {
    // Hangups are ignored too: when the stop reaches the reader between two reads, closing the
    // terminal would otherwise end the child before the quarter second is up.
    auto nettop = reader("trap '' TERM HUP; " + twoBlocks + "exec sleep 30");
    auto child = startedChild(*nettop);
    // The block shows the trap is set.
    ASSERT_TRUE(eventually([&] { return !nettop->latestCountersByProcess().empty(); }, "a block"));
    ASSERT_EQ(nettop->childProcessIdentifier(), child) << "the child still runs";
    auto started = std::chrono::steady_clock::now();
    nettop->stop();
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, std::chrono::milliseconds(200));
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_TRUE(reaped(child));
}

TEST_F(PersistentNettopReaderTest, AChildThatEndsRestartsOnlyAtTheNextRequest) {
    auto nettop = reader(twoBlocks + untilGateOpens() + "exit 0");
    auto first = startedChild(*nettop);
    openGate();
    ASSERT_TRUE(eventually([&] { return !nettop->childProcessIdentifier(); }, "the session end"));
    EXPECT_TRUE(reaped(first));
    EXPECT_EQ(nettop->latestCountersByProcess(), Table{}) << "counters go with the session";
    closeGate();
    auto second = startedChild(*nettop);
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
    nettop->stop();
}

TEST_F(PersistentNettopReaderTest, ALineLongerThanTheBufferEndsTheSession) {
    auto nettop = reader(untilGateOpens() + "head -c 262145 /dev/zero | tr '\\0' a; exec sleep 30");
    auto child = startedChild(*nettop);
    openGate();
    ASSERT_TRUE(eventually([&] { return !nettop->childProcessIdentifier(); }, "the session end"));
    EXPECT_TRUE(reaped(child));
}

TEST_F(PersistentNettopReaderTest, TheLastHoldReleasedOnTheReaderQueueDoesNotWait) {
    auto nettop = reader(untilGateOpens() + "exit 0");
    auto child = startedChild(*nettop);
    std::weak_ptr<PersistentNettopReader> weak = nettop;
    nettop.reset(); // the read loop holds it now
    openGate();
    ASSERT_TRUE(eventually([&] { return weak.expired(); }, "the reader's end on its queue"));
    EXPECT_TRUE(reaped(child));
}

TEST(PseudoTerminal, AProgramThatCannotRunEndsWith127) {
    auto child = platform::startInPseudoTerminal("/nonexistent/nettop", {"nettop"});
    ASSERT_TRUE(child);
    int status = -1;
    EXPECT_EQ(platform::waitForChild(child->processIdentifier, /*blocking=*/true, &status),
              platform::ChildWait::reaped);
    EXPECT_EQ(status, 127);
    platform::closeDescriptor(child->fileDescriptor);
}

} // namespace
} // namespace tarvello
