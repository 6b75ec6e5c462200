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

void BM_SearchKeystrokeToRepaintedGrid(benchmark::State& state) {
    tarvello::testing::LauncherViewFixture fixture;
    // As in the program, whose environment names its home.
    fixture.env.process().setEnvironmentValue("HOME", "/nonexistent/home");

    LauncherPanelContentView::lastSelectedTab() = LauncherContentTab::applications;
    LauncherPanelContentView view(std::make_shared<tarvello::testing::QuietContentServices>());
    tarvello::testing::AlwaysVisiblePanel target;
    LauncherPanel panel{[] {}};
    panel.setContentView(&view);
    panel.keyDispatcher = [&](const platform::KeyInput& key) {
        return dispatchLauncherPanelKeyEvent(launcherKeyEvent(key), target, &view.interaction());
    };
    panel.resize(548, 600);
    panel.show();
    panel.activateWindow();
    QApplication::processEvents();
    view.prepareForPresentation();
    view.model().applySnapshot(applications(static_cast<int>(state.range(0))), {}, false);
    view.interaction().openSearch();
    auto& field = view.searchField();
    auto& grid = view.collectionView();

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
    const auto send = [&field](const Key& key) {
        QKeyEvent press(QEvent::KeyPress, key.key, Qt::NoModifier, key.text);
        QApplication::sendEvent(&field, &press);
    };
    // The lists are prepared when the applications arrive, not at a keystroke.
    for (const auto& key : script)
        send(key);
    std::size_t next = 0;
    std::vector<double> keystrokes;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        send(script[next++ % script.size()]);
        grid.repaint();
        keystrokes.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    // The median keystroke, beside Google Benchmark's mean: clearing the query (every
    // application again) costs more than narrowing it.
    std::nth_element(keystrokes.begin(), keystrokes.begin() + keystrokes.size() / 2,
                     keystrokes.end());
    state.counters["median_ms"] = keystrokes[keystrokes.size() / 2];
    panel.setContentView(nullptr);
}
BENCHMARK(BM_SearchKeystrokeToRepaintedGrid)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
