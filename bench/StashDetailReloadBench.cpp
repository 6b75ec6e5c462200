// The Stash detail handed a full shelf (24 items) and rebuilding every row offscreen, as it
// does on each change of the shelf while it shows.
#include "platform/ui/OffscreenApplication.h"
#include "stash/StashItem.h"
#include "stash/views/StashDetailView.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QToolButton>

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;

void BM_StashDetailSetStashItems(benchmark::State& state) {
    platform::ensureApplication();
    tarvello::testing::TestEnvironment env;
    StashDetailView view({}, std::make_unique<QToolButton>(), {});
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    view.beginPresentation();
    std::vector<StashItem> items;
    for (int index = 0; index < 24; ++index) {
        items.push_back(StashItem{
            platform::UUID::random(), "Item " + std::to_string(index), StashIcon::symbol("doc"),
            StashItemPayload::string("text " + std::to_string(index)), std::nullopt});
    }
    for (auto _ : state) {
        view.setStashItems(items);
        QApplication::sendPostedEvents();
        benchmark::DoNotOptimize(view.visibleRows().size());
    }
}
BENCHMARK(BM_StashDetailSetStashItems)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
const bench::Goal reloadGoal{"BM_StashDetailSetStashItems", bench::cpuTimeUnder(5ms)};

} // namespace

BENCHMARK_MAIN();
