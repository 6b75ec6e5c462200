#include "performance/sampling/linux/LinuxProcessSampling.h"
#include "performance/sampling/PerformanceProcessTargets.h"
#include "performance/sampling/linux/RunningApplicationMetadata.h"
#include "platform/core/DispatchQueue.h"
#include "platform/linux/LinuxMemoryInfo.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/sim/SimulatedDesktop.h"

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
             bool readableIO = true, int startTime = 99) {
        auto folder = root.makeFolder("proc/" + std::to_string(pid));
        std::ofstream(folder + "/stat", std::ios::trunc)
            << pid << " (" << name << ") S 1 1 1 0 -1 0 0 0 0 0 250 0 0 0 20 0 3 0 " << startTime
            << " 1000 2 0 0\n";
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

    // A graphics client open in a process: descriptors that lead to /dev/dri/ are read.
    void addGraphicsClient(std::int32_t pid, int descriptor, std::uint64_t client,
                           std::uint64_t renderNanoseconds, const char* device = "/dev/dri/card0") {
        auto folder = root.makeFolder("proc/" + std::to_string(pid) + "/fd");
        root.makeFolder("proc/" + std::to_string(pid) + "/fdinfo");
        std::filesystem::create_symlink(device, folder + "/" + std::to_string(descriptor));
        std::ofstream(root.path() + "/proc/" + std::to_string(pid) + "/fdinfo/" +
                      std::to_string(descriptor))
            << "pos:\t0\nflags:\t02100002\ndrm-driver:\ti915\ndrm-pdev:\t0000:00:02.0\n"
            << "drm-client-id:\t" << client << "\ndrm-engine-render:\t" << renderNanoseconds
            << " ns\ndrm-engine-video:\t5 ns\ndrm-engine-capacity-video:\t2\n";
    }

    tarvello::testing::TestEnvironment env;
    tarvello::testing::TemporaryFolder root;
    LinuxProcessSampling sampling{root.path(), ownIdentifier};
};

TEST_F(ProcessTree, GraphicsTimeOncePerClient) {
    add(600, "game", "/usr/bin/game");
    add(601, "editor", "/usr/bin/editor");
    add(602, "idle", "/usr/bin/idle");
    addGraphicsClient(600, 3, 7, 1000);
    addGraphicsClient(600, 4, 7, 1000); // the same client on a second descriptor
    addGraphicsClient(600, 5, 8, 95);
    addGraphicsClient(601, 9, 7, 1000);              // handed over: counted with 600 already
    addGraphicsClient(601, 10, 12, 0);               // no usage yet
    addGraphicsClient(602, 3, 20, 500, "/dev/null"); // not a graphics device
    auto processes = sampling.sampleProcesses(platform::Date{}, {600, 601, 602}, false, true);
    EXPECT_EQ(find(processes, 600)->totalGPUTimeNanos, 1005u + 100u);
    EXPECT_EQ(find(processes, 601)->totalGPUTimeNanos, 5u) << "client 12's video engine";
    EXPECT_EQ(find(processes, 602)->totalGPUTimeNanos, std::nullopt);
    auto without = sampling.sampleProcesses(platform::Date{}, {600, 601, 602}, false, false);
    EXPECT_EQ(find(without, 600)->totalGPUTimeNanos, std::nullopt) << "only with the GPU option";
}

