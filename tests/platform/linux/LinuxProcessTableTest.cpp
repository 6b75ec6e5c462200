#include "platform/linux/LinuxProcessTable.h"
#include "platform/linux/LinuxProcesses.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

using namespace tarvello::platform;
using tarvello::testing::TemporaryFolder;

namespace {

std::string statLine(std::int32_t pid, const std::string& name, const std::string& startTicks) {
    return std::to_string(pid) + " (" + name + ") S 1 1 1 0 -1 4194560 0 0 0 0 5 5 0 0 20 0 1 0 " +
           startTicks + " 1000 10 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 0\n";
}

TEST(LinuxProcessTable, StartTimesFromTheBootTimeAndTicks) {
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t boot;
        std::uint64_t ticks;
        std::uint64_t hz;
        std::optional<ProcessStartTime> expected;
    };
    std::vector<Case> cases = {
        {1'700'000'000, 0, 100, ProcessStartTime{1'700'000'000, 0}},
        {1'700'000'000, 12'345, 100, ProcessStartTime{1'700'000'123, 450'000}},
        {1'700'000'000, 7, 3, ProcessStartTime{1'700'000'002, 333'333}},
        {largest - 10, 1'000, 100, ProcessStartTime{largest, 0}},
        {largest - 10, 1'100, 100, std::nullopt},
        {1, std::numeric_limits<std::uint64_t>::max(), 1, std::nullopt},
        {1'700'000'000, 5, 0, std::nullopt},
        {-1, 5, 100, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(processStartTime(c.boot, c.ticks, c.hz), c.expected) << c.boot << " " << c.ticks;
    }
}

TEST(LinuxProcessTable, ReadsAFixtureTreeAndMissesWhatIsGone) {
    TemporaryFolder root;
    namespace fs = std::filesystem;
    fs::create_directories(root / "proc/812");
    fs::create_directories(root / "proc/900");
    fs::create_directories(root / "proc/self");
    std::ofstream(root / "proc/stat") << "cpu  1 2 3 4 5 6 7 8 0 0\nbtime 1700000000\n";
    // A name with ") (" in it: the fields start after the last ")".
    std::ofstream(root / "proc/812/stat") << statLine(812, "tar) (vello", "12345");
    fs::create_symlink("/opt/tarvello/bin/tarvello (deleted)", root / "proc/812/exe");
    // 900 has ended: its folder stays empty.

    LinuxProcessTable table(root.path(), 100);
    auto identifiers = table.processIdentifiers();
    ASSERT_TRUE(identifiers);
    std::sort(identifiers->begin(), identifiers->end());
    EXPECT_EQ(*identifiers, (std::vector<std::int32_t>{812, 900}));
    EXPECT_EQ(table.startTime(812), (ProcessStartTime{1'700'000'123, 450'000}));
    EXPECT_EQ(table.executablePath(812), "/opt/tarvello/bin/tarvello");
    EXPECT_EQ(table.startTime(900), std::nullopt);
    EXPECT_EQ(table.executablePath(900), std::nullopt);
    EXPECT_EQ(table.startTime(0), std::nullopt);
    // A fixture's processes are never signalled.
    EXPECT_FALSE(table.sendSignal(812, 0));
    EXPECT_EQ(table.owner(900), std::nullopt);
    std::ofstream(root / "proc/812/status") << "Name:\ttarvello\nUid:\t1000\t1001\t1001\t1001\n";
    EXPECT_EQ(table.owner(812), (ProcessOwner{1001, std::nullopt}))
        << "without its environment the session is unknown";
    std::ofstream(root / "proc/812/environ") << std::string("HOME=/home/me\0DISPLAY=:1.0\0", 27);
    EXPECT_EQ(table.owner(812), (ProcessOwner{1001, ":1"}));

    LinuxProcessTable missing(root / "nothing", 100);
    EXPECT_EQ(missing.processIdentifiers(), std::nullopt);
}

TEST(LinuxProcessTable, TheSessionIsTheDisplayElseTheBus) {
    using namespace std::string_literals;
    struct Case {
        std::string environment;
        std::string session;
    };
    const Case cases[] = {
        {"DISPLAY=:0\0DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus\0"s, ":0"},
        {"DISPLAY=:0.1\0"s, ":0"},
        {"DISPLAY=localhost:10.0"s, "localhost:10"},
        {"WAYLAND_DISPLAY=wayland-0\0DBUS_SESSION_BUS_ADDRESS=unix:path=/b\0"s,
         "wayland wayland-0"},
        {"DISPLAY=\0DBUS_SESSION_BUS_ADDRESS=unix:path=/b\0"s, "bus unix:path=/b"},
        {"HOME=/root\0XDISPLAY=:5\0"s, ""},
        {""s, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(processEnvironmentSession(c.environment), c.session) << c.environment;
    }
    EXPECT_EQ(parseProcessEffectiveUser("Name:\tx\nUid:\t0\t1000\t0\t0\nGid:\t0\n"), 1000u);
    EXPECT_EQ(parseProcessEffectiveUser("Name:\tx\nUid:\t0\n"), std::nullopt);
    EXPECT_EQ(parseProcessEffectiveUser("Name:\tx\n"), std::nullopt);
}

TEST(LinuxProcessTable, ThisProcessOnTheRealMachine) {
    LinuxProcessTable table;
    auto own = static_cast<std::int32_t>(::getpid());
    auto start = table.startTime(own);
    ASSERT_TRUE(start);
    EXPECT_GT(start->seconds, 1'500'000'000);
    EXPECT_GE(start->microseconds, 0);
    EXPECT_LT(start->microseconds, 1'000'000);
    EXPECT_TRUE(table.executablePath(own));
    EXPECT_TRUE(table.sendSignal(own, 0));
    auto owner = table.owner(own);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->userIdentifier, ::geteuid());
    EXPECT_TRUE(owner->session) << "one's own environment is readable";
}

} // namespace
