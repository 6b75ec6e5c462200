#include "performance/sampling/PerformanceDiskPresentation.h"
#include "performance/sampling/PerformanceSnapshotListOrder.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

PerformanceDiskDeviceSnapshot device(std::uint64_t id, std::string displayName,
                                     std::optional<std::string> bsdName) {
    PerformanceDiskDeviceSnapshot disk;
    disk.registryEntryID = id;
    disk.displayName = std::move(displayName);
    disk.bsdName = std::move(bsdName);
    return disk;
}

std::vector<std::uint64_t> identifiers(const std::vector<PerformanceDiskDeviceSnapshot>& disks) {
    std::vector<std::uint64_t> ids;
    for (const auto& disk : disks) {
        ids.push_back(disk.registryEntryID);
    }
    return ids;
}

// The snapshot keys a disk by its BSD name, else its display name; the disk selector puts disks
// without a BSD name last. Both order digit runs by value.
TEST(PerformanceListOrder, DiskOrdersOfTheSnapshotAndOfTheSelector) {
    const std::vector<PerformanceDiskDeviceSnapshot> delivered{
        device(1, "Zeta", "disk10"),      device(2, "Alpha", "disk2"),
        device(3, "Image", std::nullopt), device(4, "Blank", ""),
        device(9, "Twin", std::nullopt),  device(8, "Twin", std::nullopt),
        device(5, "Padded", " disk3 "),
    };

    auto snapshotOrder = delivered;
    sortSnapshotDiskDevices(snapshotOrder);
    // "" < " disk3 " < disk2 < disk10 < Image < Twin(8) < Twin(9)
    EXPECT_EQ(identifiers(snapshotOrder), (std::vector<std::uint64_t>{4, 5, 2, 1, 3, 8, 9}));

    auto selectorOrder = delivered;
    sortPerformanceDiskDevices(selectorOrder);
    // Trimmed BSD names first (disk2, disk3, disk10), then by display name: Blank, Image, Twin.
    EXPECT_EQ(identifiers(selectorOrder), (std::vector<std::uint64_t>{2, 5, 1, 4, 3, 8, 9}));
}

TEST(PerformanceListOrder, SensorsHottestFirstThenByNameOrCategory) {
    std::vector<PerformanceTemperatureSensorSnapshot> sensors{
        {"1", "zeta", "CPU", 68},     {"2", "alpha", "CPU", 71},    {"3", "P-Core 2", "CPU", 50},
        {"4", "e-core 1", "CPU", 50}, {"5", "Anything", "GPU", 40}, {"6", "Zulu", "Battery", 40},
        {"7", "same", "Storage", 30}, {"8", "same", "Storage", 30},
    };
    sortTemperatureSensors(sensors);
    std::vector<std::string> order;
    for (const auto& sensor : sensors) {
        order.push_back(sensor.identifier);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"2", "1", "4", "3", "6", "5", "7", "8"}));
}

} // namespace
