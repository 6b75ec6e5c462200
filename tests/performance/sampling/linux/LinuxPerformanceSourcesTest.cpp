#include "performance/sampling/linux/LinuxPerformanceSources.h"
#include "performance/sampling/SystemPerformanceSampler.h"
#include "performance/sampling/linux/LinuxPerformanceRecords.h"

#include "support/TestEnvironment.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace tarvello;
using Kind = PerformanceCPUCoreKind;

namespace {

std::string fixtureRoot(const std::string& name) {
    return std::string(TARVELLO_FIXTURES_DIR) + "/linux/" + name;
}

// Whole kernel pages of a kilobyte figure, in bytes.
std::uint64_t pageBytes(std::uint64_t kilobytes) {
    auto pageSize = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return kilobytes * 1024 / pageSize * pageSize;
}

class LinuxPerformanceSourcesTest : public ::testing::Test {
protected:
    LinuxPerformanceSourcesTest() {
        sources.setInterfaceAddressReader([] {
            return std::vector<platform::LinuxInterfaceAddress>{
                {"wlan0", "192.168.0.30"}, {"eth0", "192.168.1.20"}, {"tun0", "10.8.0.2"}};
        });
    }

    tarvello::testing::TestEnvironment env;
    LinuxPerformanceSources sources{fixtureRoot("machine")};
};

TEST_F(LinuxPerformanceSourcesTest, CPUTicksFoldKernelStatesIntoFour) {
    auto ticks = sources.readCPUTicks();
    ASSERT_TRUE(ticks);
    // Interrupts and stolen time are system time, waiting for I/O is idle.
    EXPECT_EQ(ticks->userTicks, 4705u);
    EXPECT_EQ(ticks->niceTicks, 150u);
    EXPECT_EQ(ticks->systemTicks, 1120u + 57 + 12);
    EXPECT_EQ(ticks->idleTicks, 1664400u + 231);

    auto cores = sources.readCPUCoreTicks();
    ASSERT_EQ(cores.size(), 8u);
    EXPECT_EQ(cores[7].userTicks, 5000000000u);
    EXPECT_EQ(sources.readCPUCoreKinds(8),
              (std::vector<Kind>{Kind::performance, Kind::performance, Kind::performance,
                                 Kind::performance, Kind::efficiency, Kind::efficiency,
                                 Kind::efficiency, Kind::efficiency}));

    auto load = sources.readLoadAverage();
    ASSERT_TRUE(load);
    EXPECT_EQ(load->oneMinute, 0.52);
    EXPECT_EQ(load->fifteenMinute, 0.61);

    env.scheduler().setWallClock(platform::Date::fromUnixTime(1776700000 + 86400.5));
    EXPECT_EQ(sources.readUptime(), 86400.5);
    env.scheduler().setWallClock(platform::Date::fromUnixTime(1776600000));
    EXPECT_FALSE(sources.readUptime());
}

TEST(LinuxPerformanceRecords, CoreKindsByPositionAmongOnlineCPUs) {
    using LinuxPerformanceRecords::platformDevices;
    using PerformanceCPUCounters::cpuCoreKindsFromPlatformDevices;
    platform::LinuxCPUTopology topology;
    topology.capacities = {{0, 1024}, {1, 1024}, {2, 446}};
    EXPECT_EQ(
        cpuCoreKindsFromPlatformDevices(4, platformDevices(topology, {0, 1, 2, 3})),
        (std::vector<Kind>{Kind::performance, Kind::performance, Kind::efficiency, Kind::unknown}));
    topology.capacities = {{0, 1024}, {1, 1024}};
    EXPECT_TRUE(platformDevices(topology, {0, 1}).empty());

    // With every second CPU offline, CPU 4 is the third core that has ticks.
    platform::LinuxCPUTopology hybrid;
    hybrid.performanceCPUs = std::vector<int>{0, 1, 2, 3};
    hybrid.efficiencyCPUs = std::vector<int>{4, 5};
    EXPECT_EQ(cpuCoreKindsFromPlatformDevices(3, platformDevices(hybrid, {0, 2, 4})),
              (std::vector<Kind>{Kind::performance, Kind::performance, Kind::efficiency}));
}

TEST_F(LinuxPerformanceSourcesTest, MemoryFromMeminfoWithSwapAndPressure) {
    auto memory = sources.readMemory(true);
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->totalBytes, 16000000ull * 1024);
    // Anonymous and shared memory.
    EXPECT_EQ(memory->appBytes, pageBytes(4400000));
    // Unreclaimable slab, kernel stacks and page tables.
    EXPECT_EQ(memory->wiredBytes, pageBytes(400000));
    EXPECT_EQ(memory->compressedBytes, pageBytes(100000));
    // Buffers, the page cache less shared memory, and reclaimable slab.
    EXPECT_EQ(memory->cachedBytes, pageBytes(5400000));
    EXPECT_EQ(memory->freeBytes, pageBytes(2000000));
    EXPECT_EQ(memory->usedBytes, memory->appBytes + memory->wiredBytes + memory->compressedBytes);
    EXPECT_EQ(memory->swapTotalBytes, 8000000ull * 1024);
    EXPECT_EQ(memory->swapUsedBytes, 1000000ull * 1024);
    // Tasks stalled 12.5 % of the last ten seconds: a warning.
    EXPECT_EQ(memory->pressureLevel, 2);

