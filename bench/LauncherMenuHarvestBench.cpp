// The menu-bar harvest on a simulated desktop that answers without latency: one read of a menu
// bar of 2,000 items (20 menus of 10 submenus of 9 commands, a shortcut on every command), and
// finding a command again by its visible place three levels down.
#include "launcher/commands/LauncherAXMenuHarvest.h"
#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include "BenchGoal.h"
#include "BenchTimings.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace tarvello;
using bench::median;
using bench::milliseconds;
using platform::AXValue;
using platform::ElementSetup;
namespace AXRole = platform::AXRole;

ElementSetup menuOf(std::string title, std::vector<ElementSetup> items, const char* role) {
    ElementSetup made{.role = role, .title = std::move(title)};
    made.children = {ElementSetup{.role = AXRole::menu, .children = std::move(items)}};
    return made;
}

std::vector<ElementSetup> largeMenuBar() {
    std::vector<ElementSetup> menus;
    for (int top = 0; top < 20; ++top) {
        std::vector<ElementSetup> submenus;
        for (int middle = 0; middle < 10; ++middle) {
            std::vector<ElementSetup> commands;
            for (int leaf = 0; leaf < 9; ++leaf) {
                ElementSetup command{.role = AXRole::menuItem,
                                     .title = "Command " + std::to_string(leaf)};
                command.attributes = {{"AXMenuItemCmdChar", AXValue(std::to_string(leaf))},
                                      {"AXMenuItemCmdModifiers", AXValue(0)}};
                commands.push_back(std::move(command));
            }
            submenus.push_back(
                menuOf("Submenu " + std::to_string(middle), std::move(commands), AXRole::menuItem));
        }
        menus.push_back(
            menuOf("Menu " + std::to_string(top), std::move(submenus), AXRole::menuBarItem));
    }
    return menus;
}

struct LargeMenuBar {
    testing::TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    int process = sim->launchApplication({.bundleIdentifier = "co.editor",
                                          .localizedName = "Editor",
                                          .bundlePath = "/Applications/Editor.app",
                                          .menuBar = largeMenuBar()});
};

// Target: a median under 20 ms. Measured (GCC Release, load ~31 on 8 cores): 13.6 ms wall,
// 9.7 ms CPU, 1,800 commands.
void BM_ReadMenuBarOfTwoThousandItems(benchmark::State& state) {
    LargeMenuBar bar;
    std::vector<double> reads;
    std::size_t commands = 0;
    for (auto _ : state) {
        reads.push_back(milliseconds([&] {
            auto tree = readApplicationMenuBar(bar.process, "/Applications/Editor.app");
            commands = tree.commands.size();
            benchmark::DoNotOptimize(tree);
        }));
        bar.sim->clearAccessibilityCalls();
    }
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["median_ms"] = median(reads);
}
BENCHMARK(BM_ReadMenuBarOfTwoThousandItems)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
const bench::Goal readGoal{"BM_ReadMenuBarOfTwoThousandItems",
                           bench::counterAtMost("median_ms", 20)};

// Target: under 0.2 ms. Measured (same run): median 0.11 ms.
void BM_ResolveMenuItemAtDepthThree(benchmark::State& state) {
    LargeMenuBar bar;
    std::vector<double> resolves;
    bool found = true;
    int next = 0;
    for (auto _ : state) {
        const int step = next++;
        const std::vector<int> path{19 - step % 20, 9 - step % 10, 8 - step % 9};
        resolves.push_back(milliseconds([&] {
            auto element = resolveMenuItemElement(path, bar.process);
            found = found && element.has_value();
            benchmark::DoNotOptimize(element);
        }));
        if (step % 1000 == 0) {
            bar.sim->clearAccessibilityCalls();
        }
    }
    if (!found) {
        state.SkipWithError("a command was not found again");
    }
    state.counters["median_ms"] = median(resolves);
}
BENCHMARK(BM_ResolveMenuItemAtDepthThree)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
const bench::Goal resolveGoal{"BM_ResolveMenuItemAtDepthThree",
                              bench::counterAtMost("median_ms", 0.2)};

} // namespace

BENCHMARK_MAIN();
