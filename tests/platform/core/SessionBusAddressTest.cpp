#include "platform/core/SessionBusAddress.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tarvello::platform;

namespace {

std::string sessionBusAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address ? address : "";
}

// A listening socket where the desktop's session bus would be.
int listenAt(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 1);
    return fd;
}

TEST(SessionBusAddressTest, OnlyAProgramWithoutABusPointsTheAddressAtNothing) {
    tarvello::testing::TemporaryFolder runtime;
    const char* previousRuntime = std::getenv("XDG_RUNTIME_DIR");
    std::string keptRuntime = previousRuntime ? previousRuntime : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);

    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus", 1);
    EXPECT_FALSE(startNoSessionBus());
    EXPECT_EQ(sessionBusAddress(), "unix:path=/run/user/1000/bus");

    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    int bus = listenAt(runtime / "bus");
    EXPECT_FALSE(startNoSessionBus()) << "the desktop's bus in the runtime folder is found";
    EXPECT_EQ(sessionBusAddress(), "");
    ::close(bus);
    ::unlink((runtime / "bus").c_str());

    EXPECT_TRUE(startNoSessionBus());
    EXPECT_EQ(sessionBusAddress(), noSessionBusAddress);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (previousRuntime) {
        ::setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}

} // namespace