    auto plain = sources.readMemory(false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->usedBytes, memory->usedBytes);
    EXPECT_EQ(plain->swapTotalBytes, 0u);
    EXPECT_EQ(plain->pressureLevel, 0);
}

TEST(LinuxPerformanceRecords, PressureLevelsFromStallShares) {
    using platform::LinuxMemoryPressure;
    using platform::LinuxPressureAverages;
    auto level = [](double some, double full) {
        return LinuxPerformanceRecords::pressureLevel(LinuxMemoryPressure{
            LinuxPressureAverages{some, 0, 0}, LinuxPressureAverages{full, 0, 0}});
    };
    EXPECT_EQ(level(0, 0), 1);
    EXPECT_EQ(level(9.9, 1.9), 1);
    EXPECT_EQ(level(10, 0), 2);
    EXPECT_EQ(level(0, 2), 2);
    EXPECT_EQ(level(40, 0), 4);
    EXPECT_EQ(level(0, 10), 4);
    EXPECT_EQ(LinuxPerformanceRecords::pressureLevel(std::nullopt), 0);
}

TEST_F(LinuxPerformanceSourcesTest, PhysicalDisksWithoutLoopOrRAMDevices) {
    auto devices = sources.readDiskDevices();
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->size(), 2u);

    const auto& nvme = (*devices)[0];
    EXPECT_EQ(nvme.registryEntryID, static_cast<std::uint64_t>(makedev(259, 0)));
    EXPECT_EQ(nvme.displayName, "Samsung SSD 980 PRO 1TB");
    EXPECT_EQ(nvme.bsdName, "nvme0n1");
    EXPECT_EQ(nvme.interconnect, "PCI-Express");
    EXPECT_EQ(nvme.location, PerformanceDiskLocation::internalDrive);
    EXPECT_EQ(nvme.totalBytes, 1000215216ull * 512);
    EXPECT_EQ(nvme.readBytes, 4100000ull * 512);
    EXPECT_EQ(nvme.writtenBytes, 6200000ull * 512);
    EXPECT_EQ(nvme.readOperations, 52010u);
    EXPECT_EQ(nvme.writeOperations, 81000u);

    const auto& usb = (*devices)[1];
    EXPECT_EQ(usb.bsdName, "sda");
    EXPECT_EQ(usb.displayName, "Portable SSD T7");
    EXPECT_EQ(usb.interconnect, "USB");
    EXPECT_EQ(usb.location, PerformanceDiskLocation::externalDrive);
}

TEST_F(LinuxPerformanceSourcesTest, VolumesOncePerFileSystemRootFirst) {
    auto volumes = sources.readVolumes();
    // Kernel file systems, the boot partition, images, the network share, the second subvolume
    // and the bind mount are left out.
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].name, "/");
    EXPECT_TRUE(volumes[0].isPrimary);
    EXPECT_EQ(volumes[1].name, "Backup");
    EXPECT_EQ(volumes[2].name, "my photos");
    for (const auto& volume : volumes) {
        EXPECT_GT(volume.totalBytes, 0u);
        EXPECT_LE(volume.freeBytes, volume.totalBytes);
    }
}

