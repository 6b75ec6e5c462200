#include "performance/sampling/linux/LinuxProcessSampling.h"
#include "performance/sampling/PerformanceProcessTargets.h"
#include "platform/linux/LinuxMemoryInfo.h"
#include "platform/linux/LinuxProcesses.h"

#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

constexpr std::int32_t ownIdentifier = 4242;

class ProcessTree : public ::testing::Test {
protected:
    void add(std::int32_t pid, const std::string& name, std::optional<std::string> executable,
             bool readableIO = true) {
        auto folder = root.makeFolder("proc/" + std::to_string(pid));
        std::ofstream(folder + "/stat", std::ios::trunc)
            << pid << " (" << name << ") S 1 1 1 0 -1 0 0 0 0 0 250 0 0 0 20 0 3 0 99 1000 2 0 0\n";
        if (readableIO) {
            std::ofstream(folder + "/io")
                << "rchar: 9\nwchar: 9\nread_bytes: 4096\nwrite_bytes: 512\n";
        }
        std::filesystem::remove(folder + "/exe");
        if (executable) {
            std::filesystem::create_symlink(*executable, folder + "/exe");
        }
    }

    std::vector<PerformanceCounters::Process> sample(const std::vector<std::int32_t>& pids) {
        return sampling.sampleProcesses(platform::Date{}, pids, false, false);
    }

    static const PerformanceCounters::Process*
    find(const std::vector<PerformanceCounters::Process>& processes, std::int32_t pid) {
        for (const auto& process : processes) {
            if (process.processIdentifier == pid) {
                return &process;
            }
        }
        return nullptr;
    }

    tarvello::testing::TestEnvironment env;
    tarvello::testing::TemporaryFolder root;
    LinuxProcessSampling sampling{root.path(), ownIdentifier};
};

TEST_F(ProcessTree, NamesKindsAndCounters) {
    using Kind = PerformanceProcessKind;
    add(1, "systemd", "/sbin/init");
    add(300, "tool", "/usr/local/bin/tool", false);
    add(301, "y", "/Systemx/y");
    add(302, "helper", "/usr/libexec/helper");
    add(303, "tarvello-sample", "/opt/bin/tarvello-sample-helper");
    add(304, "a) (b", std::nullopt);
    add(4711, "", std::nullopt);
    add(ownIdentifier, "tarvello", "/usr/bin/tarvello");

    std::vector<std::int32_t> listed = {0, 1, 300, 300, 301, 302, 303, 304, 4711, ownIdentifier};
    auto counts = sampling.countProcessesAndThreads(listed);
    EXPECT_EQ(counts.processCount, 8); // this program counts, 0 does not
    EXPECT_EQ(counts.threadCount, 24);

    auto processes = sample(listed);
    ASSERT_EQ(processes.size(), 7u); // the duplicate once; neither 0 nor this program
    EXPECT_FALSE(find(processes, ownIdentifier));
    struct Expected {
        std::int32_t pid;
        const char* name;
        Kind kind;
    };
    for (auto [pid, name, kind] : std::initializer_list<Expected>{
             {1, "systemd", Kind::system},
             {300, "tool", Kind::process},
             {301, "y", Kind::process},
             {302, "helper", Kind::system},
             {303, "tarvello-sample-helper", Kind::process},
             {304, "a) (b", Kind::process},
             {4711, "PID 4711", Kind::process},
         }) {
        const auto* process = find(processes, pid);
        ASSERT_TRUE(process) << pid;
        EXPECT_EQ(process->name, name) << pid;
        EXPECT_EQ(process->kind, kind) << pid;
    }
    const auto* tool = find(processes, 300);
    EXPECT_EQ(tool->totalCPUTimeNanos, 250'000'000'000 / platform::processClockTicksPerSecond());
    EXPECT_FALSE(tool->diskReadBytes); // another user's io cannot be read
    EXPECT_FALSE(tool->diskWrittenBytes);
    EXPECT_EQ(tool->executablePath, "/usr/local/bin/tool");
    EXPECT_EQ(find(processes, 1)->diskReadBytes, 4096u);
    EXPECT_EQ(find(processes, 1)->diskWrittenBytes, 512u);
    EXPECT_EQ(find(processes, 1)->memoryFootprintBytes, 2 * platform::memoryPageSize());
}

TEST_F(ProcessTree, ATargetLivesUntilItsIdentifierIsGone) {
    add(500, "first", "/usr/bin/first");
    EXPECT_EQ(sample({500})[0].name, "first");
    add(500, "second", "/usr/bin/second");
    EXPECT_EQ(sample({500})[0].name, "first");
    // A listing without it, then the identifier comes back as another process.
    EXPECT_TRUE(sample({}).empty());
    EXPECT_EQ(sample({500})[0].name, "second");
    // A process that ends between the listing and its reading is left out.
    std::filesystem::remove_all(root / "proc/500");
    EXPECT_TRUE(sample({500}).empty());
}

TEST(LinuxProcessSampling, ThisMachine) {
    tarvello::testing::TestEnvironment env;
    auto own = static_cast<std::int32_t>(::getpid());
    LinuxProcessSampling sampling("/", own);
    auto identifiers = sampling.listProcessIdentifiers();
    auto counts = sampling.countProcessesAndThreads(identifiers);
    ASSERT_TRUE(counts.processCount);
    EXPECT_GE(*counts.processCount, 1);
    EXPECT_TRUE(counts.threadCount);
    auto processes = sampling.sampleProcesses(platform::Date{}, identifiers, false, false);
    EXPECT_FALSE(processes.empty());
    for (const auto& process : processes) {
        EXPECT_NE(process.processIdentifier, own);
        EXPECT_FALSE(process.name.empty());
    }
}

TEST(PerformanceProcessTargets, BundlesAndNames) {
    using PerformanceProcessTargets::enclosingApplicationBundlePath;
    EXPECT_EQ(enclosingApplicationBundlePath("/Applications/Example.app/Contents/MacOS/Example"),
              "/Applications/Example.app");
    EXPECT_EQ(enclosingApplicationBundlePath("/A.app/Contents/Helpers/B.app/Contents/MacOS/B"),
              "/A.app/Contents/Helpers/B.app");
    EXPECT_FALSE(enclosingApplicationBundlePath("/usr/bin/.app"));
    EXPECT_FALSE(enclosingApplicationBundlePath(std::nullopt));

    auto target = PerformanceProcessTargets::makeTarget(
        9, nullptr, "/Applications/Example.app/Contents/MacOS/Example", std::nullopt,
        [](const auto& path) {
            return path ? std::optional<std::string>("co.example") : std::nullopt;
        });
    EXPECT_EQ(target.name, "Example");
    EXPECT_EQ(target.bundlePath, "/Applications/Example.app");
    EXPECT_EQ(target.bundleIdentifier, "co.example");

    PerformanceProcessTargets::ApplicationMetadata metadata;
    metadata.isAgent = true;
    metadata.isBackgroundOnly = true;
    EXPECT_EQ(PerformanceProcessTargets::makeTarget(9, &metadata, std::nullopt, "x", nullptr).kind,
              PerformanceProcessKind::background);
    metadata.isBackgroundOnly = false;
    metadata.activationPolicy = 1;
    EXPECT_EQ(PerformanceProcessTargets::makeTarget(9, &metadata, std::nullopt, "x", nullptr).kind,
              PerformanceProcessKind::agent);
}

} // namespace
