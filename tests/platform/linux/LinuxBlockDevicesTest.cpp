#include "platform/linux/LinuxBlockDevices.h"
#include "LinuxFixture.h"

#include <algorithm>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::linuxFixtureRoot;

namespace {

const LinuxBlockDevice& named(const std::vector<LinuxBlockDevice>& devices,
                              const std::string& name) {
    auto found = std::find_if(devices.begin(), devices.end(),
                              [&](const auto& device) { return device.name == name; });
    EXPECT_NE(found, devices.end()) << name;
    return *found;
}

} // namespace

TEST(LinuxBlockDevices, DescribesEveryDiskWithItsBusAndCounters) {
    auto devices = readBlockDevices(linuxFixtureRoot("machine"));
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->size(), 4u);

    const auto& nvme = named(*devices, "nvme0n1");
    EXPECT_FALSE(nvme.isVirtual);
    EXPECT_EQ(nvme.deviceNumber, static_cast<std::uint64_t>(makedev(259, 0)));
    EXPECT_EQ(nvme.statistics, (LinuxBlockDeviceStatistics{52010, 4100000, 81000, 6200000}));
    EXPECT_EQ(nvme.sizeSectors, 1000215216u);
    EXPECT_TRUE(nvme.hasDevice);
    EXPECT_EQ(nvme.bus, LinuxBlockDeviceBus::nvme);
    EXPECT_EQ(nvme.model, "Samsung SSD 980 PRO 1TB");
    EXPECT_FALSE(nvme.vendor);
    EXPECT_EQ(nvme.removable, false);

    // USB disks pass through the SCSI layer but count as USB.
    const auto& usb = named(*devices, "sda");
    EXPECT_EQ(usb.bus, LinuxBlockDeviceBus::usb);
    EXPECT_EQ(usb.vendor, "Samsung");
    EXPECT_EQ(usb.model, "Portable SSD T7");

    for (const char* name : {"loop0", "zram0"}) {
        const auto& device = named(*devices, name);
        EXPECT_TRUE(device.isVirtual) << name;
        EXPECT_FALSE(device.hasDevice) << name;
        EXPECT_FALSE(device.statistics) << name; // nothing is read of a virtual disk
    }
}

TEST(LinuxBlockDevices, NoBlockFolderIsNoList) {
    EXPECT_FALSE(readBlockDevices(linuxFixtureRoot("loopback")));
}
