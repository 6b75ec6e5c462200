#include "platform/linux/LinuxSystemFileReader.h"

#include "support/TemporaryFolder.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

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

TEST(LinuxSystemFileReader, UnchangingReadingsOfVanishedDevicesAreDropped) {
    tarvello::testing::TemporaryFolder folder;
    auto parent = folder.makeFolder("sys/class/net");
    LinuxSystemFileReader files(folder.path());
    for (auto name : {"veth1", "veth2", "eth0"}) {
        auto device = folder.makeFolder(std::string("sys/class/net/") + name);
        put(device + "/ifindex", "3\n");
        files.readUnchanging(device, device + "/ifindex");
    }
    EXPECT_EQ(files.unchangingCount(), 3u);
    std::filesystem::remove_all(parent + "/veth1");
    std::filesystem::remove_all(parent + "/veth2");
    files.forgetAbsentFrom(parent, *files.list(parent));
    EXPECT_EQ(files.unchangingCount(), 1u);
    EXPECT_EQ(files.readUnchanging(parent + "/eth0", parent + "/eth0/ifindex"), "3");
}

TEST(LinuxSystemFileReader, KeptFoldersAreOpenedOnceAndAnewWhenReplaced) {
    tarvello::testing::TemporaryFolder folder;
    auto process = folder.makeFolder("proc/42");
    put(process + "/stat", "first\n");
    put(process + "/io", "io\n");
    LinuxSystemFileReader files(folder.path());
    files.keepFolders();

    EXPECT_EQ(files.readInFolder(process, "stat"), "first\n");
    EXPECT_EQ(files.readInFolder(process, "io"), "io\n");
    EXPECT_EQ(files.openCount(), 3u); // the folder once, then each file
    EXPECT_FALSE(files.readInFolder(process, "missing"));
    EXPECT_EQ(files.keptFolderCount(), 1u) << "the folder is still there";
    // A regular file replaced under its name would read its old text through a kept descriptor.
    EXPECT_EQ(files.readKeptInFolder(process, "stat"), "first\n");
    EXPECT_EQ(files.keptDescriptorCount(), 1u);

    // The process ends and its number comes back as another one.
    std::filesystem::remove_all(process);
    folder.makeFolder("proc/42");
    put(process + "/stat", "second\n");
    EXPECT_EQ(files.readInFolder(process, "stat"), "second\n");
    std::filesystem::remove_all(process);
    EXPECT_FALSE(files.readInFolder(process, "stat"));
    EXPECT_EQ(files.keptFolderCount(), 0u);

    folder.makeFolder("proc/42");
    put(process + "/stat", "third\n");
    files.readInFolder(process, "stat");
    files.forgetKeptFolders([](const std::string&) { return true; });
    EXPECT_EQ(files.keptFolderCount(), 0u);
    EXPECT_GE(LinuxSystemFileReader::totalOpenCount(), files.openCount());
}

