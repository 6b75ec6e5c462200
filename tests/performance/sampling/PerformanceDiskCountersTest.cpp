#include "performance/sampling/PerformanceDiskCounters.h"
#include "performance/sampling/PerformanceVolumeCounters.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::PerformanceDiskCounters;
using Location = PerformanceDiskLocation;

namespace {

RegistryDictionary statistics() {
    return {{"Bytes (Read)", std::uint64_t{4096}},
            {"Bytes (Write)", 2048.4},
            {"Operations (Read)", std::int64_t{4}},
            {"Operations (Write)", std::string("2")}};
}

BlockStorageDevice parent(std::optional<std::string> interconnect,
                          std::optional<std::string> location,
                          std::optional<std::string> product = std::nullopt,
                          std::optional<std::string> vendor = std::nullopt) {
    BlockStorageDevice device;
    RegistryDictionary protocol, characteristics;
    if (interconnect) {
        protocol["Physical Interconnect"] = *interconnect;
    }
    if (location) {
        protocol["Physical Interconnect Location"] = *location;
    }
    if (product) {
        characteristics["Product Name"] = *product;
    }
    if (vendor) {
        characteristics["Vendor Name"] = *vendor;
    }
    device.protocolCharacteristics = protocol;
    device.deviceCharacteristics = characteristics;
    return device;
}

BlockStorageDriver driver(std::uint64_t id, std::optional<std::string> bsdName,
                          std::optional<BlockStorageDevice> device) {
    BlockStorageDriver driver;
    driver.registryEntryID = id;
    driver.statistics = statistics();
    driver.parent = std::move(device);
    MediaEntry partition{true, false, RegistryValue(std::string("p1")), std::nullopt};
    MediaEntry whole{true, true, std::nullopt, RegistryValue(std::uint64_t{1000})};
    if (bsdName) {
        whole.bsdName = RegistryValue(*bsdName);
    }
    driver.children = std::vector{partition, whole};
    return driver;
}

std::vector<std::string> names(const std::vector<PerformanceCounters::DiskDevice>& devices) {
    std::vector<std::string> result;
    for (const auto& device : devices) {
        result.push_back(device.displayName);
    }
    return result;
}

TEST(PerformanceDiskCounters, LocationFromInterconnectAndPlace) {
    using Text = std::optional<std::string>;
    const std::tuple<Text, Text, Location> cases[] = {
        {"Virtual Interface", "Internal", Location::virtual_},
        {" Virtual Interface\n", std::nullopt, Location::virtual_},
        {"USB", "File", Location::virtual_},
        {"USB", "RAM", Location::virtual_},
        {"PCI-Express", " Internal ", Location::internalDrive},
        {"USB", "External", Location::externalDrive},
        {"USB", "external", Location::unknown},
        {"USB", std::nullopt, Location::unknown},
        {std::nullopt, "Bay", Location::unknown},
    };
    for (const auto& [interconnect, place, location] : cases) {
        EXPECT_EQ(classifyDiskLocation(interconnect, place), location)
            << interconnect.value_or("-") << " / " << place.value_or("-");
    }
}

TEST(PerformanceDiskCounters, DevicesFromDrivers) {
    std::vector<BlockStorageDriver> drivers = {
        driver(1, "disk10", parent("PCI-Express", "Internal", "APPLE SSD", "Apple")),
        driver(2, "disk2", parent("USB", "External", std::nullopt, "Samsung")),
        driver(3, "disk4", parent("Virtual Interface", "File", "Disk Image")),
        driver(4, "disk5", std::nullopt),
        driver(5, std::nullopt, parent("SATA", "Internal")),
        driver(6, std::nullopt, parent("SATA", "Internal", "Alpha")),
    };
    drivers.push_back(driver(7, "disk8", std::nullopt));
    drivers.back().statistics->erase("Operations (Write)");
    drivers.push_back(driver(8, "disk9", std::nullopt));
    drivers.back().children->pop_back();
    drivers.push_back(driver(9, "disk11", std::nullopt));
    drivers.back().parent = parent("SATA", "Internal", "Beta");
    drivers.back().parent->conformsToBlockStorageDevice = false;

    auto devices = diskDevicesFromDrivers(drivers);
    ASSERT_TRUE(devices);
    // Numeric-aware names first, nameless devices last by display name.
    EXPECT_EQ(names(*devices), (std::vector<std::string>{"Samsung", "disk5", "APPLE SSD", "disk11",
                                                         "Alpha", "Disk"}));

    const auto& internal = (*devices)[2];
    EXPECT_EQ(internal.registryEntryID, 1u);
    EXPECT_EQ(internal.modelName, "APPLE SSD");
    EXPECT_EQ(internal.bsdName, "disk10");
    EXPECT_EQ(internal.interconnect, "PCI-Express");
    EXPECT_EQ(internal.location, Location::internalDrive);
    EXPECT_EQ(internal.totalBytes, 1000u);
    EXPECT_EQ(internal.readBytes, 4096u);
    EXPECT_EQ(internal.writtenBytes, 2048u);
    EXPECT_EQ(internal.readOperations, 4u);
    EXPECT_EQ(internal.writeOperations, 2u);

    // Without a parent: named after the disk, location unknown, no model or interconnect.
    const auto& orphan = (*devices)[1];
    EXPECT_EQ(orphan.location, Location::unknown);
    EXPECT_FALSE(orphan.modelName);
    EXPECT_FALSE(orphan.interconnect);
    // A parent that is not a block storage device tells nothing.
    EXPECT_FALSE((*devices)[3].modelName);
    EXPECT_EQ((*devices)[0].location, Location::externalDrive);

    EXPECT_FALSE(diskDevicesFromDrivers(std::nullopt));
    EXPECT_TRUE(diskDevicesFromDrivers(std::vector<BlockStorageDriver>{})->empty());
}

TEST(PerformanceVolumeCounters, BrowsableLocalVolumesRootFirst) {
    using PerformanceVolumeCounters::VolumeResources;
    std::vector<VolumeResources> resources = {
        {"/Volumes/zeta", "zeta", 100, 50, true, true, false},
        {"/Volumes/Untitled/", std::nullopt, 100, -5, true, true, false},
        {"/", "Macintosh HD", 500, 200, true, true, true},
        {"/Volumes/Alpha", "alpha", 100, std::nullopt, true, true, false},
        {"/Volumes/Net", "Net", 100, 50, true, false, false},
        {"/private/vm", "VM", 100, 50, false, true, false},
        {"/Volumes/Empty", "Empty", 0, 0, true, true, false},
        {"/Volumes/Unknown", "Unknown", std::nullopt, 0, true, true, false},
        {"/Volumes/Flags", "Flags", 100, 0, std::nullopt, true, false},
    };

    auto volumes = PerformanceVolumeCounters::volumesFromResources(resources);
    ASSERT_EQ(volumes.size(), 4u);
    EXPECT_EQ(volumes[0].name, "Macintosh HD");
    EXPECT_TRUE(volumes[0].isPrimary);
    EXPECT_EQ(volumes[1].name, "alpha");
    EXPECT_EQ(volumes[1].freeBytes, 0u);
    EXPECT_EQ(volumes[2].name, "Untitled");
    EXPECT_EQ(volumes[2].freeBytes, 0u);
    EXPECT_EQ(volumes[3].name, "zeta");
}

} // namespace
