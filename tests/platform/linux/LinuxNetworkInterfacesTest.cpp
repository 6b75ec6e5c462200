#include "platform/linux/LinuxNetworkInterfaces.h"
#include "LinuxFixture.h"
#include "platform/linux/LinuxSystemFileReader.h"

#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::linuxFixtureRoot;

namespace {

const LinuxNetworkInterface& named(const std::vector<LinuxNetworkInterface>& interfaces,
                                   const std::string& name) {
    auto found = std::find_if(interfaces.begin(), interfaces.end(),
                              [&](const auto& interface) { return interface.name == name; });
    EXPECT_NE(found, interfaces.end()) << name;
    return *found;
}

} // namespace

TEST(LinuxNetworkInterfaces, FlagsKindsAndCounters) {
    auto interfaces = readNetworkInterfaces(linuxFixtureRoot("machine"));
    ASSERT_TRUE(interfaces);
    ASSERT_EQ(interfaces->size(), 7u);

    const auto& eth0 = named(*interfaces, "eth0");
    EXPECT_EQ(eth0.flags, linuxInterfaceUp | linuxInterfaceRunning | 0x1002);
    EXPECT_EQ(eth0.hardwareType, linuxEthernetHardwareType);
    EXPECT_EQ(eth0.counters, (LinuxInterfaceCounters{5000000000, 1000000, 4000000, 3000}));
    EXPECT_TRUE(eth0.hasDevice);
    EXPECT_FALSE(eth0.isWireless);

    // Up but without a carrier: not running.
    EXPECT_EQ(named(*interfaces, "eth1").flags & linuxInterfaceRunning, 0u);
    // The loopback and tunnels report an unknown operational state and still run.
    EXPECT_NE(named(*interfaces, "lo").flags & linuxInterfaceRunning, 0u);
    EXPECT_NE(named(*interfaces, "lo").flags & linuxInterfaceLoopback, 0u);
    EXPECT_TRUE(named(*interfaces, "tun0").isTunnel);
    EXPECT_TRUE(named(*interfaces, "wlan0").isWireless);
    EXPECT_TRUE(named(*interfaces, "docker0").isBridge);

    // A later sample takes each interface's kind from what the first one kept.
    LinuxSystemFileReader files(linuxFixtureRoot("machine"));
    readNetworkInterfaces(files);
    auto again = readNetworkInterfaces(files);
    ASSERT_TRUE(again);
    EXPECT_TRUE(named(*again, "wlan0").isWireless);
    EXPECT_TRUE(named(*again, "tun0").isTunnel);
    EXPECT_TRUE(eth0.index);
    EXPECT_EQ(named(*again, "eth0").index, eth0.index);
    EXPECT_EQ(named(*again, "eth0").hardwareType, linuxEthernetHardwareType);
    EXPECT_EQ(named(*again, "eth0").counters, eth0.counters);

    EXPECT_FALSE(readNetworkInterfaces(linuxFixtureRoot("does-not-exist")));
}

TEST(LinuxNetworkInterfaces, CountedDetailSkipsWhatNoTotalReads) {
    LinuxSystemFileReader fullFiles(linuxFixtureRoot("machine"));
    LinuxSystemFileReader countedFiles(linuxFixtureRoot("machine"));
    auto full = readNetworkInterfaces(fullFiles);
    auto counted = readNetworkInterfaces(countedFiles, LinuxInterfaceDetail::counted);
    ASSERT_TRUE(full && counted);
    ASSERT_EQ(counted->size(), full->size());
    // The virtual pair's folder and the loopback's state are not read.
    EXPECT_LT(countedFiles.openCount(), fullFiles.openCount());
    for (const auto& interface : *full) {
        const auto& other = named(*counted, interface.name);
        EXPECT_EQ(other.counters, interface.counters) << interface.name;
        if (interface.name == "veth1a2b") {
            EXPECT_EQ(other.flags, 0u);
            EXPECT_FALSE(other.index);
            continue;
        }
        auto flags =
            interface.name == "lo" ? interface.flags & ~linuxInterfaceRunning : interface.flags;
        EXPECT_EQ(other.flags, flags) << interface.name;
        EXPECT_EQ(other.index, interface.index) << interface.name;
        EXPECT_EQ(other.hardwareType, interface.hardwareType) << interface.name;
        EXPECT_EQ(std::tuple(other.isWireless, other.isBridge, other.isTunnel, other.hasDevice),
                  std::tuple(interface.isWireless, interface.isBridge, interface.isTunnel,
                             interface.hasDevice))
            << interface.name;
    }
}

TEST(LinuxNetworkInterfaces, DefaultRouteWithTheLowestMetric) {
    EXPECT_EQ(readDefaultRouteInterface(linuxFixtureRoot("machine")), "eth0");
    EXPECT_FALSE(readDefaultRouteInterface(linuxFixtureRoot("loopback")));

    const std::string header = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n";
    // A route that is down, or that is not a default route, is never the primary one.
    EXPECT_FALSE(parseDefaultRouteInterface(header +
                                            "eth0\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\n"
                                            "eth0\t0001A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n"));
    EXPECT_EQ(parseDefaultRouteInterface(header +
                                         "wlan0\t00000000\t0100A8C0\t0003\t0\t0\t600\t00000000\n"
                                         "tun0\t00000000\t00000000\t0001\t0\t0\t50\t00000000\n"),
              "tun0");
    EXPECT_FALSE(parseDefaultRouteInterface(header));
}

TEST(LinuxNetworkInterfaces, ThisMachineHasAddresses) {
    // Whatever the machine, the list parses and names interfaces that exist.
    for (const auto& address : readIPv4InterfaceAddresses()) {
        EXPECT_FALSE(address.name.empty());
        EXPECT_NE(address.ipv4.find('.'), std::string::npos);
    }
}
