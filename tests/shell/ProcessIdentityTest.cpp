#include "shell/ProcessIdentity.h"
#include "platform/sim/SimulatedProcessTable.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarvello;
using platform::ProcessStartTime;

namespace {

class ProcessIdentityTest : public ::testing::Test {
protected:
    tarvello::testing::TestEnvironment env;
    std::shared_ptr<platform::SimulatedProcessTable> table =
        std::make_shared<platform::SimulatedProcessTable>();
    platform::ScopedServiceOverride<platform::ProcessTable> installed{table};
};

TEST_F(ProcessIdentityTest, StartTimesInMicrosecondsWithEveryOverflowRefused) {
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::optional<ProcessStartTime> start;
        std::optional<std::int64_t> expected;
    };
    std::vector<Case> cases = {
        {ProcessStartTime{1'700'000'000, 123'456}, 1'700'000'000'123'456},
        {ProcessStartTime{1, 0}, 1'000'000},
        {ProcessStartTime{0, 5}, std::nullopt},   // no start seconds
        {ProcessStartTime{10, -1}, std::nullopt}, // negative microseconds
        {ProcessStartTime{largest / 1'000'000, largest % 1'000'000}, largest},
        {ProcessStartTime{largest / 1'000'000, largest % 1'000'000 + 1}, std::nullopt},
        {ProcessStartTime{largest / 1'000'000 + 1, 0}, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        table->add({812, c.start, "/opt/tarvello/bin/tarvello"});
        auto identity = runningProcessIdentity(812);
        EXPECT_EQ(identity ? std::optional(identity->startTimeMicroseconds) : std::nullopt,
                  c.expected);
    }
    EXPECT_EQ(runningProcessIdentity(0), std::nullopt);
    EXPECT_EQ(runningProcessIdentity(-3), std::nullopt);

    table->add({812, ProcessStartTime{1'700'000'000, 500'000}, std::nullopt});
    EXPECT_TRUE(isRunningProcessIdentityAlive(812, 1'700'000'000'500'000));
    EXPECT_FALSE(isRunningProcessIdentityAlive(812, 1'700'000'000'500'001));
    EXPECT_EQ(processLaunchDate(812), platform::Date::fromUnixTime(1'700'000'000.5));
}

TEST_F(ProcessIdentityTest, ExecutablesAreStandardizedAndMatchedExactly) {
    table->add({1, ProcessStartTime{1, 0}, "/opt/tarvello/bin/../bin/./tarvello"});
    table->add({2, ProcessStartTime{1, 0}, "/opt/tarvello/bin/tarvello"});
    table->add({3, ProcessStartTime{1, 0}, "/opt/tarvello/bin/tarvello2"});
    table->add({4, ProcessStartTime{1, 0}, std::string("/opt/\xff/tarvello")});
    table->add({5, ProcessStartTime{1, 0}, std::nullopt});
    EXPECT_EQ(processExecutablePath(1), "/opt/tarvello/bin/tarvello");
    EXPECT_EQ(processExecutablePath(4), "/opt/\xEF\xBF\xBD/tarvello");
    EXPECT_EQ(processExecutablePath(5), std::nullopt);
    EXPECT_EQ(processIdentifiersRunningExecutable("/opt/tarvello/bin/tarvello", 1),
              (std::vector<std::int32_t>{1, 2}));
}

// Root sees every user's processes and could end them: only this user's copies in this desktop
// session are this program's.
TEST_F(ProcessIdentityTest, OnlyThisUsersCopiesInThisSessionCount) {
    const std::string path = "/opt/tarvello/bin/tarvello";
    const platform::ProcessOwner own{1000, ":0"};
    struct Case {
        std::int32_t pid;
        platform::ProcessOwner owner;
        std::optional<bool> inSession;
    };
    const Case cases[] = {
        {11, {1000, ":0"}, true},
        {12, {1001, ":0"}, false},               // another user on this display
        {13, {0, ":0"}, false},                  // root's copy
        {14, {1000, ":1"}, false},               // this user on another display
        {15, {1000, std::nullopt}, false},       // an environment that cannot be read
        {16, {1000, "bus unix:path=/b"}, false}, // no display
    };
    table->add({10, ProcessStartTime{1, 0}, path});
    table->setOwner(10, own);
    for (const auto& c : cases) {
        table->add({c.pid, ProcessStartTime{1, 0}, path});
        table->setOwner(c.pid, c.owner);
        EXPECT_EQ(isInOwnSession(c.pid, 10), c.inSession) << c.pid;
    }
    EXPECT_EQ(isInOwnSession(99, 10), std::nullopt) << "gone: its reading decides";
    EXPECT_EQ(processIdentifiersRunningExecutable(path, 10), (std::vector<std::int32_t>{10, 11}));
}

} // namespace
