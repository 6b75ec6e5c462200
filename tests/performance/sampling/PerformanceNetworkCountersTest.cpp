#include "performance/sampling/PerformanceNetworkCounters.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::PerformanceNetworkCounters;

namespace {

constexpr std::uint32_t upAndRunning = 0x41;

InterfaceAddress link(std::string name, std::uint32_t flags, std::uint64_t bytes) {
    return {std::move(name),
            true,
            AddressFamily::link,
            flags,
            InterfaceData{bytes, bytes / 2, bytes / 100, bytes / 200},
            std::nullopt};
}

InterfaceAddress ipv4(std::string name, std::string address) {
    return {std::move(name), true,         AddressFamily::ipv4,
            upAndRunning,    std::nullopt, std::move(address)};
}

TEST(PerformanceNetworkCounters, TotalsOverRunningNonLoopbackInterfaces) {
    std::vector<InterfaceAddress> entries = {
        link("en0", upAndRunning, 1000),
        link("utun4", upAndRunning | 0x10, 200),
        link("lo0", upAndRunning | 0x8, 9000),
        link("awdl0", upAndRunning, 9000),
        link("bridge0", upAndRunning, 9000),
        link("gif0", upAndRunning, 9000),
        link("stf0", upAndRunning, 9000),
        link("llw0", upAndRunning, 9000),
        link("en1", 0x1, 9000),
        ipv4("en0", "192.168.1.2"),
    };
    entries.push_back(link("en2", upAndRunning, 9000));
    entries.back().data.reset();
    entries.push_back(link("en3", upAndRunning, 9000));
    entries.back().hasAddress = false;

    auto totals = networkTotals(entries);
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->receivedBytes, 1200u);
    EXPECT_EQ(totals->sentBytes, 600u);
    EXPECT_EQ(totals->receivedPackets, 12u);
    EXPECT_EQ(totals->sentPackets, 6u);

    // Only the loopback and a peer-to-peer link up: zeros, not absent.
    auto idle = networkTotals(
        std::vector{link("lo0", upAndRunning | 0x8, 50), link("awdl0", upAndRunning, 50)});
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->receivedBytes, 0u);
    EXPECT_FALSE(networkTotals(std::vector<InterfaceAddress>{}));
    EXPECT_FALSE(networkTotals(std::nullopt));
}

TEST(PerformanceNetworkCounters, InterfaceThatCarriesTheTraffic) {
    const std::vector<InterfaceAddress> addresses = {ipv4("en5", "10.0.0.5"), ipv4("en0", ""),
                                                     ipv4("en0", "192.168.1.20"),
                                                     ipv4("utun4", "10.8.0.2")};
    const std::vector<ConfigurableInterface> configurable = {
        {"en5", "USB LAN", std::string(ethernetInterfaceType)},
        {"en9", std::nullopt, std::nullopt},
        {"en0", std::nullopt, std::string(wiFiInterfaceType)},
    };
    auto named = namedInterfaces(configurable, addresses);
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0].bsdName, "en0");
    EXPECT_EQ(named[0].displayName, "en0");
    EXPECT_EQ(named[0].ipv4, "192.168.1.20");
    EXPECT_EQ(named[1].displayName, "USB LAN");

    struct Case {
        std::optional<std::string> primary;
        std::string name;
        std::string address;
        bool isVPNActive;
    };
    const Case cases[] = {
        {"utun4", "en0", "192.168.1.20", true},
        {"en5", "USB LAN", "10.0.0.5", false},
        {std::nullopt, "en0", "192.168.1.20", false},
    };
    for (const auto& expected : cases) {
        auto chosen = networkInterface(expected.primary, named);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->name, expected.name);
        EXPECT_EQ(chosen->ipv4, expected.address);
        EXPECT_EQ(chosen->isVPNActive, expected.isVPNActive);
    }
    EXPECT_FALSE(networkInterface("en0", {}));
    EXPECT_EQ(interfaceTypeRank(std::nullopt), 2);
    EXPECT_EQ(interfaceTypeRank("Bond"), 2);
}

} // namespace