TEST_F(ProcessTree, OnlyGraphicsHoldersAreReadBetweenWalks) {
    add(600, "game", "/usr/bin/game");
    add(601, "late", "/usr/bin/late");
    addGraphicsClient(600, 3, 7, 1000);
    auto gpuAt = [&](double seconds, std::int32_t pid) {
        auto processes = sampling.sampleProcesses(platform::Date{seconds}, {600, 601}, false, true);
        return find(processes, pid)->totalGPUTimeNanos;
    };
    EXPECT_EQ(gpuAt(0, 600), 1005u);

    // Between walks a sample costs the holder's one descriptor beyond the plain process pass.
    auto opens = sampling.fileOpenCount();
    sampling.sampleProcesses(platform::Date{3}, {600, 601}, false, false);
    auto plain = sampling.fileOpenCount() - opens;
    opens = sampling.fileOpenCount();
    gpuAt(3, 600);
    EXPECT_EQ(sampling.fileOpenCount() - opens, plain + 1);

    addGraphicsClient(601, 4, 9, 50); // starts drawing after its walk
    EXPECT_EQ(gpuAt(6, 601), std::nullopt);
    EXPECT_EQ(gpuAt(6 + LinuxProcessSampling::graphicsDescriptorRelistInterval, 601), 55u);

    // A descriptor closed and its client reopened on another: walked again at once.
    std::filesystem::remove(root / "proc/600/fd/3");
    std::filesystem::remove(root / "proc/600/fdinfo/3");
    addGraphicsClient(600, 5, 11, 2000);
    EXPECT_EQ(gpuAt(40, 600), 2005u);

    // The number comes back as another process: its files are walked, not the old ones trusted.
    std::filesystem::remove_all(root / "proc/601");
    add(601, "other", "/usr/bin/other", true, 500);
    addGraphicsClient(601, 4, 21, 100);
    addGraphicsClient(601, 6, 22, 200);
    EXPECT_EQ(gpuAt(41, 601), 310u);
}

TEST_F(ProcessTree, FoldersOfEndedProcessesAreClosed) {
    add(600, "a", "/usr/bin/a");
    add(601, "b", "/usr/bin/b");
    sample({600, 601});
    EXPECT_EQ(sampling.keptFolderCount(), 2u);
    sample({601});
    EXPECT_EQ(sampling.keptFolderCount(), 1u);
    sampling.clearCaches();
    EXPECT_EQ(sampling.keptFolderCount(), 0u);
}

class ProcessTreeWithWorkspace : public ProcessTree {
protected:
    void SetUp() override {
        bundles.makeFolder("Example.app/Contents");
        add(700, "Example", bundles.path() + "/Example.app/Contents/MacOS/Example");
        add(701, "menubar", "/usr/bin/menubar");
        add(702, "daemon", "/usr/sbin/daemon");
        add(703, "late", "/usr/sbin/late");
    }

    void launch(int pid, const char* name, const char* identifier,
                platform::ActivationPolicy policy,
                std::optional<std::string> bundle = std::nullopt) {
        sim->launchApplication(platform::ApplicationSetup{.processIdentifier = pid,
                                                          .bundleIdentifier = identifier,
                                                          .localizedName = name,
                                                          .bundlePath = bundle,
                                                          .activationPolicy = policy});
    }

    LinuxProcessSampling withWorkspace() {
        LinuxProcessSamplingServices services;
        services.readRunningApplicationMetadata = [this] {
            ++metadataReads;
            EXPECT_TRUE(platform::MainQueue::isMainThread());
            return RunningApplicationMetadata::read(
                platform::Desktop::current().workspace(),
                [this](const std::string& path) -> std::optional<platform::PropertyDictionary> {
                    auto found = bundleInformation.find(path);
                    if (found == bundleInformation.end()) {
                        return std::nullopt;
                    }
                    return found->second;
                });
        };
        services.bundleIdentifierAtPath = [](const std::optional<std::string>& path) {
            return path ? std::optional<std::string>("id:" + *path) : std::nullopt;
        };
        return LinuxProcessSampling(root.path(), ownIdentifier, services);
    }

    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    tarvello::testing::TemporaryFolder bundles;
    std::map<std::string, platform::PropertyDictionary> bundleInformation;
    int metadataReads = 0;
};

