// One keystroke in the search field of the Launcher panel holding 2,000 applications, from the
// key event to the grid painted again: the panel's key dispatch, the field's editing, the
// search over the applications, the new entries, and the window's repaint of the grid and of
// whatever else the keystroke changed (the field).
#include "launcher/panel/LauncherContentInteraction.h"
#include "launcher/panel/LauncherPanelKeyDispatch.h"
#include "launcher/panel/views/LauncherContentViewHost.h"
#include "launcher/panel/views/LauncherPanel.h"
#include "launcher/panel/views/LauncherPanelContentView.h"
#include "launcher/panel/views/LauncherSearchField.h"
#include "launcher/panel/views/LauncherViewTestSupport.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace tarvello;

// Names made of syllables, as varied as an installed system's.
std::vector<LauncherApplicationItem> applications(int count) {
    constexpr std::array<const char*, 16> first{"Sa", "Mo", "Te", "Ka", "Lu", "Ri", "No", "Ve",
                                                "Da", "Pi", "Go", "Fa", "Ze", "Bo", "Hi", "Cu"};
    constexpr std::array<const char*, 12> second{"fari", "nex", "lor",  "mint", "dex",  "pad",
                                                 "sync", "vox", "tera", "flow", "grid", "note"};
    std::vector<LauncherApplicationItem> items;
    for (int index = 0; index < count; ++index) {
        std::string name = std::string(first[index % first.size()]) +
                           second[(index / first.size()) % second.size()] + " " +
                           std::to_string(index);
        items.push_back({.name = name,
                         .target = LauncherApplicationTarget::installedApplication(
                             "/Applications/" + name + ".app")});
    }
    return items;
}

struct Key {
    int key;
    const char* text;
};

// The panel of the program, shown offscreen, with its key dispatch.
struct ShownPanel {
    tarvello::testing::LauncherViewFixture fixture;
    LauncherPanelContentView view{std::make_shared<tarvello::testing::QuietContentServices>()};
    tarvello::testing::AlwaysVisiblePanel target;
    LauncherPanel panel{[] {}};

    ShownPanel() {
        // As in the program, whose environment names its home.
        fixture.env.process().setEnvironmentValue("HOME", "/nonexistent/home");
        LauncherPanelContentView::lastSelectedTab() = LauncherContentTab::applications;
        panel.setContentView(&view);
        panel.keyDispatcher = [this](const platform::KeyInput& key) {
            return dispatchLauncherPanelKeyEvent(launcherKeyEvent(key), target,
                                                 &view.interaction());
        };
        panel.resize(548, 600);
        panel.show();
        panel.activateWindow();
        QApplication::processEvents();
        view.prepareForPresentation();
    }
    ~ShownPanel() { panel.setContentView(nullptr); }

    // The applications arrive and whatever they start in the background finishes.
    void apply(std::vector<LauncherApplicationItem> items) {
        view.model().applySnapshot(std::move(items), {}, false);
        fixture.env.scheduler().runUntilIdle();
    }
    void send(const Key& key) {
        QKeyEvent press(QEvent::KeyPress, key.key, Qt::NoModifier, key.text);
        QApplication::sendEvent(&view.searchField(), &press);
    }
    // One keystroke, from the key event to the repainted grid, in milliseconds.
    double time(const Key& key) {
        const auto start = std::chrono::steady_clock::now();
        send(key);
        view.collectionView().repaint();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    }
};

// The same applications, one of them started running every other time: a catalog change.
class ChangingApplications {
public:
    explicit ChangingApplications(int count) : items_(applications(count)), changed_(items_) {
        changed_.front().runningState = LauncherApplicationItem::RunningState::noWindows;
        changed_.front().showsInDockWhileRunning = true;
    }
    const std::vector<LauncherApplicationItem>& first() const { return items_; }
    const std::vector<LauncherApplicationItem>& next() {
        return ++changes_ % 2 == 1 ? changed_ : items_;
    }

private:
    std::vector<LauncherApplicationItem> items_;
    std::vector<LauncherApplicationItem> changed_;
    std::size_t changes_ = 0;
};

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void BM_SearchKeystrokeToRepaintedGrid(benchmark::State& state) {
    ShownPanel shown;
    shown.apply(applications(static_cast<int>(state.range(0))));
    shown.view.interaction().openSearch();

    // Queries typed and deleted again: every press is one keystroke.
    const std::vector<Key> script{{Qt::Key_S, "s"},
                                  {Qt::Key_A, "a"},
                                  {Qt::Key_F, "f"},
                                  {Qt::Key_Backspace, "\x08"},
                                  {Qt::Key_Backspace, "\x08"},
                                  {Qt::Key_Backspace, "\x08"},
                                  {Qt::Key_M, "m"},
                                  {Qt::Key_I, "i"},
                                  {Qt::Key_N, "n"},
                                  {Qt::Key_T, "t"},
                                  {Qt::Key_Backspace, "\x08"},
                                  {Qt::Key_Backspace, "\x08"},
                                  {Qt::Key_Backspace, "\x08"},
                                  {Qt::Key_Backspace, "\x08"}};
    for (const auto& key : script)
        shown.send(key);
    std::size_t next = 0;
    std::vector<double> keystrokes;
    for (auto _ : state)
        keystrokes.push_back(shown.time(script[next++ % script.size()]));
    // The median keystroke, beside Google Benchmark's mean: clearing the query (every
    // application again) costs more than narrowing it.
    state.counters["median_ms"] = median(keystrokes);
}
BENCHMARK(BM_SearchKeystrokeToRepaintedGrid)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The first keystroke after the applications changed (one of them started running), with
// the search field open: what a catalog change leaves for the keystroke to do.
void BM_FirstKeystrokeAfterChangedApplications(benchmark::State& state) {
    ShownPanel shown;
    ChangingApplications catalog(static_cast<int>(state.range(0)));
    shown.apply(catalog.first());
    shown.view.interaction().openSearch();
    std::vector<double> keystrokes;
    for (auto _ : state) {
        state.PauseTiming();
        shown.apply(catalog.next());
        state.ResumeTiming();
        keystrokes.push_back(shown.time({Qt::Key_S, "s"}));
        state.PauseTiming();
        shown.send({Qt::Key_Backspace, "\x08"});
        state.ResumeTiming();
    }
    state.counters["median_ms"] = median(keystrokes);
}
BENCHMARK(BM_FirstKeystrokeAfterChangedApplications)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What a change of the applications costs the main thread (its CPU time, so the work of the
// background queues is left out) until the grid shows them, with the search field empty.
void BM_ChangedApplicationsOnTheMainThread(benchmark::State& state) {
    ShownPanel shown;
    ChangingApplications catalog(static_cast<int>(state.range(0)));
    shown.apply(catalog.first());
    const auto mainThreadMilliseconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    };
    std::vector<double> changes;
    for (auto _ : state) {
        const auto start = mainThreadMilliseconds();
        shown.apply(catalog.next());
        shown.view.collectionView().repaint();
        changes.push_back(mainThreadMilliseconds() - start);
    }
    state.counters["median_ms"] = median(changes);
}
BENCHMARK(BM_ChangedApplicationsOnTheMainThread)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
