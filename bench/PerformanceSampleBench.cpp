#include "performance/sampling/SystemPerformanceSampler.h"
#include "performance/sampling/configuration/PerformanceBarConfiguration.h"
#include "performance/sampling/linux/LinuxPerformanceSources.h"
#include "platform/core/Clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using tarvello::LinuxPerformanceSources;
using tarvello::PerformanceSamplingOptions;
using tarvello::SystemPerformanceSampler;

// One sample of this machine with the given options; the CPU time is that of the sampling
// thread. Also reports the files (and folders) opened per sample after the first, as counted by
// the sources' own file layer.
void sampleWith(benchmark::State& state, PerformanceSamplingOptions options) {
    auto sources = std::make_shared<LinuxPerformanceSources>();
    SystemPerformanceSampler sampler(sources);
    if (!sampler.sample(tarvello::platform::Clock::current().now(), options)) {
        state.SkipWithError("this machine gave no sample");
        return;
    }
    auto opensBefore = sources->fileOpenCount();
    for (auto _ : state) {
        auto counters = sampler.sample(tarvello::platform::Clock::current().now(), options);
        if (!counters) {
            state.SkipWithError("this machine gave no sample");
            break;
        }
        benchmark::DoNotOptimize(counters);
    }
    state.counters["opens_per_sample"] = benchmark::Counter(
        static_cast<double>(sources->fileOpenCount() - opensBefore) /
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

// Every option set, as the detail view's busiest page asks.
void BM_FullSample(benchmark::State& state) {
    sampleWith(state, PerformanceSamplingOptions(0x7fff));
}
BENCHMARK(BM_FullSample)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly();

// The CPU time (user and system) that one run of `top -b -n 1` costs, from its own resource
// usage; reported as the iteration time so both figures read alike.
std::optional<double> topProcessCPUSeconds() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = "top";
    char batch[] = "-b";
    char count[] = "-n";
    char one[] = "1";
    char* arguments[] = {program, batch, count, one, nullptr};
    pid_t child = 0;
    int spawned = posix_spawnp(&child, program, &actions, nullptr, arguments, environ);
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

void BM_TopBatchOnce(benchmark::State& state) {
    for (auto _ : state) {
        auto seconds = topProcessCPUSeconds();
        if (!seconds) {
            state.SkipWithError("top is not available");
            break;
        }
        state.SetIterationTime(*seconds);
    }
}
BENCHMARK(BM_TopBatchOnce)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

} // namespace

BENCHMARK_MAIN();
