#include "platform/x11/AtSpiShowingWalk.h"
#include "support/X11TestClient.h"

#include "ThrowawayUser.h"
#include "X11SessionProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tarvello::testing {
namespace {

// The program's resident memory in kilobytes; 0 when it cannot be read.
long residentKilobytes(int process) {
    std::istringstream status(fileText("/proc/" + std::to_string(process) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// Clients that write what they like where the program reads it, on one run of the program: the
// root's desktop count set to four billion, a window naming no process, a window naming the
// program's own process, and windows with bad icons.
class X11HostileClientsRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop);
        client.emplace(desktop->display());
        program.emplace(folder, *desktop, "", std::map<std::string, std::string>{}, runThrough);
        ASSERT_TRUE(program->waitUntilReady()) << program->outputs();
        auto found = programOnAccessibilityBus(*desktop, program->processIdentifier());
        bus = found.bus;
        application = found.application;
        ASSERT_TRUE(bus && application);
    }
    void TearDown() override {
        if (client) {
            // The window manager's count back, for the tests after this one.
            client->setCardinals(client->root(), "_NET_NUMBER_OF_DESKTOPS", {4});
            for (auto window : windows) {
                client->destroy(window);
            }
            client->sync();
        }
        bus.reset();
        program.reset();
    }

    xcb_window_t open(const std::string& title, const std::string& instance,
                      std::optional<std::uint32_t> process, std::vector<std::uint32_t> icon,
                      int x) {
        X11TestClient::Window shape;
        shape.title = title;
        shape.instanceName = instance;
        shape.className = "Hostile";
        shape.processIdentifier = process;
        shape.icon = std::move(icon);
        shape.x = x;
        shape.y = 80;
        shape.width = 360;
        shape.height = 240;
        windows.push_back(client->open(shape));
        return windows.back();
    }

    // Whether the bar shows a window item of that title.
    bool listed(const std::string& title) {
        bool found = false;
        forEachShowingAtSpiObject(*bus, *application, 5000, [&](const platform::AtSpiNode& node) {
            found = found || (node.name == title && node.extents && !node.relativeToWindow &&
                              node.extents->y >= desktop->screenHeight() - barHeight);
        });
        return found;
    }

    TestDesktop* desktop = TestDesktop::shared();
    TemporaryFolder folder;
    std::vector<std::string> runThrough;
    std::optional<X11TestClient> client;
    std::vector<xcb_window_t> windows;
    std::optional<X11SessionProgram> program;
    std::shared_ptr<platform::AtSpiBus> bus;
    std::optional<platform::AtSpiReference> application;
};

TEST_F(X11HostileClientsRun, TheProgramKeepsRunningListsTheirWindowsStaysSmallAndQuitsAtOnce) {
    const auto before = residentKilobytes(program->processIdentifier());
    client->setCardinals(client->root(), "_NET_NUMBER_OF_DESKTOPS", {4294967295u});
    open("no-process", "hostile-no-process", std::nullopt, {}, 40);
    open("claims-the-program", "hostile-impostor", std::uint32_t(program->processIdentifier()), {},
         420);
    // A good picture, then one claiming 16 GB: the window manager keeps the property for the
    // good one, so the program reads the bad one too. Openbox puts its own picture in place of
    // a property without any good one as soon as it sees it, before the program reads it.
    open("good-then-huge-icon", "hostile-icon-huge", std::nullopt,
         {1, 1, 0xFFFF0000u, 65535, 65535, 1, 2, 3}, 40);
    open("icon-beyond-its-data", "hostile-icon-short", std::nullopt, {16, 16, 1, 2, 3}, 420);
    open("icon-of-nothing", "hostile-icon-zero", std::nullopt, {0, 0}, 800);
    client->sync();

    EXPECT_TRUE(program->waitForOutput("_NET_NUMBER_OF_DESKTOPS cut to 64, it holds 4294967295"))
        << program->outputs();
    EXPECT_TRUE(program->waitForOutput("_NET_WM_ICON ignored, it holds an icon of 65535 x 65535"))
        << program->outputs();
    for (const char* title : {"no-process", "claims-the-program", "good-then-huge-icon",
                              "icon-beyond-its-data", "icon-of-nothing"}) {
        EXPECT_TRUE(eventually([&] { return listed(title); }, title)) << program->outputs();
    }
    // Once everything is listed, the count changing back and forth is heard and the program
    // settles: its memory stays where it was, give or take what the windows cost.
    client->setCardinals(client->root(), "_NET_NUMBER_OF_DESKTOPS", {4});
    client->setCardinals(client->root(), "_NET_NUMBER_OF_DESKTOPS", {100000});
    client->sync();
    EXPECT_TRUE(program->waitForOutput("_NET_NUMBER_OF_DESKTOPS cut to 64, it holds 100000"))
        << program->outputs();
    EXPECT_TRUE(listed("no-process"));
    const auto after = residentKilobytes(program->processIdentifier());
    EXPECT_GT(after, 0);
    // The sanitizer holds up to 256 MB of freed memory back; a hundred thousand desktops built
    // one by one cost a gigabyte.
    EXPECT_LT(after - before, 512 * 1024) << before << " kB before, " << after << " kB after";

    const auto asked = SteadyClock::now();
    auto status = program->signalAndWait(SIGTERM, asked + std::chrono::seconds(10));
    const auto took = std::chrono::duration<double>(SteadyClock::now() - asked).count();
    ASSERT_TRUE(status) << "the program did not end within 10 s of SIGTERM";
    EXPECT_LT(took, 2.0);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_EQ(program->errors().find("Sanitizer"), std::string::npos) << program->errors();
}

// A window of another user's process: one run with sudo, or another user's client on the same
// display. The program runs as root without the right to read other users' executables, as any
// other user runs; the window's process is the test's throwaway user's.
class X11OtherUsersWindowRun : public X11HostileClientsRun {
protected:
    void SetUp() override {
        if (auto why = ThrowawayUser::whyNoneCanBeMade()) {
            GTEST_SKIP() << *why;
        }
        other.emplace(folder / "other");
        ASSERT_TRUE(other->exists()) << other->problem();
        auto arguments = other->runAs("/bin/sleep");
        arguments.push_back("600");
        sleeper = spawnChild("/usr/bin/setpriv", arguments, -1, {}, folder / "sleeper").value_or(0);
        ASSERT_GT(sleeper, 0);
        ASSERT_TRUE(eventually(
            [&] { return fileText("/proc/" + std::to_string(sleeper) + "/comm") == "sleep\n"; },
            "the other user's process running its program"));
        runThrough = {"/usr/bin/setpriv", "--bounding-set=-sys_ptrace", "--"};
        // The fault shows only where the executable cannot be read.
        std::string unreadable =
            "! /usr/bin/setpriv --bounding-set=-sys_ptrace -- readlink /proc/" +
            std::to_string(sleeper) + "/exe >/dev/null 2>&1";
        ASSERT_EQ(std::system(unreadable.c_str()), 0)
            << "root without CAP_SYS_PTRACE still reads another user's executable here";
        X11HostileClientsRun::SetUp();
    }
    void TearDown() override {
        X11HostileClientsRun::TearDown();
        stopProcess(sleeper);
    }

    std::optional<ThrowawayUser> other;
    int sleeper = 0;
};

TEST_F(X11OtherUsersWindowRun, ItsWindowIsListedOnTheBar) {
    open("another-users-window", "another-user", std::uint32_t(sleeper), {}, 40);
    client->sync();
    EXPECT_TRUE(eventually([&] { return listed("another-users-window"); }, "the window's item"))
        << program->outputs();
}

} // namespace
} // namespace tarvello::testing
