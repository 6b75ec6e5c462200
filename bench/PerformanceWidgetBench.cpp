// One snapshot delivered to a bar's performance widget and the widget painted offscreen, as
// every bar does every three seconds.
#include "performance/views/PerformanceDisplayView.h"
#include "performance/views/PerformanceMonitorFixture.h"
#include "platform/ui/OffscreenApplication.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QPainter>

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;

void BM_WidgetSnapshotAndRepaint(benchmark::State& state) {
    platform::ensureApplication();
    tarvello::testing::TestEnvironment env;
    tarvello::testing::PerformanceMonitorFixture fixture;
    PerformanceDisplayView view;
    view.resize(static_cast<int>(view.preferredWidth()), 24);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);

    PerformanceSnapshot snapshot;
    snapshot.memoryTotalBytes = 16ULL << 30;
    std::uint64_t step = 0;
    for (auto _ : state) {
        // Values that change every time, so every label is set and drawn again.
        ++step;
        snapshot.cpuUsagePercent = static_cast<double>(step % 80);
        snapshot.memoryUsedBytes = (8ULL << 30) + step * 4096 * 1024;
        snapshot.receivedBytesPerSecond = static_cast<double>(step * 1000);
        snapshot.sentBytesPerSecond = static_cast<double>(step * 300);
        view.performanceMonitorDidUpdate(*fixture.monitor, snapshot);
        image.fill(Qt::transparent);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_WidgetSnapshotAndRepaint)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
const bench::Goal repaintGoal{"BM_WidgetSnapshotAndRepaint", bench::cpuTimeUnder(500us)};

} // namespace

BENCHMARK_MAIN();
