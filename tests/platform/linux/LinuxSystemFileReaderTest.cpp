#include "platform/linux/LinuxSystemFileReader.h"

#include "support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
}

TEST(LinuxSystemFileReader, KeptFilesAreReadAgainFromTheStartWithoutReopening) {
    tarvello::testing::TemporaryFolder folder;
    folder.makeFolder("proc");
    put(folder / "proc/stat", "cpu 1 2 3 4\n");
    LinuxSystemFileReader files(folder.path());

    EXPECT_EQ(files.readKept(files.path("/proc/stat")), "cpu 1 2 3 4\n");
    put(folder / "proc/stat", "cpu 5 6\n");
    EXPECT_EQ(files.readKept(files.path("/proc/stat")), "cpu 5 6\n");
    EXPECT_EQ(files.openCount(), 1u);

    EXPECT_FALSE(files.readKept(files.path("/proc/missing")));
    EXPECT_FALSE(files.readKept(files.path("/proc/missing")));
    EXPECT_EQ(files.openCount(), 3u); // a file that cannot be opened is tried again

    // Larger than one read.
    std::string large(40000, 'x');
    put(folder / "proc/large", large);
    EXPECT_EQ(files.read(files.path("/proc/large")), large);
}

TEST(LinuxSystemFileReader, UnchangingAttributesAreReadOncePerFolder) {
    tarvello::testing::TemporaryFolder folder;
    auto device = folder.makeFolder("sys/block/sda");
    put(device + "/dev", "8:0\n");
    LinuxSystemFileReader files(folder.path());

    EXPECT_EQ(files.readUnchanging(device, device + "/dev"), "8:0");
    put(device + "/dev", "8:16\n");
    EXPECT_EQ(files.readUnchanging(device, device + "/dev"), "8:0");
    EXPECT_EQ(files.openCount(), 1u);

    // Another disk under the same name (made before the old one goes: another inode).
    auto next = folder.makeFolder("sys/block/next");
    put(next + "/dev", "8:32\n");
    std::filesystem::remove_all(device);
    std::filesystem::rename(next, device);
    EXPECT_EQ(files.readUnchanging(device, device + "/dev"), "8:32");

    std::filesystem::remove_all(device);
    EXPECT_FALSE(files.readUnchanging(device, device + "/dev"));
}

} // namespace
