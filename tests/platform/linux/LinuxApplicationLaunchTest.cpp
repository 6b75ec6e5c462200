#include "platform/linux/LinuxApplicationLaunch.h"

#include "platform/core/SessionBusAddress.h"
#include "support/RealWaits.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tarvello::platform {
namespace {

// When the program went without a session bus, an application it launches finds the variable
// unset, as the program did.
TEST(LinuxApplicationLaunchTest, AnApplicationGetsTheSessionBusVariableAsTheProgramFoundIt) {
    testing::TemporaryFolder folder;
    const auto dump = folder / "environment";
    std::ofstream(folder / "dump.sh")
        << "#!/bin/sh\nenv > '" << dump << ".part' && mv '" << dump << ".part' '" << dump << "'\n";
    std::filesystem::permissions(folder / "dump.sh", std::filesystem::perms::owner_all);
    std::ofstream(folder / "dump.desktop")
        << "[Desktop Entry]\nType=Application\nName=Dump\nExec=" << (folder / "dump.sh") << "\n";

    ::setenv("DBUS_SESSION_BUS_ADDRESS", std::string(noSessionBusAddress).c_str(), 1);
    EXPECT_EQ(launchDesktopEntry(folder / "dump.desktop"), std::nullopt);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(testing::eventually([&] { return std::filesystem::exists(dump); }, "the dump"));
    std::ifstream file(dump);
    auto environment = std::string(std::istreambuf_iterator<char>(file), {});
    EXPECT_EQ(environment.find("DBUS_SESSION_BUS_ADDRESS"), std::string::npos) << environment;
}

} // namespace
} // namespace tarvello::platform
