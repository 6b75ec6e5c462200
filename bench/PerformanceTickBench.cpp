// The performance monitor's tick as the program runs it: the timer on the sampling queue, the
// sample of this machine, the derivation, the hop to the main thread through the toolkit's event
// loop, and a bar widget's update and repaint in a shown window. Each iteration is one tick; its
// time is the CPU time of the whole process (every thread) from one delivery to the next.
#include "performance/sampling/PerformanceMonitor.h"
#include "performance/sampling/SystemPerformanceSampler.h"
#include "performance/sampling/configuration/PerformanceBarConfiguration.h"
#include "performance/sampling/linux/LinuxPerformanceSources.h"
#include "performance/views/PerformanceDisplayView.h"
#include "platform/core/RealScheduler.h"
#include "platform/core/ServiceSlot.h"
#include "platform/linux/LinuxSystemFileReader.h"
#include "platform/ui/MainQueueBridge.h"
#include "platform/ui/OffscreenApplication.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;

// Voluntary context switches: each is a wait that something had to wake.
long contextSwitches(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return usage.ru_nvcsw;
}

double processCPUSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double mainThreadCPUSeconds() {
    timespec time{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// Counts deliveries beside the widget, so the bench knows when a tick has ended.
class TickCounter final : public PerformanceMonitorObserving {
public:
    void performanceMonitorDidUpdate(PerformanceMonitor&, const PerformanceSnapshot&) override {
        ++ticks;
        if (loop) {
            loop->quit();
        }
    }
    int ticks = 0;
    QEventLoop* loop = nullptr;
};

void waitForTick(TickCounter& counter) {
    QEventLoop loop;
    counter.loop = &loop;
    // Far longer than a tick: a machine that gives no sample ends the wait. Stopped with the
    // wait: a one-shot timer outlives its loop and would wake the main thread 20 s later, in
    // another tick's measurement.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(20000);
    loop.exec();
    counter.loop = nullptr;
}

void tickWith(benchmark::State& state, PerformanceSamplingOptions options) {
    platform::ensureApplication();
    auto scheduler = std::make_shared<platform::RealScheduler>();
    platform::ScopedServiceOverride<platform::Scheduler> installedScheduler(scheduler);
    platform::MainQueueBridge bridge(scheduler);
    installLinuxPerformanceSources();
    auto monitor = PerformanceMonitor::make(SystemPerformanceSampler::makeForThisMachine());
    platform::ScopedServiceOverride<PerformanceMonitor> installedMonitor(monitor);

    QWidget window;
    window.resize(400, 28);
    auto* view = new PerformanceDisplayView(&window);
    view->resize(static_cast<int>(view->preferredWidth()), 24);
    window.show();
    auto counter = std::make_shared<TickCounter>();
    monitor->addObserver(counter, options);
    monitor->setRuntimeActive(true);
    waitForTick(*counter); // the first sample has no previous one to derive from
    waitForTick(*counter);

    auto opens = platform::LinuxSystemFileReader::totalOpenCount();
    auto mainWakeUps = contextSwitches(RUSAGE_THREAD);
    auto processWakeUps = contextSwitches(RUSAGE_SELF);
    // The main thread's share (delivery, text, repaint); the rest is the sampling queue's.
    auto mainCPU = mainThreadCPUSeconds();
    for (auto _ : state) {
        auto before = processCPUSeconds();
        auto ticks = counter->ticks;
        waitForTick(*counter);
        if (counter->ticks == ticks) {
            state.SkipWithError("this machine gave no sample");
            break;
        }
        state.SetIterationTime(processCPUSeconds() - before);
    }
    auto perTick = [&](auto count) {
        return benchmark::Counter(
            static_cast<double>(count) /
            static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)));
    };
    state.counters["opens_per_tick"] =
        perTick(platform::LinuxSystemFileReader::totalOpenCount() - opens);
    state.counters["main_wakeups_per_tick"] = perTick(contextSwitches(RUSAGE_THREAD) - mainWakeUps);
    state.counters["wakeups_per_tick"] = perTick(contextSwitches(RUSAGE_SELF) - processWakeUps);
    state.counters["main_thread_us_per_tick"] = perTick((mainThreadCPUSeconds() - mainCPU) * 1e6);
    monitor->removeObserver(counter.get());
    delete view;
}

// The bar with its default metrics and nothing else open: the program's usual state.
void BM_DefaultTickProcessCPU(benchmark::State& state) {
    tickWith(state, PerformanceBarConfiguration::makeDefault().samplingOptions());
}
BENCHMARK(BM_DefaultTickProcessCPU)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(8)
    ->Repetitions(3);
// The manual time is the process CPU of one tick.
const bench::Goal tickGoal{"BM_DefaultTickProcessCPU/iterations:8/repeats:3/manual_time",
                           bench::realTimeUnder(600us)};

} // namespace

BENCHMARK_MAIN();
