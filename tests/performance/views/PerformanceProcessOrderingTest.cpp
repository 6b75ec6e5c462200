#include "performance/views/PerformanceProcessOrdering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarvello;

namespace {

using Processes = std::vector<PerformanceProcessSnapshot>;

PerformanceProcessSnapshot process(std::string name) {
    PerformanceProcessSnapshot result;
    result.name = std::move(name);
    return result;
}

std::vector<std::string> names(const Processes& processes) {
    std::vector<std::string> result;
    for (const auto& p : processes) {
        result.push_back(p.name);
    }
    return result;
}

std::vector<PerformanceSnapshot> snapshotOf(Processes processes) {
    PerformanceSnapshot snapshot;
    snapshot.processes = std::move(processes);
    return {PerformanceSnapshot{}, snapshot};
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(PerformanceProcessOrdering, NoSnapshotOrNoProcessesGiveEmptyListsAndLimitsCut) {
    for (const auto& snapshots : {std::vector<PerformanceSnapshot>{}, snapshotOf({})}) {
        EXPECT_TRUE(topProcesses(snapshots, 32).empty());
        EXPECT_TRUE(topMemoryProcesses(snapshots, 32).empty());
        EXPECT_TRUE(topGPUProcesses(snapshots, 32).empty());
        EXPECT_TRUE(topNetworkProcesses(snapshots, 32).empty());
    }
    Processes ten;
    for (int i = 0; i < 10; ++i) {
        ten.push_back(process("p" + std::to_string(i)));
        ten.back().gpuUsagePercent = 1;
    }
    auto snapshots = snapshotOf(ten);
    EXPECT_EQ(topProcesses(snapshots, 32).size(), 10u);
    EXPECT_EQ(topGPUProcesses(snapshots, 32).size(), 10u);
    EXPECT_EQ(topProcesses(snapshots, 3), Processes(ten.begin(), ten.begin() + 3));
    for (auto limit : {0, -1}) {
        EXPECT_TRUE(topProcesses(snapshots, limit).empty());
        EXPECT_TRUE(topMemoryProcesses(snapshots, limit).empty());
        EXPECT_TRUE(topGPUProcesses(snapshots, limit).empty());
    }
}

TEST(PerformanceProcessOrdering, GPUListTakesOnlyPositiveFiniteShares) {
    struct Case {
        const char* name;
        std::optional<double> gpu;
        std::uint64_t memory;
    };
    const Case cases[] = {{"zero", 0.0, 0}, {"negative", -2.0, 0}, {"infinite", inf, 0},
                          {"nan", nan, 0},  {"missing", {}, 0},    {"small", 3.0, 10},
                          {"big", 40.0, 1}, {"tie-b", 3.0, 50},    {"Tie-a", 3.0, 50}};
    Processes processes;
    for (const auto& c : cases) {
        processes.push_back(process(c.name));
        processes.back().gpuUsagePercent = c.gpu;
        processes.back().memoryFootprintBytes = c.memory;
    }
    EXPECT_EQ(names(topGPUProcesses(snapshotOf(processes), 32)),
              (std::vector<std::string>{"big", "Tie-a", "tie-b", "small"}));
}

TEST(PerformanceProcessOrdering, MemoryPutsZeroCPUBeforeMissingAtEqualFootprint) {
    auto missing = process("a-missing");
    missing.memoryFootprintBytes = 100;
    auto idle = process("b-idle");
    idle.memoryFootprintBytes = 100;
    idle.cpuUsagePercent = 0;
    auto broken = process("c-nan");
    broken.memoryFootprintBytes = 100;
    broken.cpuUsagePercent = nan;
    auto large = process("z-large");
    large.memoryFootprintBytes = 1ULL << 40;
    EXPECT_EQ(names(topMemoryProcesses(snapshotOf({missing, broken, idle, large}), 32)),
              (std::vector<std::string>{"z-large", "b-idle", "a-missing", "c-nan"}));
}

TEST(PerformanceProcessOrdering, NetworkByTotalsUntilSomeProcessHasARate) {
    auto quiet = process("quiet");
    auto downloader = process("downloader");
    downloader.receivedBytes = 900;
    auto uploader = process("uploader");
    uploader.sentBytes = 900;
    auto both = process("both");
    both.receivedBytes = 100;
    both.sentBytes = 2000;
    Processes processes{quiet, uploader, downloader, both};
    EXPECT_FALSE(hasProcessNetworkRates(processes));
    // Equal sums: received decides, then sent.
    EXPECT_EQ(names(topNetworkProcesses(snapshotOf(processes), 32)),
              (std::vector<std::string>{"both", "downloader", "uploader"}));

    processes[0].receivedBytesPerSecond = nan;
    processes[1].sentBytesPerSecond = -5;
    EXPECT_FALSE(hasProcessNetworkRates(processes));
    processes[2].receivedBytesPerSecond = 10;
    processes[2].sentBytesPerSecond = 5;
    processes[3].receivedBytesPerSecond = 5;
    processes[3].sentBytesPerSecond = 10;
    processes[0].sentBytesPerSecond = 15;
    EXPECT_TRUE(hasProcessNetworkRates(processes));
    EXPECT_EQ(names(topNetworkProcesses(snapshotOf(processes), 32)),
              (std::vector<std::string>{"downloader", "both", "quiet"}));
}

TEST(PerformanceProcessOrdering, CaseOnlyTiesKeepSnapshotOrder) {
    Processes processes{process("Finder"), process("finder"), process("FINDER")};
    for (auto& p : processes) {
        p.memoryFootprintBytes = 7;
        p.gpuUsagePercent = 2;
        p.receivedBytes = 3;
    }
    Processes memory = processes;
    sortPerformanceProcessesByMemory(memory);
    EXPECT_EQ(memory, processes);
    EXPECT_EQ(topGPUProcesses(snapshotOf(processes), 32), processes);
    EXPECT_EQ(topNetworkProcesses(snapshotOf(processes), 32), processes);
    EXPECT_TRUE(comparePerformanceProcessesByMemory(process("alpha"), process("Beta")));
    EXPECT_FALSE(comparePerformanceProcessesByMemory(process("Beta"), process("alpha")));
}

} // namespace
