// The window model on the busy desktop (200 windows) under the test scheduler: classifying every
// window both ways, and creating and bootstrapping every window (also in the CPU time of every
// thread, since the bootstrap's reads run on the scheduler's task threads).
#include "../tests/tracking/BusyDesktop.h"
#include "../tests/tracking/TrackingTestSupport.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/TestScheduler.h"
#include "platform/desktop/Accessibility.h"
#include "tracking/ApplicationWindowFetch.h"
#include "tracking/OwnWindows.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::BusyDesktop;
using tarvello::testing::insertWindow;
using tarvello::testing::ScopedTrackingModel;

struct FetchedApplication {
    ApplicationPtr owner;
    std::vector<ApplicationWindowSnapshot> snapshots;
};

// The busy desktop installed with virtual time, and one fetch of every application's windows.
class BusyDesktopBench {
public:
    BusyDesktopBench() {
        process_->setProcessIdentifier(BusyDesktop::ownProcessIdentifier);
        auto& accessibility = Accessibility::current();
        for (const auto& running : Workspace::current().runningApplications()) {
            auto pid = running->processIdentifier();
            auto allowed = pid == BusyDesktop::ownProcessIdentifier
                               ? std::optional(ownVisibleWindowNumbers())
                               : std::nullopt;
            auto result = fetchApplicationWindowSnapshots(accessibility.applicationElement(pid),
                                                          pid, {}, allowed);
            applications_.push_back(
                {Application::make(running),
                 result ? result->snapshots : std::vector<ApplicationWindowSnapshot>{}});
        }
    }

    // Creates and bootstraps every window in the current model; returns how many.
    std::size_t buildWindows() {
        std::size_t count = 0;
        for (auto& application : applications_) {
            application.owner->windowsStorage.storage.clear();
            for (const auto& snapshot : application.snapshots) {
                auto window = Window::make(application.owner, snapshot.id, snapshot.axUIElement,
                                           snapshot.title);
                window->applySpaces(snapshot.spaceIDs, snapshot.spacesResolvedAt);
                window->bootstrapRefresh();
                insertWindow(*application.owner, window);
                ++count;
            }
        }
        scheduler_->runUntilIdle();
        return count;
    }

    TestScheduler& scheduler() { return *scheduler_; }

private:
    std::shared_ptr<TestScheduler> scheduler_ = TestScheduler::make();
    ScopedScheduler installedScheduler_{scheduler_};
    std::shared_ptr<FakeProcessInfo> process_ = std::make_shared<FakeProcessInfo>();
    ScopedServiceOverride<ProcessInfo> installedProcess_{process_};
    BusyDesktop fixture_;
    ScopedDesktop installedDesktop_{fixture_.desktop};
    ScopedServiceOverride<OwnWindowRegistry> installedRegistry_{fixture_.ownWindowRegistry()};
    std::vector<FetchedApplication> applications_;
};

void BM_ExclusionReasonsOfEveryWindow(benchmark::State& state) {
    BusyDesktopBench bench;
    ScopedTrackingModel model;
    bench.buildWindows();
    const auto& windows = Windows::shared().storage;
    for (auto _ : state) {
        for (const auto& [id, window] : windows) {
            benchmark::DoNotOptimize(window->exclusionReason(WindowExclusionOptions::strict()));
            benchmark::DoNotOptimize(window->exclusionReason(WindowExclusionOptions::lenient()));
        }
    }
    state.counters["windows"] = static_cast<double>(windows.size());
}
BENCHMARK(BM_ExclusionReasonsOfEveryWindow)->Unit(benchmark::kMicrosecond);
const bench::Goal exclusionGoal{"BM_ExclusionReasonsOfEveryWindow", bench::cpuTimeUnder(100us)};

void BM_CreateAndBootstrapEveryWindow(benchmark::State& state) {
    BusyDesktopBench bench;
    std::size_t count = 0;
    for (auto _ : state) {
        ScopedTrackingModel model;
        count = bench.buildWindows();
    }
    state.counters["windows"] = static_cast<double>(count);
}
BENCHMARK(BM_CreateAndBootstrapEveryWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateAndBootstrapEveryWindow)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
const bench::Goal bootstrapGoal{"BM_CreateAndBootstrapEveryWindow/process_time",
                                bench::cpuTimeUnder(5ms)};

} // namespace

BENCHMARK_MAIN();