TEST_F(LinuxPerformanceSourcesTest, NetworkTotalsAndTheInterfaceOfTheDefaultRoute) {
    auto totals = sources.readNetworkTotals();
    ASSERT_TRUE(totals);
    // eth0, wlan0 and the tunnel; not the loopback, the bridge, the virtual pair or eth1, which
    // has no carrier.
    EXPECT_EQ(totals->receivedBytes, 5000000000u + 2000 + 100);
    EXPECT_EQ(totals->sentBytes, 1000000u + 1000 + 200);
    EXPECT_EQ(totals->receivedPackets, 4000000u + 20 + 1);
    EXPECT_EQ(totals->sentPackets, 3000u + 10 + 2);

    auto interface = sources.readNetworkInterface();
    ASSERT_TRUE(interface);
    EXPECT_EQ(interface->name, "eth0");
    EXPECT_EQ(interface->ipv4, "192.168.1.20");
    EXPECT_FALSE(interface->isVPNActive);

    // Without eth0's address Wi-Fi is named, and a default route through an interface that is
    // not listed means a tunnel carries the traffic.
    sources.setInterfaceAddressReader([] {
        return std::vector<platform::LinuxInterfaceAddress>{{"wlan0", "192.168.0.30"}};
    });
    interface = sources.readNetworkInterface();
    ASSERT_TRUE(interface);
    EXPECT_EQ(interface->name, "wlan0");
    EXPECT_TRUE(interface->isVPNActive);

    sources.setInterfaceAddressReader(
        [] { return std::vector<platform::LinuxInterfaceAddress>{}; });
    EXPECT_FALSE(sources.readNetworkInterface());
}

TEST(LinuxPerformanceSources, OnlyTheLoopbackGivesZeroTotals) {
    LinuxPerformanceSources sources(fixtureRoot("loopback"));
    auto totals = sources.readNetworkTotals();
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->receivedBytes, 0u);
    EXPECT_EQ(totals->sentPackets, 0u);
}

TEST_F(LinuxPerformanceSourcesTest, GraphicsCardsAsAccelerators) {
    auto gpu = sources.readGPUStatistics();
    EXPECT_EQ(gpu.deviceCount, 2);
    EXPECT_EQ(gpu.usagePercent, 37.0);
    EXPECT_EQ(gpu.memoryUsedBytes, 1073741824u);
    EXPECT_FALSE(gpu.memoryAllocatedBytes);
    EXPECT_FALSE(gpu.coreCount);
    EXPECT_FALSE(gpu.rendererUsagePercent);
}

TEST(LinuxPerformanceSources, AMissingTreeGivesAbsentValuesAndNoSample) {
    tarvello::testing::TestEnvironment env;
    auto sources = std::make_shared<LinuxPerformanceSources>(fixtureRoot("does-not-exist"));
    EXPECT_FALSE(sources->readCPUTicks());
    EXPECT_TRUE(sources->readCPUCoreTicks().empty());
    EXPECT_FALSE(sources->readLoadAverage());
    EXPECT_FALSE(sources->readUptime());
    EXPECT_FALSE(sources->readMemory(true));
    EXPECT_FALSE(sources->readNetworkTotals());
    EXPECT_FALSE(sources->readNetworkInterface());
    EXPECT_FALSE(sources->readDiskDevices());
    EXPECT_TRUE(sources->readVolumes().empty());
    EXPECT_EQ(sources->readGPUStatistics().deviceCount, 0);
    EXPECT_FALSE(sources->isBatteryInstalled());

    SystemPerformanceSampler sampler(sources);
    EXPECT_FALSE(sampler.sample(platform::Date{}, PerformanceSamplingOptions(0x7fff)));
}

TEST(LinuxPerformanceSources, ThisMachine) {
    tarvello::testing::TestEnvironment env;
    env.scheduler().setWallClock(platform::SystemClock().now());
    auto sampler =
        std::make_shared<SystemPerformanceSampler>(std::make_shared<LinuxPerformanceSources>());

    auto counters = sampler->sample(platform::Date{}, PerformanceSamplingOptions(0x7fff));
    ASSERT_TRUE(counters);
    EXPECT_GT(counters->cpu.idleTicks + counters->cpu.userTicks, 0u);
    EXPECT_GT(counters->memory.totalBytes, 0u);
    EXPECT_LE(counters->memory.usedBytes, counters->memory.totalBytes);
    EXPECT_FALSE(counters->cpuCores.empty());
    EXPECT_EQ(counters->cpuCoreKinds.size(), counters->cpuCores.size());
    EXPECT_TRUE(counters->loadAverage);
    EXPECT_TRUE(counters->uptimeSeconds);
    EXPECT_NE(counters->diskSamplingState, PerformanceDiskSamplingState::notRequested);
}

} // namespace
