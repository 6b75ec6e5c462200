#include "performance/sampling/SystemPerformanceSampler.h"
#include "performance/sampling/configuration/PerformanceBarConfiguration.h"
#include "performance/sampling/linux/LinuxPerformanceSources.h"
#include "performance/sampling/linux/LinuxProcessSampling.h"
#include "platform/core/Clock.h"
#include "platform/linux/LinuxSystemFileReader.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
namespace bench = tarvello::bench;

using namespace std::chrono_literals;

using tarvello::LinuxPerformanceSources;
using tarvello::PerformanceSamplingOptions;
using tarvello::SystemPerformanceSampler;

// One sample of this machine with the given options; the CPU time is that of the sampling
// thread. Also reports the files (and folders) opened per sample after the first, by every file
// reader of the sample (the sources', the process pass's, the sensors' and the rest).
void sampleWith(benchmark::State& state, PerformanceSamplingOptions options) {
    auto sources = std::make_shared<LinuxPerformanceSources>();
    SystemPerformanceSampler sampler(sources);
    if (!sampler.sample(tarvello::platform::Clock::current().now(), options)) {
        state.SkipWithError("this machine gave no sample");
        return;
    }
    auto opensBefore = tarvello::platform::LinuxSystemFileReader::totalOpenCount();
    for (auto _ : state) {
        auto counters = sampler.sample(tarvello::platform::Clock::current().now(), options);
        if (!counters) {
            state.SkipWithError("this machine gave no sample");
            break;
        }
        benchmark::DoNotOptimize(counters);
    }
    state.counters["opens_per_sample"] = benchmark::Counter(
        static_cast<double>(tarvello::platform::LinuxSystemFileReader::totalOpenCount() -
                            opensBefore) /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)));
}

// What the bar asks for with its default metrics.
void BM_DefaultBarSample(benchmark::State& state) {
    sampleWith(state, tarvello::PerformanceBarConfiguration::makeDefault().samplingOptions());
}
BENCHMARK(BM_DefaultBarSample)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
const bench::Goal defaultGoal{"BM_DefaultBarSample", bench::cpuTimeUnder(400us)};

// Every option set, as the detail view's busiest page asks.
void BM_FullSample(benchmark::State& state) {
    sampleWith(state, PerformanceSamplingOptions(0x7fff));
}
BENCHMARK(BM_FullSample)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly();
// The full sample's budget without processes plus the process pass's.
const bench::Goal fullWithProcessesGoal{"BM_FullSample", bench::cpuTimeUnder(11200us)};

// Every option but the process counts and lists, which BM_ProcessPass measures on their own.
void BM_FullSampleWithoutProcesses(benchmark::State& state) {
    sampleWith(state, PerformanceSamplingOptions(0x7fff) - PerformanceSamplingOptions(0x20e));
}
BENCHMARK(BM_FullSampleWithoutProcesses)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
const bench::Goal fullGoal{"BM_FullSampleWithoutProcesses", bench::cpuTimeUnder(1200us)};
const bench::Goal fullOpensGoal{"BM_FullSampleWithoutProcesses",
                                bench::counterAtMost("opens_per_sample", 25)};

// One process pass of this machine (list, count, sample), as the process page asks every 3 s.
void BM_ProcessPass(benchmark::State& state) {
    tarvello::LinuxProcessSampling sampling("/", static_cast<std::int32_t>(::getpid()));
    auto now = tarvello::platform::Clock::current().now();
    sampling.sampleProcesses(now, sampling.listProcessIdentifiers(), false, false);
    std::size_t listed = 0;
    for (auto _ : state) {
        auto identifiers = sampling.listProcessIdentifiers();
        auto counts = sampling.countProcessesAndThreads(identifiers);
        auto processes = sampling.sampleProcesses(now, identifiers, false, false);
        listed = processes.size();
        benchmark::DoNotOptimize(counts);
    }
    state.counters["processes"] = static_cast<double>(listed);
}
BENCHMARK(BM_ProcessPass)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly();
const bench::Goal processPassGoal{"BM_ProcessPass", bench::cpuTimeUnder(10ms)};

// The same pass over a written /proc of 500 processes, caches warm.
void BM_ProcessPassFixture500(benchmark::State& state) {
    auto root = std::filesystem::temp_directory_path() /
                ("tarvello-bench-proc-" + std::to_string(::getpid()));
    std::vector<std::int32_t> written;
    for (std::int32_t pid = 100; pid < 600; ++pid) {
        auto folder = root / "proc" / std::to_string(pid);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "stat") << pid << " (worker-" << pid
                                       << ") S 1 1 1 0 -1 0 0 0 0 0 250 40 0 0 20 0 4 0 99 1000 "
                                          "900 0 0\n";
        std::ofstream(folder / "io") << "read_bytes: 4096\nwrite_bytes: 512\n";
        std::error_code ignored;
        std::filesystem::create_symlink("/usr/bin/worker", folder / "exe", ignored);
    }
    {
        tarvello::LinuxProcessSampling sampling(root.string(), 1);
        auto now = tarvello::platform::Clock::current().now();
        sampling.sampleProcesses(now, sampling.listProcessIdentifiers(), false, false);
        for (auto _ : state) {
            auto identifiers = sampling.listProcessIdentifiers();
            auto counts = sampling.countProcessesAndThreads(identifiers);
            auto processes = sampling.sampleProcesses(now, identifiers, false, false);
            benchmark::DoNotOptimize(counts);
            benchmark::DoNotOptimize(processes);
        }
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ProcessPassFixture500)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
const bench::Goal fixtureGoal{"BM_ProcessPassFixture500", bench::cpuTimeUnder(10ms)};
// top and ps are what the sampler is measured beside: they have no goal of their own.

// The CPU time (user and system) that one run of a tool costs, from its own resource usage;
// reported as the iteration time so the figures read alike.
std::optional<double> toolProcessCPUSeconds(std::vector<std::string> arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void runTool(benchmark::State& state, const std::vector<std::string>& arguments) {
    for (auto _ : state) {
        auto seconds = toolProcessCPUSeconds(arguments);
        if (!seconds) {
            state.SkipWithError("the tool is not available");
            break;
        }
        state.SetIterationTime(*seconds);
    }
}

void BM_TopBatchOnce(benchmark::State& state) {
    runTool(state, {"top", "-b", "-n", "1"});
}
BENCHMARK(BM_TopBatchOnce)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

void BM_PsProcessList(benchmark::State& state) {
    runTool(state, {"ps", "-e", "-o", "pid,pcpu,rss"});
}
BENCHMARK(BM_PsProcessList)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

} // namespace

BENCHMARK_MAIN();
