#include "performance/sampling/PerformanceSnapshotDerivation.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

namespace {
namespace bench = tarvello::bench;

using namespace std::chrono_literals;

using tarvello::PerformanceCounters;

// A busy machine: 500 processes, 16 cores, 6 disks and 40 sensors, three seconds apart.
PerformanceCounters reading(double seconds, std::uint64_t tick) {
    PerformanceCounters counters;
    counters.timestamp = tarvello::platform::Date{seconds};
    counters.cpu = {400 * tick, 200 * tick, 3000 * tick, 10 * tick};
    counters.cpuCores.assign(16, PerformanceCounters::CPU{25 * tick, 12 * tick, 190 * tick, 0});
    counters.cpuCoreKinds.assign(16, tarvello::PerformanceCPUCoreKind::performance);
    counters.network = {1'000'000 * tick, 200'000 * tick, 900 * tick, 300 * tick};
    for (std::uint64_t disk = 0; disk < 6; ++disk) {
        PerformanceCounters::DiskDevice device;
        device.registryEntryID = 1000 + disk;
        device.displayName = "Disk " + std::to_string(disk);
        device.bsdName = "disk" + std::to_string(disk * 3);
        device.readBytes = 4096 * tick * (disk + 1);
        device.writtenBytes = 2048 * tick * (disk + 1);
        counters.diskDevices.push_back(device);
    }
    counters.diskSamplingState = tarvello::PerformanceDiskSamplingState::available;
    for (int sensor = 0; sensor < 40; ++sensor) {
        counters.temperatureSensors.push_back({"sensor." + std::to_string(sensor),
                                               "Sensor " + std::to_string(sensor),
                                               sensor % 3 == 0 ? "CPU" : "GPU", 40.0 + sensor % 7});
    }
    for (std::int32_t pid = 1; pid <= 500; ++pid) {
        PerformanceCounters::Process process;
        process.processIdentifier = pid;
        process.name = "process-" + std::to_string(pid % 97);
        process.totalCPUTimeNanos = static_cast<std::uint64_t>(pid % 13) * 10'000'000 * tick;
        process.totalGPUTimeNanos = static_cast<std::uint64_t>(pid % 5) * 1'000'000 * tick;
        process.memoryFootprintBytes = static_cast<std::uint64_t>(pid % 31) * 1'048'576;
        process.diskReadBytes = static_cast<std::uint64_t>(pid) * 512 * tick;
        process.receivedBytes = static_cast<std::uint64_t>(pid) * 100 * tick;
        process.sentBytes = static_cast<std::uint64_t>(pid) * 50 * tick;
        counters.processes.push_back(process);
    }
    return counters;
}

// The monitor derives one snapshot every 3 seconds on a utility queue over the whole list.
void BM_derive500Processes(benchmark::State& state) {
    const std::optional<PerformanceCounters> previous = reading(0, 10);
    const PerformanceCounters current = reading(3, 11);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            tarvello::PerformanceSnapshotDerivation::derive(previous, current));
    }
}
BENCHMARK(BM_derive500Processes)->Unit(benchmark::kMicrosecond);
// A third of a default tick's 0.6 ms of process CPU.
const bench::Goal deriveGoal{"BM_derive500Processes", bench::cpuTimeUnder(200us)};

} // namespace

BENCHMARK_MAIN();
