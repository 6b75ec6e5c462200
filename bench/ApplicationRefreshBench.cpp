// A full window refresh of every application of the busy desktop, with nothing changed: the
// fetch on the query queue, the apply, and the main-thread reads of the main and focused window,
// under the test scheduler.
#include "../tests/tracking/BusyDesktop.h"
#include "../tests/tracking/TrackingTestSupport.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/TestScheduler.h"
#include "platform/desktop/Workspace.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::addApplication;
using tarvello::testing::BusyDesktop;
using tarvello::testing::ScopedTrackingModel;

void BM_RefreshEveryApplicationUnchanged(benchmark::State& state) {
    auto scheduler = TestScheduler::make();
    ScopedScheduler installedScheduler(scheduler);
    auto process = std::make_shared<FakeProcessInfo>();
    process->setProcessIdentifier(BusyDesktop::ownProcessIdentifier);
    ScopedServiceOverride<ProcessInfo> installedProcess(process);
    BusyDesktop fixture;
    ScopedDesktop installedDesktop(fixture.desktop);
    ScopedServiceOverride<OwnWindowRegistry> installedRegistry(fixture.ownWindowRegistry());
    {
        ScopedTrackingModel model;
        std::vector<ApplicationPtr> applications;
        for (const auto& running : Workspace::current().runningApplications()) {
            applications.push_back(addApplication(running->processIdentifier()));
        }
        scheduler->runUntilIdle();
        // Past every bootstrap and retry, so that only the refreshes below run.
        scheduler->advance(60);

        auto callsBefore = fixture.desktop->accessibilityCallCount(true) +
                           fixture.desktop->accessibilityCallCount(false);
        for (auto _ : state) {
            for (const auto& application : applications) {
                application->refreshWindows();
            }
            scheduler->runUntilIdle();
        }
        auto calls = fixture.desktop->accessibilityCallCount(true) +
                     fixture.desktop->accessibilityCallCount(false) - callsBefore;
        auto windows = static_cast<double>(Windows::shared().storage.size());
        state.counters["applications"] = static_cast<double>(applications.size());
        state.counters["windows"] = windows;
        state.counters["ax_calls_per_window"] =
            static_cast<double>(calls) / static_cast<double>(state.iterations()) / windows;
    }
}
BENCHMARK(BM_RefreshEveryApplicationUnchanged)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
// The background queues run on threads of their own: their CPU counts.
const bench::Goal refreshGoal{"BM_RefreshEveryApplicationUnchanged/process_time",
                              bench::cpuTimeUnder(5ms)};

} // namespace

BENCHMARK_MAIN();
