// The performance monitor's tick as the program runs it: the timer (the main thread's own for
// the always-read values, else the sampling queue's and a hop to the main thread through the
// toolkit's event loop), the sample of this machine, the derivation, and a bar widget's update
// and repaint in a shown window. Each iteration is one tick; its time is the CPU time of the
// whole process (every thread) from one delivery to the next.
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
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <time.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;

// Voluntary context switches: each is a wait that something had to wake.
long contextSwitches(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return usage.ru_nvcsw;
}

// Minor page faults: memory the kernel had to map afresh.
long pageFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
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

// Notes the process's and the main thread's CPU time at each delivery, beside the widget, and
// ends the wait after the wanted number of ticks. The ticks run in one event loop, as in the
// program: a loop and a timer made for each tick would be measured with it.
class TickRecorder final : public PerformanceMonitorObserving {
public:
    void performanceMonitorDidUpdate(PerformanceMonitor&, const PerformanceSnapshot&) override {
        note();
    }
    void note() {
        processCPU.push_back(processCPUSeconds());
        mainCPU.push_back(mainThreadCPUSeconds());
        if (loop && processCPU.size() >= wanted) {
            loop->quit();
        }
    }
    std::vector<double> processCPU;
    std::vector<double> mainCPU;
    std::size_t wanted = 0;
    QEventLoop* loop = nullptr;
};

// False when the machine gave fewer samples than asked for.
bool waitForTicks(TickRecorder& recorder, std::size_t count) {
    QEventLoop loop;
    recorder.loop = &loop;
    recorder.wanted = recorder.processCPU.size() + count;
    // Far longer than the ticks: a machine that gives no sample ends the wait.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(static_cast<int>(20000 * count));
    loop.exec();
    recorder.loop = nullptr;
    return recorder.processCPU.size() >= recorder.wanted;
}

// One iteration a tick noted from the `first`, its time the process CPU between two notes.
void reportTicks(benchmark::State& state, const TickRecorder& recorder, std::size_t first,
                 const char* error) {
    std::size_t tick = first;
    for (auto _ : state) {
        if (error) {
            state.SkipWithError(error);
            break;
        }
        state.SetIterationTime(recorder.processCPU[tick + 1] - recorder.processCPU[tick]);
        ++tick;
    }
}

void tickWith(benchmark::State& state, PerformanceSamplingOptions options) {
    platform::ensureApplication();
    auto scheduler = std::make_shared<platform::RealScheduler>();
    platform::ScopedServiceOverride<platform::Scheduler> installedScheduler(scheduler);
    platform::MainQueueBridge bridge(scheduler);
    installLinuxPerformanceSources();
    auto monitor = PerformanceMonitor::make(SystemPerformanceSampler::makeForThisMachine(),
                                            SystemPerformanceSampler::makeForThisMachine());
    platform::ScopedServiceOverride<PerformanceMonitor> installedMonitor(monitor);

    QWidget window;
    window.resize(400, 28);
    auto* view = new PerformanceDisplayView(&window);
    view->resize(static_cast<int>(view->preferredWidth()), 24);
    window.show();
    auto recorder = std::make_shared<TickRecorder>();
    monitor->addObserver(recorder, options);
    monitor->setRuntimeActive(true);
    // The first sample has no previous one to derive from.
    waitForTicks(*recorder, 2);

    auto opens = platform::LinuxSystemFileReader::totalOpenCount();
    auto mainWakeUps = contextSwitches(RUSAGE_THREAD);
    auto processWakeUps = contextSwitches(RUSAGE_SELF);
    auto faults = pageFaults();
    auto first = recorder->processCPU.size() - 1;
    auto ticks = static_cast<std::size_t>(state.max_iterations);
    bool sampled = waitForTicks(*recorder, ticks);
    // Each tick from one delivery to the next: the sample, the hop, the widget's update and the
    // repaint of the delivery before.
    reportTicks(state, *recorder, first, sampled ? nullptr : "this machine gave no sample");
    auto perTick = [&](auto count) {
        return benchmark::Counter(
            static_cast<double>(count) /
            static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)));
    };
    state.counters["opens_per_tick"] =
        perTick(platform::LinuxSystemFileReader::totalOpenCount() - opens);
    state.counters["main_wakeups_per_tick"] = perTick(contextSwitches(RUSAGE_THREAD) - mainWakeUps);
    state.counters["wakeups_per_tick"] = perTick(contextSwitches(RUSAGE_SELF) - processWakeUps);
    state.counters["page_faults_per_tick"] = perTick(pageFaults() - faults);
    // The main thread's share (delivery, text, repaint); the rest is the sampling queue's.
    if (sampled) {
        state.counters["main_thread_us_per_tick"] =
            perTick((recorder->mainCPU[first + ticks] - recorder->mainCPU[first]) * 1e6);
    }
    monitor->removeObserver(recorder.get());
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

// The floor beside it: a plain label whose text changes every 3 s, the least a toolkit window
// showing a changing figure does. On a virtual machine that leaves a sleeping process's caches
// cold, this alone costs milliseconds a tick; the bar's tick is read against it.
void BM_PlainLabelTickProcessCPU(benchmark::State& state) {
    platform::ensureApplication();
    QWidget window;
    window.resize(400, 28);
    auto* label = new QLabel("CPU 0 %", &window);
    label->resize(200, 24);
    window.show();
    auto recorder = std::make_shared<TickRecorder>();
    int changes = 0;
    QTimer timer;
    timer.setInterval(3000);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        label->setText(QString("CPU %1 %").arg(++changes % 100));
        recorder->note();
    });
    timer.start();
    waitForTicks(*recorder, 2);
    auto first = recorder->processCPU.size() - 1;
    bool ticked = waitForTicks(*recorder, static_cast<std::size_t>(state.max_iterations));
    reportTicks(state, *recorder, first, ticked ? nullptr : "the timer did not fire");
}
BENCHMARK(BM_PlainLabelTickProcessCPU)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(8)
    ->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
