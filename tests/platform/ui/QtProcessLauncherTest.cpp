#include "platform/ui/QtProcessLauncher.h"
#include "platform/core/SessionBusAddress.h"
#include "support/RealWaits.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace tarvello::platform;

namespace {

// Real processes: the arguments arrive as given, and a program that cannot run is a failure.
TEST(QtProcessLauncherTest, StartsAProgramWithItsArgumentsAndReportsOneThatCannotRun) {
    tarvello::testing::TemporaryFolder folder;
    auto marker = std::filesystem::path(folder.path()) / "a file with spaces";
    QtProcessLauncher launcher;
    auto started = launcher.launchDetached("/usr/bin/touch", {marker.string()});
    EXPECT_TRUE(started.launched) << started.errorDescription;
    tarvello::testing::eventually([&] { return std::filesystem::exists(marker); },
                                  "the started program's file");

    auto missing = launcher.launchDetached(folder.path() + "/no-such-program", {});
    EXPECT_FALSE(missing.launched);
    EXPECT_FALSE(missing.errorDescription.empty());
}

// When the program went without a session bus, what it starts finds the variable unset, as the
// program did; a real address passes on.
TEST(QtProcessLauncherTest, AProgramGetsTheSessionBusVariableAsTheProgramFoundIt) {
    tarvello::testing::TemporaryFolder folder;
    QtProcessLauncher launcher;
    auto environmentOfAChild = [&](const std::string& name) {
        auto path = folder / name;
        launcher.launchDetached("/bin/sh", {"-c", "env > '" + path + ".part' && mv '" + path +
                                                      ".part' '" + path + "'"});
        tarvello::testing::eventually([&] { return std::filesystem::exists(path); }, name);
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    ::setenv("DBUS_SESSION_BUS_ADDRESS", std::string(noSessionBusAddress).c_str(), 1);
    EXPECT_EQ(environmentOfAChild("without").find("DBUS_SESSION_BUS_ADDRESS"), std::string::npos);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus", 1);
    EXPECT_NE(
        environmentOfAChild("with").find("DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus"),
        std::string::npos);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
