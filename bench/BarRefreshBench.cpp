// One model change on a display with 30 windows over 6 Spaces: the bar items built from the
// models and handed to a headless bar, under the test scheduler.
#include "bar/model/HeadlessBar.h"
#include "workspace/BarTestDesktop.h"
#include "workspace/Screen.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;
using namespace tarvello::platform;

class BarRefreshBench : public tarvello::testing::BarTestDesktop {
public:
    static constexpr int spaceCount = 6;
    static constexpr int windowCount = 30;

    BarRefreshBench() {
        for (int space = 0; space < spaceCount; ++space) {
            screen->spaceIDs.push_back(101 + space);
        }
        screen->currentSpaceID = 101;
        for (int index = 0; index < windowCount; ++index) {
            auto owner = application(600 + index % 6, "Application " + std::to_string(index % 6));
            auto spaceID = screen->spaceIDs[index % spaceCount];
            auto made = window(owner, 1000 + index, {spaceID}, 2,
                               "Document " + std::to_string(index), index, 1000 - index);
            made->frame = DesktopRect{10.0 * index, 40, 900, 700};
            model.spaces().storage.at(spaceID)->windowRecency.windowIDs.push_back(made->id);
            windows.push_back(made);
        }
        windows.front()->isFocused = true;
        screen->tarvello = bar;
    }

    std::shared_ptr<Screen> screen = std::make_shared<Screen>(2, ScreenRect{0, 0, 1920, 1080});
    std::shared_ptr<HeadlessBar> bar = HeadlessBar::make(TarvelloDisplayMode::regular, 2);
    std::vector<WindowPtr> windows;
};

void BM_BarRefreshAfterOneModelChange(benchmark::State& state) {
    BarRefreshBench bench;
    std::size_t change = 0;
    for (auto _ : state) {
        // One window changes its title, as a model change would.
        bench.windows[change % bench.windows.size()]->title = "Edited " + std::to_string(change);
        ++change;
        bench.screen->refreshBarItems(WindowsViewSpaceSwitchTransition::none);
    }
    state.counters["windows"] = BarRefreshBench::windowCount;
    state.counters["spaces"] = BarRefreshBench::spaceCount;
}
BENCHMARK(BM_BarRefreshAfterOneModelChange)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
const bench::Goal refreshGoal{"BM_BarRefreshAfterOneModelChange", bench::cpuTimeUnder(500us)};

} // namespace

BENCHMARK_MAIN();
