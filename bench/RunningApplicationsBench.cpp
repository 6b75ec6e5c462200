// The running-application set on the busy desktop with a real bundle (Info.plist) for every
// application, under the test scheduler: a reconciliation that finds nothing changed, the
// filters alone (their share of it), and a stale-window cleanup over every tracked window.
#include "../tests/tracking/BusyDesktop.h"
#include "../tests/tracking/TrackingTestSupport.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/TestScheduler.h"
#include "platform/desktop/Workspace.h"
#include "support/TemporaryFolder.h"
#include "tracking/ApplicationFilters.h"
#include "tracking/Applications.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::BusyDesktop;
using tarvello::testing::ScopedTrackingModel;
using tarvello::testing::TemporaryFolder;

// The busy desktop loaded into a running-application set, every bootstrap pass done.
class LoadedBusyDesktop {
public:
    LoadedBusyDesktop() {
        process->setProcessIdentifier(BusyDesktop::ownProcessIdentifier);
        process->setEnvironmentValue("HOME", bundles.path() + "/home");
        applications->hasAccessibilityPermission = true;
        applications->usageRecorder = {[](const RunningApplication&) {},
                                       [](const RunningApplication&) {}};
        applications->loadRunningApplications();
        scheduler->advance(60);
    }
    ~LoadedBusyDesktop() { applications->removeAll(); }

    std::size_t windowCount() const {
        std::size_t count = 0;
        for (const auto& [pid, application] : applications->storage) {
            count += application->windowsStorage.storage.size();
        }
        return count;
    }

    TemporaryFolder bundles;
    std::shared_ptr<TestScheduler> scheduler = TestScheduler::make();
    ScopedScheduler installedScheduler{scheduler};
    std::shared_ptr<FakeProcessInfo> process = std::make_shared<FakeProcessInfo>();
    ScopedServiceOverride<ProcessInfo> installedProcess{process};
    BusyDesktop fixture{bundles.path()};
    ScopedDesktop installedDesktop{fixture.desktop};
    ScopedServiceOverride<OwnWindowRegistry> installedRegistry{fixture.ownWindowRegistry()};
    ScopedTrackingModel model;
    std::shared_ptr<Applications> applications = std::make_shared<Applications>();
    ScopedServiceOverride<Applications> installedApplications{applications};
};

void BM_ReconcileUnchanged(benchmark::State& state) {
    LoadedBusyDesktop desktop;
    for (auto _ : state) {
        desktop.applications->reconcileRunningApplications();
        desktop.scheduler->runUntilIdle();
    }
    state.counters["applications"] = static_cast<double>(desktop.applications->storage.size());
}
BENCHMARK(BM_ReconcileUnchanged)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
// Background queues run on threads of their own: their CPU counts.
const bench::Goal reconcileGoal{"BM_ReconcileUnchanged/process_time", bench::cpuTimeUnder(5ms)};

void BM_FiltersOfEveryProcess(benchmark::State& state) {
    LoadedBusyDesktop desktop;
    auto running = Workspace::current().runningApplications();
    for (auto _ : state) {
        for (const auto& process : running) {
            benchmark::DoNotOptimize(shouldObserveApplication(*process));
        }
    }
    state.counters["processes"] = static_cast<double>(running.size());
}
BENCHMARK(BM_FiltersOfEveryProcess)->Unit(benchmark::kMicrosecond);
// A fifth of a reconciliation's 5 ms.
const bench::Goal filtersGoal{"BM_FiltersOfEveryProcess", bench::cpuTimeUnder(1ms)};

void BM_StaleWindowCleanup(benchmark::State& state) {
    LoadedBusyDesktop desktop;
    for (auto _ : state) {
        desktop.applications->runStaleWindowCleanup();
        desktop.scheduler->runUntilIdle();
    }
    state.counters["windows"] = static_cast<double>(desktop.windowCount());
}
BENCHMARK(BM_StaleWindowCleanup)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
const bench::Goal cleanupGoal{"BM_StaleWindowCleanup/process_time", bench::cpuTimeUnder(2ms)};

} // namespace

BENCHMARK_MAIN();
