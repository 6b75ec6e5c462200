#include "performance/sampling/PerformanceSnapshotDerivation.h"
#include "performance/sampling/SystemPerformanceSampler.h"
#include "performance/sampling/linux/LinuxPerformanceSources.h"

#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <fstream>
#include <map>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

struct Interface {
    std::string name;
    int index = 0;
    bool up = true;
    std::uint64_t receivedBytes = 0;
    std::uint64_t sentBytes = 0;
};

// A /proc/net/dev and /sys/class/net tree written in place, as the kernel changes its files.
class NetworkTree {
public:
    // The new folders are made before the old ones go, so none takes an old one's inode.
    void write(const std::vector<Interface>& interfaces) {
        std::string table = "Inter-|   Receive |  Transmit\n face |bytes packets errs drop fifo "
                            "frame compressed multicast|bytes packets\n";
        folder.makeFolder("sys/class/next");
        for (const auto& interface : interfaces) {
            auto base = folder.makeFolder("sys/class/next/" + interface.name);
            put(base + "/flags", interface.up ? "0x1003\n" : "0x1002\n");
            put(base + "/operstate", interface.up ? "up\n" : "down\n");
            put(base + "/type", "1\n");
            put(base + "/ifindex", std::to_string(interface.index) + "\n");
            folder.makeFolder("sys/class/next/" + interface.name + "/device");
            table += "  " + interface.name + ": " + std::to_string(interface.receivedBytes) +
                     " 10 0 0 0 0 0 0 " + std::to_string(interface.sentBytes) + " 5 0 0 0 0 0 0\n";
        }
        std::filesystem::remove_all(folder / "sys/class/net");
        std::filesystem::rename(folder / "sys/class/next", folder / "sys/class/net");
        folder.makeFolder("proc/net");
        put(folder / "proc/net/dev", table);
    }

    std::string root() const { return folder.path(); }

private:
    static void put(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::trunc) << text;
    }

    tarvello::testing::TemporaryFolder folder;
};

// Download rates of successive readings 3 s apart.
std::vector<std::optional<double>> downloadRates(const std::vector<std::vector<Interface>>& steps) {
    tarvello::testing::TestEnvironment env;
    NetworkTree tree;
    LinuxPerformanceSources sources(tree.root());
    std::vector<std::optional<double>> rates;
    std::optional<PerformanceCounters> previous;
    double seconds = 0;
    for (const auto& step : steps) {
        tree.write(step);
        sources.beginSample();
        auto network = sources.readNetworkTotals();
        EXPECT_TRUE(network);
        PerformanceCounters current;
        current.timestamp = platform::Date{seconds += 3};
        current.network = network.value_or(PerformanceCounters::Network{});
        auto snapshot = PerformanceSnapshotDerivation::derive(previous, current);
        if (previous) {
            rates.push_back(snapshot.receivedBytesPerSecond);
        }
        previous = current;
    }
    return rates;
}

TEST(LinuxNetworkRates, OnlyInterfacesCountedInBothReadingsMakeTheRate) {
    constexpr std::uint64_t sinceBoot = 9'000'000'000;
    struct Case {
        const char* what;
        std::vector<std::vector<Interface>> steps;
        double expected;
    };
    std::vector<Case> cases = {
        {"steady traffic", {{{"eth0", 2, true, 1000, 0}}, {{"eth0", 2, true, 1300, 0}}}, 100},
        // Wi-Fi reconnects: its counters since boot are no traffic of these 3 s.
        {"an interface dormant, then up",
         {{{"eth0", 2, true, 1000, 0}, {"wlan0", 3, false, sinceBoot, 0}},
          {{"eth0", 2, true, 1300, 0}, {"wlan0", 3, true, sinceBoot + 600, 0}}},
         100},
        {"an interface renamed",
         {{{"eth0", 2, true, 1000, 0}, {"usb0", 4, true, sinceBoot, 0}},
          {{"eth0", 2, true, 1300, 0}, {"enx1", 4, true, sinceBoot + 600, 0}}},
         100},
        {"another interface under an old name",
         {{{"eth0", 2, true, 1000, 0}, {"usb0", 4, true, 500, 0}},
          {{"eth0", 2, true, 1300, 0}, {"usb0", 5, true, sinceBoot, 0}}},
         100},
        {"a counter reset drops only its interface",
         {{{"eth0", 2, true, 1000, 0}, {"wlan0", 3, true, sinceBoot, 0}},
          {{"eth0", 2, true, 1300, 0}, {"wlan0", 3, true, 50, 0}}},
         100},
        {"an interface gone",
         {{{"eth0", 2, true, 1000, 0}, {"wlan0", 3, true, sinceBoot, 0}},
          {{"eth0", 2, true, 1300, 0}}},
         100},
    };
    for (const auto& c : cases) {
        auto rates = downloadRates(c.steps);
        ASSERT_EQ(rates.size(), 1u) << c.what;
        EXPECT_EQ(rates[0], c.expected) << c.what;
    }
}

TEST(LinuxNetworkRates, TheComebackIntervalDoesNotSpikeAndTheNextCountsIt) {
    auto rates = downloadRates({
        {{"eth0", 2, true, 1000, 0}, {"wlan0", 3, false, 3'000'000'000, 0}},
        {{"eth0", 2, true, 1300, 0}, {"wlan0", 3, true, 3'000'000'000, 0}},
        {{"eth0", 2, true, 1300, 0}, {"wlan0", 3, true, 3'000'000'300, 0}},
    });
    EXPECT_EQ(rates, (std::vector<std::optional<double>>{100.0, 100.0}));
}

TEST(LinuxNetworkRates, TotalsStillSumTheCountedInterfaces) {
    tarvello::testing::TestEnvironment env;
    NetworkTree tree;
    tree.write({{"eth0", 2, true, 1000, 40}, {"wlan0", 3, true, 500, 2}, {"eth1", 4, false, 7, 7}});
    LinuxPerformanceSources sources(tree.root());
    auto network = sources.readNetworkTotals();
    ASSERT_TRUE(network);
    EXPECT_EQ(network->receivedBytes, 1500u);
    EXPECT_EQ(network->sentBytes, 42u);
    EXPECT_EQ(network->receivedPackets, 20u);
    ASSERT_TRUE(network->interfaces);
    EXPECT_EQ(network->interfaces->size(), 2u);
}

} // namespace
