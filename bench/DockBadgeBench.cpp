// The Dock badge monitor over a simulated Dock of 40 tiles, each pointing at a real bundle, with
// 40 tracked applications, under the test scheduler: a full read with its publish and the
// propagation to every application, and one incremental pass for one changed tile.
#include "../tests/tracking/TrackingTestSupport.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/TestScheduler.h"
#include "platform/desktop/AXNames.h"
#include "platform/fs/AtomicFile.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TemporaryFolder.h"
#include "tracking/ApplicationNotificationStatusMonitor.h"
#include "tracking/Applications.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::makeApplication;
using tarvello::testing::ScopedTrackingModel;
using tarvello::testing::TemporaryFolder;

constexpr int tileCount = 40;

class BadgedDock {
public:
    BadgedDock() {
        process->setEnvironmentValue("HOME", folder.path() + "/home");
        desktop->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
        ElementSetup list{.role = "AXList", .identifier = "list"};
        for (int index = 0; index < tileCount; ++index) {
            auto name = "App" + std::to_string(index);
            auto bundle = folder.path() + "/Applications/" + name + ".app";
            std::filesystem::create_directories(bundle + "/Contents");
            writeFileAtomically(bundle + "/Contents/Info.plist",
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">"
                                "<dict><key>CFBundleIdentifier</key><string>co.example.app" +
                                    std::to_string(index) + "</string></dict></plist>");
            ElementSetup tile{
                .role = "AXDockItem", .subrole = "AXApplicationDockItem", .identifier = name};
            tile.attributes[AXAttribute::url] = AXURL{"file://" + bundle + "/"};
            tile.attributes[AXAttribute::statusLabel] = std::to_string(index % 7);
            list.children.push_back(tile);
            auto pid = 600 + index;
            desktop->launchApplication(
                ApplicationSetup{.processIdentifier = pid,
                                 .bundleIdentifier = "co.example.app" + std::to_string(index),
                                 .bundlePath = bundle});
            applications->storage[pid] = makeApplication(pid);
        }
        desktop->launchApplication(
            ApplicationSetup{.bundleIdentifier = "com.apple.dock", .elements = {list}});
        monitor->start();
        monitor->setAccessibilityPermission(true);
        scheduler->advance(2);
    }
    ~BadgedDock() {
        monitor->stop();
        applications->storage.clear();
    }

    TemporaryFolder folder;
    std::shared_ptr<TestScheduler> scheduler = TestScheduler::make();
    ScopedScheduler installedScheduler{scheduler};
    std::shared_ptr<FakeProcessInfo> process = std::make_shared<FakeProcessInfo>();
    ScopedServiceOverride<ProcessInfo> installedProcess{process};
    std::shared_ptr<SimulatedDesktop> desktop = SimulatedDesktop::make();
    ScopedDesktop installedDesktop{desktop};
    ScopedTrackingModel model;
    std::shared_ptr<Applications> applications = std::make_shared<Applications>();
    ScopedServiceOverride<Applications> installedApplications{applications};
    std::shared_ptr<ApplicationNotificationStatusMonitor> monitor =
        std::make_shared<ApplicationNotificationStatusMonitor>();
    ScopedServiceOverride<ApplicationNotificationStatusMonitor> installedMonitor{monitor};
};

void BM_FullReadPublishAndPropagate(benchmark::State& state) {
    BadgedDock dock;
    auto tile = dock.desktop->elementWithIdentifier("App3");
    int label = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dock.desktop->setAttribute(tile, AXAttribute::statusLabel,
                                   std::to_string(1 + label++ % 50));
        state.ResumeTiming();
        dock.monitor->performRefresh("bench", false);
        dock.scheduler->runUntilIdle();
    }
    state.counters["tiles"] = tileCount;
}
BENCHMARK(BM_FullReadPublishAndPropagate)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
const bench::Goal fullReadGoal{"BM_FullReadPublishAndPropagate/process_time",
                               bench::cpuTimeUnder(3ms)};

void BM_IncrementalPassForOneTile(benchmark::State& state) {
    BadgedDock dock;
    auto tile = dock.desktop->elementWithIdentifier("App5");
    int label = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dock.desktop->setDockTileStatusLabel(tile, std::to_string(1 + label++ % 50));
        dock.scheduler->runOneTurn(); // the Dock's notification schedules the pass
        state.ResumeTiming();
        dock.scheduler->runUntilIdle(); // the pass due at once: read, merge, publish
    }
}
BENCHMARK(BM_IncrementalPassForOneTile)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
const bench::Goal incrementalGoal{"BM_IncrementalPassForOneTile/process_time",
                                  bench::cpuTimeUnder(100us)};

} // namespace

BENCHMARK_MAIN();
