#include "platform/linux/LinuxMountTable.h"
#include "LinuxFixture.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::linuxFixtureRoot;

TEST(LinuxMountTable, ParsesOptionalFieldsAndEscapes) {
    auto mounts = parseMountTable(
        "41 28 8:2 / /media/user/my\\040photos rw,nosuid shared:21 master:3 - exfat /dev/sda2 rw\n"
        "36 35 98:0 /mnt1 /mnt2 rw,noatime - ext3 /dev/root rw,errors=continue\n"
        "damaged line\n"
        "1 2 3:4 / /x rw - \n");

    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0], (LinuxMount{"8:2", "/", "/media/user/my photos", "exfat", "/dev/sda2"}));
    EXPECT_EQ(mounts[1], (LinuxMount{"98:0", "/mnt1", "/mnt2", "ext3", "/dev/root"}));
}

TEST(LinuxMountTable, ReadsTheFixtureTableAndLabels) {
    auto mounts = readMountTable(linuxFixtureRoot("machine"));
    ASSERT_TRUE(mounts);
    EXPECT_EQ(mounts->size(), 11u);
    EXPECT_FALSE(readMountTable(linuxFixtureRoot("loopback")));

    auto labels = readVolumeLabels(linuxFixtureRoot("machine"));
    EXPECT_EQ(labels, (std::map<std::string, std::string>{{"nvme0n1p1", "EFI System"},
                                                          {"sda1", "Backup"}}));
    EXPECT_TRUE(readVolumeLabels(linuxFixtureRoot("loopback")).empty());
}

TEST(LinuxMountTable, CapacityOfARealFolder) {
    auto capacity = readFileSystemCapacity(tarvello::testing::sourceDirectory());
    ASSERT_TRUE(capacity);
    EXPECT_GT(capacity->totalBytes, 0u);
    EXPECT_LE(capacity->availableBytes, capacity->totalBytes);
    EXPECT_FALSE(readFileSystemCapacity("/does/not/exist"));
}
