// Hint mode over real applications on the test desktop, from a fresh connection to the desktop
// each time (as the first activation after a start): everything the mode does between the
// trigger and its labels' places (the application's window found, its controls scanned, the
// covered ones dropped), and the scan alone, over gnome-calculator, the GTK widget factory and
// a generated window of 2,375 rows of buttons and labels (about 50,000 objects, a few hundred
// on show).
#include "keyboard/layers/HintElementScan.h"
#include "keyboard/layers/HintGeometry.h"
#include "platform/core/ProcessTable.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/Accessibility.h"
#include "platform/linux/LinuxProcessTable.h"
#include "platform/x11/LargeGtkWindow.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11DesktopEvents.h"
#include "support/TemporaryFolder.h"
#include "support/TestDesktop.h"

#include "BenchGoal.h"
#include "BenchWindowControls.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace {

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::LargeGtkWindow;
using tarvello::testing::TestDesktop;
using namespace std::chrono_literals;

// One application on the test desktop, started once for every benchmark, its controls on the
// bus.
struct Application {
    int pid = 0;
    std::uint32_t window = 0;
};

TestDesktop* desktop() {
    static TestDesktop* shared = TestDesktop::shared();
    return shared;
}

std::shared_ptr<X11Desktop> openDesktop() {
    return X11Desktop::open({desktop()->display(), 2.0, {}, nullptr, desktop()->busAddress()});
}

DesktopRect screen() {
    return {0, 0, double(desktop()->screenWidth()), double(desktop()->screenHeight())};
}

const Application& application(const std::string& name) {
    static std::map<std::string, Application> started;
    static tarvello::testing::TemporaryFolder folder;
    if (auto found = started.find(name); found != started.end()) {
        return found->second;
    }
    Application launched;
    if (desktop()) {
        if (name == "large") {
            auto window = LargeGtkWindow::show(*desktop(), folder.path(), 2375);
            launched =
                window ? Application{window->processIdentifier, window->window} : Application{};
        } else {
            launched.pid = desktop()->launch(name, {}).value_or(0);
            launched.window = launched.pid ? desktop()->waitForWindow(launched.pid).value_or(0) : 0;
        }
        if (launched.window &&
            !tarvello::bench::waitForWindowControls(*desktop(), launched.pid, launched.window)) {
            launched.window = 0;
        }
        // The window in front, as when a person taps the trigger over it.
        if (launched.window) {
            desktop()->run("xdotool",
                           {"windowactivate", "--sync", std::to_string(launched.window)});
        }
    }
    return started.emplace(name, launched).first->second;
}

const char* programOf(std::int64_t which) {
    switch (which) {
    case 0:
        return "gnome-calculator";
    case 1:
        return "gtk3-widget-factory";
    default:
        return "large";
    }
}

// Everything hint mode reads between the trigger and its labels' places, on a desktop
// connection of its own as at the first activation after a start.
void BM_HintElementsFromTheTrigger(benchmark::State& state) {
    const auto& target = application(programOf(state.range(0)));
    if (!target.window) {
        state.SkipWithError("no application window");
        return;
    }
    ScopedServiceOverride<ProcessTable> processes(std::make_shared<LinuxProcessTable>());
    std::size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto x11 = openDesktop();
        ScopedDesktop installed(x11);
        // The program asked for trust as it started.
        x11->accessibility().isProcessTrusted();
        state.ResumeTiming();
        auto elements = scanApplicationElements(target.pid, HintDisplayRange::standard,
                                                screen().height, screen());
        found = elements.size();
        benchmark::DoNotOptimize(elements);
    }
    state.counters["labels"] = double(found);
}
BENCHMARK(BM_HintElementsFromTheTrigger)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
// Labels painted within 100 ms of the tap leaves the reads of the calculator and the widget
// factory 80 ms; the large window's visible buttons within 200 ms.
const bench::Goal calculatorTriggerGoal{"BM_HintElementsFromTheTrigger/0/iterations:10",
                                        bench::realTimeUnder(80ms)};
const bench::Goal calculatorTriggerLabels{"BM_HintElementsFromTheTrigger/0/iterations:10",
                                          bench::counterAtLeast("labels", 25)};
const bench::Goal factoryTriggerGoal{"BM_HintElementsFromTheTrigger/1/iterations:10",
                                     bench::realTimeUnder(80ms)};
const bench::Goal factoryTriggerLabels{"BM_HintElementsFromTheTrigger/1/iterations:10",
                                       bench::counterAtLeast("labels", 40)};
const bench::Goal largeTriggerGoal{"BM_HintElementsFromTheTrigger/2/iterations:10",
                                   bench::realTimeUnder(200ms)};
const bench::Goal largeTriggerLabels{"BM_HintElementsFromTheTrigger/2/iterations:10",
                                     bench::counterAtLeast("labels", 100)};

// The scan of the window alone, the window's frame known, from a fresh connection.
void BM_HintScanFromAFreshConnection(benchmark::State& state) {
    const auto& target = application(programOf(state.range(0)));
    if (!target.window) {
        state.SkipWithError("no application window");
        return;
    }
    ScopedServiceOverride<ProcessTable> processes(std::make_shared<LinuxProcessTable>());
    std::size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto x11 = openDesktop();
        ScopedDesktop installed(x11);
        // As at the first activation after a start: the program asked for trust as it started.
        // Asked inside the clock, the link's setup and every application's answer to the
        // events it registers would come on top of the scan.
        x11->accessibility().isProcessTrusted();
        AXElement window(target.pid, X11Element::window(target.window));
        auto frame = copyFrame(x11->accessibility(), window);
        auto visible = frame ? intersection(*frame, screen()) : std::nullopt;
        state.ResumeTiming();
        if (!visible) {
            state.SkipWithError("no window frame");
            return;
        }
        auto scan = collectWindowElements(window, HintScanProfile::standard,
                                          HintDisplayRange::standard, *visible, screen().height);
        found = scan.elements.size();
        benchmark::DoNotOptimize(scan);
    }
    state.counters["labels"] = double(found);
}
BENCHMARK(BM_HintScanFromAFreshConnection)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
const bench::Goal calculatorScanGoal{"BM_HintScanFromAFreshConnection/0/iterations:10",
                                     bench::realTimeUnder(60ms)};
const bench::Goal factoryScanGoal{"BM_HintScanFromAFreshConnection/1/iterations:10",
                                  bench::realTimeUnder(60ms)};
const bench::Goal largeScanGoal{"BM_HintScanFromAFreshConnection/2/iterations:10",
                                bench::realTimeUnder(150ms)};
const bench::Goal largeScanLabels{"BM_HintScanFromAFreshConnection/2/iterations:10",
                                  bench::counterAtLeast("labels", 100)};

} // namespace

int main(int argc, char** argv) {
    // Signal delivery of the bus client needs the toolkit's application object.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
