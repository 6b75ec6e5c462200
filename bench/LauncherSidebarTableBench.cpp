// The command sidebar of the Launcher panel, shown offscreen: a reload of an application's
// sidebar with 200 menu rows to the repainted table; in badge mode, a scroll of a 500-row
// sidebar that hands the digits to other rows and redraws the rows that changed; and a move of
// the pointer over menu rows, with the delayed hover tips it schedules and the rows it repaints.
#include "launcher/panel/views/LauncherCommandTableView.h"
#include "launcher/panel/views/LauncherPanel.h"
#include "launcher/panel/views/LauncherPanelContentView.h"
#include "launcher/panel/views/LauncherViewTestSupport.h"
#include "platform/core/TestScheduler.h"

#include "BenchTimings.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace tarvello;
using bench::median;
using bench::milliseconds;
namespace support = tarvello::testing;

std::vector<LauncherAXMenuNode> menuCommands(int count) {
    std::vector<LauncherAXMenuNode> nodes;
    for (int index = 0; index < count; ++index) {
        LauncherAXMenuNode node;
        node.title = "Command number " + std::to_string(index);
        node.id = "node::" + std::to_string(index);
        node.command =
            LauncherAXMenuCommandItem{node.id, {"k", node.title}, node.title, "", "⌘K", true};
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// The panel of the program with a running application selected, whose menu bar holds `count`
// commands at its top level.
struct ShownSidebar {
    support::LauncherViewFixture fixture;
    LauncherPanelContentView view{std::make_shared<support::QuietContentServices>()};
    LauncherPanel panel{[] {}};

    explicit ShownSidebar(int count) {
        fixture.env.process().setEnvironmentValue("HOME", "/nonexistent/home");
        LauncherPanelContentView::lastSelectedTab() = LauncherContentTab::applications;
        panel.setContentView(&view);
        panel.resize(548, 600);
        panel.show();
        QApplication::processEvents();
        view.prepareForPresentation();
        auto editor = support::applicationItem("Editor", true);
        view.model().applySnapshot({editor}, {}, false);
        fixture.env.scheduler().runUntilIdle();
        view.model().selectSlot(0);
        view.model().setMenuCommandTree(menuCommands(count), editor.canonicalPath());
        QApplication::processEvents();
    }
    ~ShownSidebar() { panel.setContentView(nullptr); }

    LauncherCommandTableView& table() { return view.commandTableView(); }
    QScrollBar& scrollBar() { return *view.commandScrollView().verticalScrollBar(); }
};

// Target: a median under 4 ms.
void BM_SidebarReloadToRepaintedTable(benchmark::State& state) {
    ShownSidebar shown(static_cast<int>(state.range(0)));
    std::vector<double> reloads;
    for (auto _ : state) {
        reloads.push_back(milliseconds([&] {
            shown.view.reloadSidebar();
            shown.view.commandScrollView().viewport()->repaint();
        }));
    }
    state.counters["rows"] = shown.table().numberOfRows();
    state.counters["median_ms"] = median(reloads);
}
BENCHMARK(BM_SidebarReloadToRepaintedTable)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
const bench::Goal reloadGoal{"BM_SidebarReloadToRepaintedTable/200",
                             bench::counterAtMost("median_ms", 4)};

// A scroll by a few rows, in badge mode (second argument 1) or not (0): in badge mode the
// digits move to the newly visible rows and the rows that lost or gained one are reloaded; the
// visible rows are painted either way. The difference of the two medians is what the digits
// cost a scroll. Target: under 1 ms.
void BM_BadgeDigitsOverAScrolledSidebar(benchmark::State& state) {
    ShownSidebar shown(static_cast<int>(state.range(0)));
    if (state.range(1) == 1) {
        shown.view.refreshForPresentation(); // badge mode
    }
    QApplication::processEvents();
    const int middle = shown.scrollBar().maximum() / 2;
    const int step = static_cast<int>(shown.table().rectOfRow(0).height()) * 4;
    std::vector<double> scrolls;
    int next = 0;
    for (auto _ : state) {
        const int value = middle + (next++ % 2 == 0 ? step : 0);
        scrolls.push_back(milliseconds([&] {
            shown.scrollBar().setValue(value);
            shown.view.commandScrollView().viewport()->repaint();
        }));
    }
    state.counters["digits"] =
        static_cast<double>(shown.view.model().sidebarBadgeLabelsByRow.size());
    state.counters["median_ms"] = median(scrolls);
}
BENCHMARK(BM_BadgeDigitsOverAScrolledSidebar)
    ->Args({500, 1})
    ->Args({500, 0})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
const bench::Goal digitsGoal{"BM_BadgeDigitsOverAScrolledSidebar/500/1",
                             bench::counterAtMost("median_ms", 1)};

// The pointer moving from one menu row to the next, and back over nine rows at the end of each
// round: at most one delayed tip waits at a time, and each move repaints the two rows whose
// hover changed (target: 2, also for the long move back).
void BM_HoverMoveOverMenuRows(benchmark::State& state) {
    ShownSidebar shown(static_cast<int>(state.range(0)));
    auto& scheduler = shown.fixture.env.scheduler();
    const int first = 5;
    double mostPending = 0;
    int mostRepainted = 0;
    int next = 0;
    for (auto _ : state) {
        const int row = first + next++ % 10;
        const QPointF point = shown.table().rectOfRow(row).center();
        support::sendMouse(shown.table(), QEvent::MouseMove, point, Qt::NoButton);
        mostPending = std::max(mostPending, static_cast<double>(scheduler.pendingMainTaskCount()));
        state.PauseTiming();
        const int before = shown.table().paintedRowCount();
        QApplication::processEvents();
        const int repainted = shown.table().paintedRowCount() - before;
        mostRepainted = next > 1 ? std::max(mostRepainted, repainted) : 0;
        state.ResumeTiming();
    }
    state.counters["most_pending_main_tasks"] = mostPending;
    state.counters["most_rows_repainted_per_move"] = mostRepainted;
}
BENCHMARK(BM_HoverMoveOverMenuRows)->Arg(200)->Unit(benchmark::kMicrosecond);
const bench::Goal hoverGoal{"BM_HoverMoveOverMenuRows/200",
                            bench::counterAtMost("most_pending_main_tasks", 1)};

} // namespace

BENCHMARK_MAIN();