// A child that waits to be killed, stopped by its process id whatever the test's outcome.
class WaitingChild {
public:
    WaitingChild() : pid_(::fork()) {
        if (pid_ == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~WaitingChild() { stop(); }
    pid_t pid() const { return pid_; }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_;
};

// What is worked out of a device's folder stands without the folder being looked at while an
// attribute of the device, kept open, still reads; once it does not, the folder is looked at.
TEST(LinuxSystemFileReader, UnchangingReadingsStandWhileTheirWitnessStillReads) {
    WaitingChild child;
    ASSERT_GT(child.pid(), 0);
    tarvello::testing::TemporaryFolder folder;
    auto device = folder.makeFolder("sys/class/net/eth0");
    LinuxSystemFileReader files;
    auto witness = "/proc/" + std::to_string(child.pid()) + "/stat";
    int worked = 0;
    auto kind = [&] {
        return files.readUnchanging(
            device, device + "/kind",
            [&] { return std::optional<std::string>(std::to_string(++worked)); }, witness);
    };

    ASSERT_TRUE(files.readKeptAttribute(witness));
    EXPECT_EQ(kind(), "1");
    std::filesystem::remove_all(device);
    folder.makeFolder("sys/class/net/eth0");
    ASSERT_TRUE(files.readKeptAttribute(witness));
    EXPECT_EQ(kind(), "1") << "the folder is not looked at while the witness reads";

    child.stop();
    EXPECT_FALSE(files.readKeptAttribute(witness));
    EXPECT_EQ(kind(), "2");
    std::filesystem::remove_all(device);
    EXPECT_FALSE(kind());
}

TEST(LinuxSystemFileReader, AListingServesAgainWhileTheNamesStayTheSame) {
    tarvello::testing::TemporaryFolder folder;
    auto parent = folder.makeFolder("sys/class/net");
    folder.makeFolder("sys/class/net/eth0");
    folder.makeFolder("sys/class/net/lo");
    LinuxSystemFileReader files(folder.path());
    auto names = [](const std::optional<std::vector<FolderEntry>>& entries) {
        std::vector<std::string> listed;
        for (const auto& entry : entries.value_or(std::vector<FolderEntry>{})) {
            listed.push_back(entry.name);
        }
        std::sort(listed.begin(), listed.end());
        return listed;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(files.listUnlessRenamed(parent, {"lo", "eth0"})), (Names{"eth0", "lo"}));
    EXPECT_EQ(files.openCount(), 1u);
    EXPECT_EQ(names(files.listUnlessRenamed(parent, {"eth0", "lo"})), (Names{"eth0", "lo"}));
    EXPECT_EQ(files.openCount(), 1u) << "the same names in another order";

    folder.makeFolder("sys/class/net/veth0");
    EXPECT_EQ(names(files.listUnlessRenamed(parent, {"eth0", "lo", "veth0"})),
              (Names{"eth0", "lo", "veth0"}));
    std::filesystem::remove_all(parent);
    EXPECT_FALSE(files.listUnlessRenamed(parent, {"eth0"}));
    EXPECT_EQ(files.openCount(), 3u);
}

// An interface's flags are read every sample: on sysfs through a kept descriptor, closed once the
// interface is gone; a regular file (a fixture) replaced under its name is read anew.
TEST(LinuxSystemFileReader, KernelAttributesKeepTheirDescriptorsUntilTheirDeviceGoes) {
    tarvello::testing::TemporaryFolder folder;
    auto device = folder.makeFolder("sys/class/net/eth0");
    put(device + "/flags", "0x1003\n");
    LinuxSystemFileReader fixture(folder.path());
    EXPECT_EQ(fixture.readKeptAttribute(device + "/flags"), "0x1003");
    auto replacement = folder.makeFolder("sys/class/net/next");
    put(replacement + "/flags", "0x1002\n");
    std::filesystem::remove_all(device);
    std::filesystem::rename(replacement, device);
    EXPECT_EQ(fixture.readKeptAttribute(device + "/flags"), "0x1002");
    EXPECT_EQ(fixture.keptFileCount(), 0u);

    LinuxSystemFileReader files;
    const std::string net = "/sys/class/net";
    if (!files.readKeptAttribute(net + "/lo/flags")) {
        GTEST_SKIP() << "no sysfs loopback interface here";
    }
    auto opens = files.openCount();
    auto flags = files.readKeptAttribute(net + "/lo/flags");
    ASSERT_TRUE(flags);
    EXPECT_TRUE(flags->starts_with("0x"));
    EXPECT_EQ(files.openCount(), opens) << "read again through the kept descriptor";
    EXPECT_EQ(files.keptFileCount(), 1u);
    files.forgetAbsentFrom(net, *files.list(net));
    EXPECT_EQ(files.keptFileCount(), 1u) << "lo is still there";
    files.forgetAbsentFrom(net, {});
    EXPECT_EQ(files.keptFileCount(), 0u);
}

TEST(LinuxSystemFileReader, ProcFilesKeepTheirDescriptorsUntilTheProcessEnds) {
    WaitingChild child;
    ASSERT_GT(child.pid(), 0);
    LinuxSystemFileReader files;
    files.keepFolders();
    auto folder = "/proc/" + std::to_string(child.pid());
    auto first = files.readKeptInFolder(folder, "stat");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->starts_with(std::to_string(child.pid()) + " ("));
    auto opens = files.openCount();
    EXPECT_EQ(opens, 2u) << "the folder and the file";
    EXPECT_TRUE(files.readKeptInFolder(folder, "stat"));
    EXPECT_EQ(files.openCount(), opens) << "read again through the kept descriptor";
    EXPECT_EQ(files.keptDescriptorCount(), 2u);

    child.stop();
    EXPECT_FALSE(files.readKeptInFolder(folder, "stat"));
    EXPECT_EQ(files.keptFolderCount(), 0u);
    EXPECT_EQ(files.keptDescriptorCount(), 0u);
}

} // namespace
