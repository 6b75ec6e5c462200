#include "performance/sampling/linux/LinuxPerformanceSources.h"
#include "performance/sampling/PerformanceBarMetricText.h"
#include "performance/sampling/SystemPerformanceSampler.h"
#include "performance/sampling/linux/LinuxPerformanceRecords.h"

#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace tarvello;
using Kind = PerformanceCPUCoreKind;

namespace {

std::string fixtureRoot(const std::string& name) {
    return tarvello::testing::fixturePath("linux/" + name);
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
    // What the other lines leave of the total: unreclaimable slab, stacks, page tables, the
    // kernel memory that has no line of its own and the cache that is not available at once.
    EXPECT_EQ(memory->wiredBytes, pageBytes(4300000));
    EXPECT_EQ(memory->compressedBytes, pageBytes(100000));
    // Of buffers, the page cache less shared memory and reclaimable slab (5.4 GB), what the
    // kernel counts as available: MemAvailable - MemFree.
    EXPECT_EQ(memory->cachedBytes, pageBytes(5200000));
    EXPECT_EQ(memory->freeBytes, pageBytes(2000000));
    EXPECT_EQ(memory->usedBytes, memory->appBytes + memory->wiredBytes + memory->compressedBytes);
    EXPECT_EQ(memory->usedBytes + memory->cachedBytes + memory->freeBytes, memory->totalBytes);
    // free(1)'s used memory is MemTotal - MemAvailable.
    EXPECT_EQ(memory->usedBytes, pageBytes(16000000 - 7200000));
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

// df: used = blocks - free blocks, Use% = used / (used + available); the superuser's reserve
// counts as neither.
TEST(LinuxPerformanceRecords, StorageShareAsDfCountsIt) {
    constexpr std::uint64_t gigabyte = 1'000'000'000;
    struct Case {
        platform::LinuxFileSystemCapacity statvfs;
        const char* bar;
        const char* df;
    };
    std::vector<Case> cases = {
        // 105 GB, 81 GB free of which 5 GB are kept for the superuser, 76 GB available.
        {{105 * gigabyte, 76 * gigabyte, 81 * gigabyte}, "DISK 24%", "24%"},
        {{100 * gigabyte, 0, 5 * gigabyte}, "DISK 100%", "100%"},
        {{100 * gigabyte, 50 * gigabyte, 50 * gigabyte}, "DISK 50%", "50%"},
    };
    for (const auto& c : cases) {
        std::vector<platform::LinuxMount> mounts = {{"259:2", "/", "/", "ext4", "/dev/nvme0n1p2"}};
        auto resources = LinuxPerformanceRecords::volumeResources(
            mounts, {}, [&](const std::string&) { return c.statvfs; });
        PerformanceSnapshot snapshot;
        snapshot.volumes = PerformanceVolumeCounters::volumesFromResources(resources);
        ASSERT_EQ(snapshot.volumes.size(), 1u);
        EXPECT_EQ(formattedValue(PerformanceBarMetric::storageUsage, snapshot), c.bar) << c.df;
        // What a user can still write.
        EXPECT_EQ(snapshot.volumes[0].freeBytes, c.statvfs.availableBytes);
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

TEST_F(LinuxPerformanceSourcesTest, LaterSamplesReopenNoKernelFileReadEveryTime) {
    auto shared = std::make_shared<LinuxPerformanceSources>(fixtureRoot("machine"));
    SystemPerformanceSampler sampler(shared);
    const PerformanceSamplingOptions everything(0x7fff);
    ASSERT_TRUE(sampler.sample(platform::Date{}, everything));
    auto afterFirst = shared->fileOpenCount();
    ASSERT_TRUE(sampler.sample(platform::Date{3}, everything));
    auto perSample = shared->fileOpenCount() - afterFirst;
    // Seven interfaces' flags and states, three disks' counters and sizes, and the listings of
    // interfaces, disks, graphics cards and labels; /proc files and what lives as long as its
    // device are not opened again.
    EXPECT_LE(perSample, 25u);

    ASSERT_TRUE(sampler.sample(platform::Date{6}, PerformanceSamplingOptions{}));
    auto plain = shared->fileOpenCount() - afterFirst - perSample;
    EXPECT_LE(plain, 16u); // the interfaces only
}

TEST(LinuxPerformanceSources, ThisMachinesMemoryAddsUpAndAgreesWithFree) {
    LinuxPerformanceSources sources;
    auto memory = sources.readMemory(false);
    auto info = platform::readMemoryInfo("/");
    ASSERT_TRUE(memory && info);
    auto total = static_cast<double>(memory->totalBytes);
    auto parts = static_cast<double>(memory->usedBytes + memory->cachedBytes + memory->freeBytes);
    EXPECT_NEAR(parts, total, 0.01 * total);
    auto available = info->value("MemAvailable");
    ASSERT_TRUE(available);
    EXPECT_NEAR(static_cast<double>(memory->usedBytes),
                static_cast<double>(*info->value("MemTotal") - *available), 0.01 * total);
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
