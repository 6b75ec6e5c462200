// One model change on an offscreen bar showing 30 windows: the model refresh, the one button
// that changed updated in place, and the window list laid out again.
#include "bar/BarPanel.h"
#include "bar/WindowsView.h"
#include "platform/ui/OffscreenApplication.h"
#include "workspace/BarTestDesktop.h"
#include "workspace/Screen.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;
using namespace tarvello::platform;

class BarPanelRefreshBench : public tarvello::testing::BarTestDesktop {
public:
    static constexpr int windowCount = 30;

    BarPanelRefreshBench() {
        screen->spaceIDs = {101};
        screen->currentSpaceID = 101;
        for (int index = 0; index < windowCount; ++index) {
            auto owner = application(600 + index % 6, "Application " + std::to_string(index % 6));
            auto made = window(owner, 1000 + index, {101}, 2, "Document " + std::to_string(index),
                               index, 1000 - index);
            made->frame = DesktopRect{10.0 * index, 40, 900, 700};
            model.spaces().storage.at(101)->windowRecency.windowIDs.push_back(made->id);
            windows.push_back(made);
        }
        windows.front()->isFocused = true;
        DisplayDescription display;
        display.displayID = 2;
        display.frame = {0, 0, 1920, 1080};
        bar = BarPanel::make(display, TarvelloDisplayMode::regular);
        bar->updateCurrentSpaceID(101);
        screen->tarvello = bar;
        screen->refreshBarItems(WindowsViewSpaceSwitchTransition::none);
    }

    QApplication& application_ = ensureApplication();
    std::shared_ptr<Screen> screen = std::make_shared<Screen>(2, ScreenRect{0, 0, 1920, 1080});
    std::shared_ptr<BarPanel> bar;
    std::vector<WindowPtr> windows;
};

void BM_BarPanelRefreshAfterOneTitleChange(benchmark::State& state) {
    BarPanelRefreshBench bench;
    std::size_t change = 0;
    auto created = bench.bar->windowsView().buttonsCreated();
    for (auto _ : state) {
        bench.windows[change % bench.windows.size()]->title = "Edited " + std::to_string(change);
        ++change;
        bench.screen->refreshBarItems(WindowsViewSpaceSwitchTransition::none);
    }
    if (bench.bar->windowsView().buttonsCreated() != created) {
        state.SkipWithError("a title change made new buttons");
    }
    state.counters["windows"] = BarPanelRefreshBench::windowCount;
}
BENCHMARK(BM_BarPanelRefreshAfterOneTitleChange)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
const bench::Goal refreshGoal{"BM_BarPanelRefreshAfterOneTitleChange", bench::cpuTimeUnder(1ms)};

} // namespace
BENCHMARK_MAIN();
