// A new list of snapshots applied to a performance page and the panel repainted offscreen, as the
// detail does every three seconds while it is open.
#include "performance/sampling/PerformanceDemoFixtures.h"
#include "performance/views/PerformanceDetailTabs.h"
#include "performance/views/PerformanceDetailView.h"
#include "performance/views/PerformancePagePresentation.h"
#include "performance/views/PerformanceTemperatureListView.h"
#include "platform/ui/OffscreenApplication.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <string>
#include <vector>

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;

void applyAndRepaint(benchmark::State& state, PerformanceDetailTab tab) {
    platform::ensureApplication();
    tarvello::testing::TestEnvironment env;
    // Two lists that differ, so every label and series changes on each apply.
    const std::vector<std::vector<PerformanceSnapshot>> lists{makeDemoPerformanceSnapshots(120),
                                                              makeDemoPerformanceSnapshots(119)};
    PerformanceDetailView view(lists[0], QSize(448, 574),
                               PerformanceDetailTabs::availableTabs(true));
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    view.selectTab(tab);
    QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    std::size_t step = 0;
    for (auto _ : state) {
        view.updateSnapshots(lists[++step % 2]);
        // What the event loop does before it paints: layouts and scroll bars follow the rows.
        // The window's own repaint is left out: the render below is the one paint of an update.
        QCoreApplication::removePostedEvents(&view, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents();
        image.fill(Qt::transparent);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_OverviewApplyAndRepaint(benchmark::State& state) {
    applyAndRepaint(state, PerformanceDetailTab::overview);
}
BENCHMARK(BM_OverviewApplyAndRepaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
const bench::Goal overviewGoal{"BM_OverviewApplyAndRepaint", bench::cpuTimeUnder(4ms)};

void BM_ThermalApplyAndRepaint(benchmark::State& state) {
    applyAndRepaint(state, PerformanceDetailTab::thermal);
}
BENCHMARK(BM_ThermalApplyAndRepaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
const bench::Goal thermalGoal{"BM_ThermalApplyAndRepaint", bench::cpuTimeUnder(4ms)};

// A hundred sensors replacing the rows of the sensor list, laid out.
void BM_HundredSensorsApplied(benchmark::State& state) {
    platform::ensureApplication();
    tarvello::testing::TestEnvironment env;
    PerformanceTemperatureListView list;
    list.resize(420, 300);
    list.setAttribute(Qt::WA_DontShowOnScreen);
    list.show();
    // Two readings of the same sensors, so every reading changes on each apply.
    std::vector<PerformanceTemperatureSensorSnapshot> readings[2];
    for (int index = 0; index < 100; ++index) {
        for (int reading = 0; reading < 2; ++reading) {
            readings[reading].push_back(
                {"hwmon" + std::to_string(index) + "#temp1", "Sensor " + std::to_string(index),
                 index % 3 ? "CPU" : "Storage", 40.0 + index % 30 + reading * 0.3});
        }
    }
    std::size_t step = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.applySensors(readings[++step % 2]));
    }
}
BENCHMARK(BM_HundredSensorsApplied)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
const bench::Goal sensorsGoal{"BM_HundredSensorsApplied", bench::cpuTimeUnder(6ms)};

} // namespace

BENCHMARK_MAIN();
