#include "performance/sampling/PerformanceDiskPresentation.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

using Mode = PerformanceProcessDiskSortMode;

PerformanceProcessSnapshot diskProcess(std::int32_t pid, std::string name, std::uint64_t read,
                                       std::uint64_t written,
                                       std::optional<double> readRate = std::nullopt,
                                       std::optional<double> writeRate = std::nullopt) {
    PerformanceProcessSnapshot process;
    process.processIdentifier = pid;
    process.name = std::move(name);
    process.diskReadBytes = read;
    process.diskWrittenBytes = written;
    process.diskReadBytesPerSecond = readRate;
    process.diskWrittenBytesPerSecond = writeRate;
    return process;
}

std::vector<std::int32_t> pids(const std::vector<PerformanceProcessSnapshot>& processes) {
    std::vector<std::int32_t> result;
    for (const auto& process : processes) {
        result.push_back(process.processIdentifier);
    }
    return result;
}

PerformanceDiskDeviceSnapshot disk(std::uint64_t id, std::string name,
                                   std::optional<std::string> bsd,
                                   PerformanceDiskLocation location) {
    PerformanceDiskDeviceSnapshot device;
    device.registryEntryID = id;
    device.displayName = std::move(name);
    device.bsdName = std::move(bsd);
    device.location = location;
    return device;
}

TEST(PerformanceDiskPresentation, TopDiskProcessesByMode) {
    const std::uint64_t max = UINT64_MAX;
    const std::vector<PerformanceProcessSnapshot> processes{
        diskProcess(1, "idle", 0, 0),
        diskProcess(2, "reader", 500, 0),
        diskProcess(3, "huge", max, max),
        diskProcess(4, "fast", 10, 10, 900.0, 100.0),
        diskProcess(5, "odd rates", 10, 10, -5.0, std::numeric_limits<double>::quiet_NaN()),
        diskProcess(6, "writer", 0, 1000, 0.0, 1000.0),
        diskProcess(8, "Twin", 700, 0),
        diskProcess(7, "twin", 700, 0),
    };

    EXPECT_EQ(pids(topDiskProcesses(processes, Mode::lifetimeTotal, 10)),
              (std::vector<std::int32_t>{3, 6, 7, 8, 2, 4, 5}));
    // Rates: the writer's 1000 ties the other's 900 + 100, so the larger read rate goes first.
    EXPECT_EQ(pids(topDiskProcesses(processes, Mode::currentRate, 10)),
              (std::vector<std::int32_t>{4, 6}));
    EXPECT_EQ(pids(topDiskProcesses(processes, Mode::lifetimeTotal, 2)),
              (std::vector<std::int32_t>{3, 6}));
    EXPECT_TRUE(topDiskProcesses(processes, Mode::lifetimeTotal, 0).empty());
    EXPECT_TRUE(topDiskProcesses(processes, Mode::currentRate, -1).empty());
}

TEST(PerformanceDiskPresentation, SelectionFollowsTheListedDisks) {
    using L = PerformanceDiskLocation;
    using S = PerformanceDiskSamplingState;
    const std::vector<PerformanceDiskDeviceSnapshot> disks{
        disk(30, "USB Stick", "disk10", L::externalDrive),
        disk(20, "Internal B", "disk3", L::internalDrive),
        disk(10, "Image", std::nullopt, L::virtual_),
        disk(40, "Internal A", "disk2", L::internalDrive),
    };
    EXPECT_EQ(resolveSelectedDiskRegistryEntryID(30, disks, S::available), 30u);
    EXPECT_EQ(resolveSelectedDiskRegistryEntryID(99, disks, S::available), 40u);
    EXPECT_EQ(resolveSelectedDiskRegistryEntryID(std::nullopt, disks, S::available), 40u);
    EXPECT_EQ(resolveSelectedDiskRegistryEntryID(99, {disks[0], disks[2]}, S::available), 30u);
    EXPECT_EQ(resolveSelectedDiskRegistryEntryID(99, {}, S::available), std::nullopt);
    EXPECT_EQ(resolveSelectedDiskRegistryEntryID(99, {}, S::unavailable), 99u);
    EXPECT_EQ(resolveSelectedDiskRegistryEntryID(std::nullopt, disks, S::notRequested),
              std::nullopt);
}

TEST(PerformanceDiskPresentation, MenuItemsTellDuplicatesApart) {
    using L = PerformanceDiskLocation;
    auto internal = disk(256, " APPLE SSD ", "disk0", L::internalDrive);
    internal.modelName = "apple ssd";
    internal.interconnect = "Apple Fabric";
    internal.totalBytes = 549755813888;
    auto first = disk(0xA1F, "Backup", std::nullopt, L::externalDrive);
    auto second = disk(0x2B, "BACKUP", "", L::externalDrive);
    second.modelName = "Crucial X6";
    auto lone = disk(7, "", std::nullopt, L::unknown);

    auto items = makeDiskMenuItemPresentations({first, internal, second, lone}, 0xA1F);

    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], (PerformanceDiskMenuItemPresentation{
                            256, "APPLE SSD · Internal · disk0",
                            "APPLE SSD · Internal · disk0 · Apple Fabric · 512G", false}));
    // An empty display name sorts first among the disks without a BSD name.
    EXPECT_EQ(items[1].title, "Physical Disk · Other");
    EXPECT_EQ(items[2], (PerformanceDiskMenuItemPresentation{
                            0x2B, "BACKUP · External · ID 2B",
                            "BACKUP · External · ID 2B · Crucial X6", false}));
    EXPECT_EQ(items[3].title, "Backup · External · ID A1F");
    EXPECT_TRUE(items[3].isSelected);

    auto distinct = makeDiskMenuItemPresentations({disk(1, "Backup", "disk4", L::externalDrive),
                                                   disk(2, "Backup", "disk5", L::externalDrive)},
                                                  std::nullopt);
    EXPECT_EQ(distinct[0].title, "Backup · External · disk4");
    EXPECT_EQ(distinct[1].title, "Backup · External · disk5");
    EXPECT_EQ(makeDiskMenuItemPresentations({first}, std::nullopt)[0].title, "Backup · External");
}

TEST(PerformanceDiskPresentation, SnapshotPickers) {
    PerformanceSnapshot snapshot;
    EXPECT_EQ(snapshot.primaryVolume(), std::nullopt);
    EXPECT_EQ(snapshot.fastestFanRPM(), std::nullopt);
    EXPECT_EQ(snapshot.performanceCoreCount(), 0);

    snapshot.volumes = {{"First", 1, 1, false}, {"Root", 2, 2, true}};
    snapshot.fans = {{1, 1200, {}, {}}, {2, 2400, {}, {}}, {3, 1800, {}, {}}};
    snapshot.cpuCoreKinds = {PerformanceCPUCoreKind::performance,
                             PerformanceCPUCoreKind::efficiency,
                             PerformanceCPUCoreKind::performance, PerformanceCPUCoreKind::unknown};
    EXPECT_EQ(snapshot.primaryVolume()->name, "Root");
    EXPECT_EQ(snapshot.fastestFanRPM(), 2400);
    EXPECT_EQ(snapshot.performanceCoreCount(), 2);
    EXPECT_EQ(snapshot.efficiencyCoreCount(), 1);
    snapshot.volumes[1].isPrimary = false;
    EXPECT_EQ(snapshot.primaryVolume()->name, "First");
}

} // namespace