TEST_F(ProcessTreeWithWorkspace, KindsAndNamesFromTheRunningApplications) {
    using Kind = PerformanceProcessKind;
    using Policy = platform::ActivationPolicy;
    bundleInformation["/Applications/Both.app"] = {{"LSBackgroundOnly", true},
                                                   {"LSUIElement", true}};
    bundleInformation["/Applications/Menu.app"] = {{"LSUIElement", true}};
    launch(701, " Menu Extra\n", "co.example.menu", Policy::regular, "/Applications/Menu.app");
    launch(702, "Sync", "co.example.sync", Policy::regular, "/Applications/Both.app");
    auto sampler = withWorkspace();
    auto processes = sampler.sampleProcesses(platform::Date{0}, {700, 701, 702}, false, false);

    // Without metadata the enclosing bundle and its identifier, named by the kernel.
    const auto* example = find(processes, 700);
    EXPECT_EQ(example->bundlePath, bundles.path() + "/Example.app");
    EXPECT_EQ(example->bundleIdentifier, "id:" + bundles.path() + "/Example.app");
    EXPECT_EQ(example->name, "Example");
    EXPECT_EQ(example->kind, Kind::process);
    EXPECT_EQ(find(processes, 701)->name, "Menu Extra");
    EXPECT_EQ(find(processes, 701)->kind, Kind::agent);
    EXPECT_EQ(find(processes, 701)->bundleIdentifier, "co.example.menu");
    EXPECT_EQ(find(processes, 702)->kind, Kind::background) << "background-only over agent";

    // Launched 5 s later, 703 is first seen before the next reading of the workspace: its target
    // keeps the path rule and the kernel's name until the caches go.
    launch(703, "Late", "co.example.late", Policy::accessory);
    processes = sampler.sampleProcesses(platform::Date{5}, {700, 701, 702, 703}, false, false);
    EXPECT_EQ(find(processes, 703)->kind, Kind::system);
    processes = sampler.sampleProcesses(platform::Date{10}, {700, 701, 702, 703}, false, false);
    EXPECT_EQ(find(processes, 703)->kind, Kind::system);
    EXPECT_EQ(find(processes, 703)->name, "late");
    sampler.clearCaches();
    processes = sampler.sampleProcesses(platform::Date{11}, {703}, false, false);
    EXPECT_EQ(find(processes, 703)->kind, Kind::agent);
    EXPECT_EQ(find(processes, 703)->name, "Late");
}

TEST_F(ProcessTreeWithWorkspace, TheWorkspaceIsReadOnTheMainThreadAtMostEveryTenSeconds) {
    auto sampler = withWorkspace();
    platform::DispatchQueue monitor("co.morvane.Tarvello.performance-monitor");
    auto sampleAt = [&](double seconds) {
        monitor.async([&, seconds] {
            sampler.sampleProcesses(platform::Date{seconds}, {700}, false, false);
        });
        env.scheduler().runUntilIdle();
    };
    sampleAt(0);
    EXPECT_EQ(metadataReads, 1);
    sampleAt(5);
    EXPECT_EQ(metadataReads, 1);
    sampleAt(10);
    EXPECT_EQ(metadataReads, 2);
    sampleAt(4); // a clock set back waits for its ten seconds again
    EXPECT_EQ(metadataReads, 2);
    sampler.sampleProcesses(platform::Date{20}, {}, false, false);
    EXPECT_EQ(metadataReads, 3) << "read whenever processes are sampled";
}

TEST_F(ProcessTree, NetworkReaderStartsOnlyForProcessesAndCountersStayAbsentWithoutIt) {
    add(800, "curl", "/usr/bin/curl");
    auto reader = std::make_shared<PersistentNettopReader>(
        PersistentNettopReader::Command{"/nonexistent/nettop", {"nettop"}});
    LinuxProcessSamplingServices services;
    services.networkReader = reader;
    LinuxProcessSampling withReader(root.path(), ownIdentifier, services);
    EXPECT_TRUE(withReader.sampleProcesses(platform::Date{}, {}, true, false).empty());
    EXPECT_EQ(reader->childProcessIdentifier(), std::nullopt) << "no process, no reader";

    auto processes = sampling.sampleProcesses(platform::Date{}, {800}, true, false);
    EXPECT_EQ(find(processes, 800)->receivedBytes, std::nullopt);
    EXPECT_EQ(find(processes, 800)->sentBytes, std::nullopt);
}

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
