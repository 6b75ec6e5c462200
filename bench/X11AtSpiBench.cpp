// Other applications' controls through the accessibility bus on the test desktop, against the
// real GTK widget factory: hint mode's scan of its first page from a cold start (every record
// read anew), and the focused element's query.
#include "keyboard/layers/HintElementScan.h"
#include "keyboard/layers/HintGeometry.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ProcessTable.h"
#include "platform/core/RealScheduler.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/Accessibility.h"
#include "platform/linux/LinuxProcessTable.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11DesktopEvents.h"
#include "support/TestDesktop.h"

#include "BenchGoal.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::TestDesktop;
using namespace std::chrono_literals;

// The widget factory on the test desktop, started once for every benchmark.
class WidgetFactory {
public:
    static WidgetFactory& shared() {
        static WidgetFactory factory;
        return factory;
    }

    TestDesktop* desktop = TestDesktop::shared();
    int pid = 0;
    std::uint32_t window = 0;

    std::shared_ptr<X11Desktop> open() const {
        return X11Desktop::open({desktop->display(), 2.0, {}, nullptr, desktop->busAddress()});
    }

    DesktopRect screen() const {
        return {0, 0, double(desktop->screenWidth()), double(desktop->screenHeight())};
    }

private:
    WidgetFactory() {
        if (!desktop) {
            return;
        }
        pid = desktop->launch("gtk3-widget-factory", {}).value_or(0);
        window = desktop->waitForWindow(pid).value_or(0);
        // The toolkit joins the bus a moment after its window maps.
        auto x11 = open();
        ScopedDesktop installed(x11);
        for (int attempt = 0; attempt < 6000; ++attempt) {
            if (!copyElementsAttribute(x11->accessibility(),
                                       AXElement(pid, X11Element::window(window)),
                                       AXAttribute::children)
                     .empty()) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

// A desktop of its own with nothing read yet but the bus's trust (as at the program's start)
// and the window's frame, which the scan is given.
struct ColdDesktop {
    ColdDesktop(const WidgetFactory& factory, const DesktopRect& screen)
        : x11(factory.open()), installed(x11),
          window(factory.pid, X11Element::window(factory.window)) {
        x11->accessibility().isProcessTrusted();
        auto frame = copyFrame(x11->accessibility(), window);
        visible = frame ? intersection(*frame, screen) : std::nullopt;
    }

    std::shared_ptr<X11Desktop> x11;
    ScopedDesktop installed;
    AXElement window;
    std::optional<DesktopRect> visible;
};

void BM_HintScanOfTheWidgetFactory(benchmark::State& state) {
    auto& factory = WidgetFactory::shared();
    if (!factory.window) {
        state.SkipWithError("no widget factory");
        return;
    }
    ScopedServiceOverride<ProcessTable> processes(std::make_shared<LinuxProcessTable>());
    auto screen = factory.screen();
    std::size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ColdDesktop cold(factory, screen);
        const auto& window = cold.window;
        const auto& visible = cold.visible;
        state.ResumeTiming();
        if (!visible) {
            state.SkipWithError("no window frame");
            return;
        }
        auto scan = collectWindowElements(window, HintScanProfile::standard,
                                          HintDisplayRange::standard, *visible, screen.height);
        found = scan.elements.size();
        benchmark::DoNotOptimize(scan);
    }
    state.counters["labels"] = double(found);
}
BENCHMARK(BM_HintScanOfTheWidgetFactory)->Unit(benchmark::kMillisecond)->MinTime(3);
// What the user waits for: the answers come from another process.
const bench::Goal hintScanGoal{"BM_HintScanOfTheWidgetFactory/min_time:3.000",
                               bench::realTimeUnder(60ms)};
// Fewer labels mean the scan's time budget cut it.
const bench::Goal hintScanLabelsGoal{"BM_HintScanOfTheWidgetFactory/min_time:3.000",
                                     bench::counterAtLeast("labels", 40)};

// What a later activation meets: the program's desktop keeps what it learnt of the application
// (its bus name, process, toolkit and role names) while the controls' records, older than a
// scan keeps them, are read anew.
void BM_HintScanOfTheWidgetFactoryAgain(benchmark::State& state) {
    auto& factory = WidgetFactory::shared();
    if (!factory.window) {
        state.SkipWithError("no widget factory");
        return;
    }
    ScopedServiceOverride<ProcessTable> processes(std::make_shared<LinuxProcessTable>());
    auto screen = factory.screen();
    ColdDesktop warm(factory, screen);
    if (!warm.visible) {
        state.SkipWithError("no window frame");
        return;
    }
    auto scan = [&] {
        return collectWindowElements(warm.window, HintScanProfile::standard,
                                     HintDisplayRange::standard, *warm.visible, screen.height);
    };
    scan();
    std::size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(600ms);
        state.ResumeTiming();
        auto result = scan();
        found = result.elements.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["labels"] = double(found);
}
BENCHMARK(BM_HintScanOfTheWidgetFactoryAgain)->Unit(benchmark::kMillisecond)->Iterations(20);
const bench::Goal hintScanAgainGoal{"BM_HintScanOfTheWidgetFactoryAgain/iterations:20",
                                    bench::realTimeUnder(60ms)};

double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The main thread while hint mode scans on a background queue: the trust check that every
// activation makes, and the bus's notifications handed over on the main queue. Each step is
// timed; the longest counts.
void BM_MainThreadStepsDuringAHintScan(benchmark::State& state) {
    auto& factory = WidgetFactory::shared();
    if (!factory.window) {
        state.SkipWithError("no widget factory");
        return;
    }
    auto scheduler = std::make_shared<RealScheduler>();
    ScopedScheduler installedScheduler(scheduler);
    ScopedServiceOverride<ProcessTable> processes(std::make_shared<LinuxProcessTable>());
    auto screen = factory.screen();
    double longest = 0;
    double longestCpu = 0; // a loaded machine's preemption left out
    std::size_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ColdDesktop cold(factory, screen);
        const auto& window = cold.window;
        const auto& visible = cold.visible;
        auto& ax = cold.x11->accessibility();
        state.ResumeTiming();
        if (!visible) {
            state.SkipWithError("no window frame");
            return;
        }
        std::atomic<bool> scanned = false;
        std::thread scan([&] {
            auto found = collectWindowElements(window, HintScanProfile::standard,
                                               HintDisplayRange::standard, *visible, screen.height);
            benchmark::DoNotOptimize(found);
            scanned = true;
        });
        while (!scanned) {
            auto started = std::chrono::steady_clock::now();
            auto startedCpu = threadMilliseconds();
            benchmark::DoNotOptimize(ax.isProcessTrusted());
            scheduler->runDueMainWork();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(
                                            std::chrono::steady_clock::now() - started)
                                            .count());
            longestCpu = std::max(longestCpu, threadMilliseconds() - startedCpu);
            ++steps;
            std::this_thread::sleep_for(1ms);
        }
        scan.join();
    }
    state.counters["longest_main_ms"] = longest;
    state.counters["longest_main_cpu_ms"] = longestCpu;
    state.counters["main_steps"] = double(steps);
}
BENCHMARK(BM_MainThreadStepsDuringAHintScan)->Unit(benchmark::kMillisecond)->MinTime(3);
const bench::Goal mainThreadGoal{"BM_MainThreadStepsDuringAHintScan/min_time:3.000",
                                 bench::counterAtMost("longest_main_ms", 2)};

void BM_FocusedElementQuery(benchmark::State& state) {
    auto& factory = WidgetFactory::shared();
    ScopedServiceOverride<ProcessTable> processes(std::make_shared<LinuxProcessTable>());
    auto x11 = factory.open();
    ScopedDesktop installed(x11);
    auto& ax = x11->accessibility();
    auto application = ax.applicationElement(factory.pid);
    for (auto _ : state) {
        auto focused = ax.copyAttributeValue(application, AXAttribute::focusedUIElement);
        benchmark::DoNotOptimize(focused);
    }
}
BENCHMARK(BM_FocusedElementQuery)->Unit(benchmark::kMillisecond);
const bench::Goal focusedElementGoal{"BM_FocusedElementQuery", bench::realTimeUnder(5ms)};

} // namespace

int main(int argc, char** argv) {
    // Signal delivery of the bus client needs the toolkit's application object.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
