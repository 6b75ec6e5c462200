// The shape of a Launcher-sized translucent window read from its whole picture, as after its
// showing or a resize on an X11 display without a compositing manager (a paint of a part reads
// only that part).
#include "platform/ui/OpaquePixels.h"

#include <QImage>
#include <QPainter>

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono_literals;

// The Launcher's panel: a rounded, edged glass with a sidebar and rows of content over it.
QImage launcherPicture(int scale) {
    QImage picture(548 * scale, 600 * scale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    painter.setBrush(QColor(234, 234, 234, 245));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 547, 599), 12, 12);
    painter.setBrush(QColor(220, 220, 220));
    painter.drawRoundedRect(QRectF(396.5, 202.5, 145, 489), 10, 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 40));
    for (int row = 0; row < 12; ++row) {
        painter.drawRoundedRect(QRectF(30, 210 + row * 34, 200, 14), 3, 3);
    }
    return picture;
}

void BM_LauncherShapeFromItsPicture(benchmark::State& state) {
    const auto picture = launcherPicture(int(state.range(0)));
    for (auto _ : state) {
        auto region = tarvello::platform::opaquePixels(picture, picture.rect());
        benchmark::DoNotOptimize(region.rectCount());
    }
}
BENCHMARK(BM_LauncherShapeFromItsPicture)
    ->ArgName("scale")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
// A quarter of a frame at 60 Hz for the whole window at twice the pixels.
const tarvello::bench::Goal shapeGoal{"BM_LauncherShapeFromItsPicture/scale:2",
                                      tarvello::bench::cpuTimeUnder(4ms)};

} // namespace

BENCHMARK_MAIN();
