// The sidebar of a running application selected in the Launcher: its windows, actions, four
// recommended commands out of 2,000 harvested ones (200 of them with stored usage in a real
// store) and its menu bar, rebuilt as every sidebar reload does.

#include "launcher/commands/LauncherSidebarRows.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/SimulatedDesktop.h"
#include "storage/LocalDataKey.h"
#include "storage/database/TarvelloSettingsDatabase.h"
#include "tracking/Application.h"
#include "tracking/Applications.h"
#include "tracking/Window.h"
#include "tracking/Windows.h"

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

using namespace tarvello;
namespace fs = std::filesystem;

constexpr int menuCount = 20;
constexpr int commandsPerMenu = 100;
constexpr int usedCommands = 200;
const std::string editor = "/Applications/Editor.app";

std::vector<LauncherAXMenuNode> harvestedMenuBar() {
    std::vector<LauncherAXMenuNode> roots;
    for (int menu = 0; menu < menuCount; ++menu) {
        LauncherAXMenuNode node;
        node.title = "Menu " + std::to_string(menu);
        node.id = "node::" + editor + "::" + std::to_string(menu);
        for (int index = 0; index < commandsPerMenu; ++index) {
            LauncherAXMenuNode leaf;
            leaf.title = "Command " + std::to_string(index);
            leaf.id = editor + "::" + std::to_string(menu) + "." + std::to_string(index);
            leaf.menuPathDescription = node.title;
            leaf.command = LauncherAXMenuCommandItem{
                leaf.id, {editor, node.title + " > " + leaf.title}, leaf.title, node.title, "",
                true};
            node.children.push_back(std::move(leaf));
        }
        roots.push_back(std::move(node));
    }
    return roots;
}

struct SidebarWorld {
    SidebarWorld() {
        root = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bench-data" /
               "sidebar-rows";
        fs::remove_all(root);
        platform::Desktop::serviceSlot().replace(desktop);
        desktop->launchApplication(
            {.processIdentifier = 501,
             .bundleIdentifier = "co.editor",
             .bundlePath = editor,
             .windows = {{.number = 1, .title = "One"}, {.number = 2, .title = "Two"}}});
        Applications::serviceSlot().replace(std::make_shared<Applications>());
        auto application =
            Application::make(platform::Workspace::current().runningApplication(501));
        for (std::uint32_t id : {1u, 2u}) {
            auto window = Window::make(application, id, desktop->windowElement(id), "Window");
            application->windowsStorage.storage[id] = window;
            Windows::shared().storage[id] = window;
        }
        Applications::shared().storage[501] = application;

        LocalDataKey key{};
        key.fill(0x3c);
        LocalDataKeyCache::shared()->store(key);
        database = std::make_shared<TarvelloSettingsDatabase>(
            platform::URL::fileURL((root / "store" / "Tarvello.sqlite3").string()));
        TarvelloSettingsDatabase::serviceSlot().replace(database);
        for (int index = 0; index < usedCommands; ++index) {
            database->recordMenuCommandUsage(editor, "Menu " + std::to_string(index % menuCount) +
                                                         " > Command " +
                                                         std::to_string(index / menuCount));
        }
        item.name = "Editor";
        item.target = LauncherApplicationTarget::installedApplication(editor);
        item.bundleIdentifier = "co.editor";
        item.runningState = LauncherApplicationItem::RunningState::currentSpaceWindow;
    }

    fs::path root;
    std::shared_ptr<platform::SimulatedDesktop> desktop = platform::SimulatedDesktop::make();
    std::shared_ptr<TarvelloSettingsDatabase> database;
    LauncherApplicationItem item;
    std::vector<LauncherAXMenuNode> roots = harvestedMenuBar();
};

void BM_SidebarRowsOfARunningApplication(benchmark::State& state) {
    static SidebarWorld world;
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = buildLauncherSidebarRows(LauncherContentTab::applications, world.item, std::nullopt,
                                        {}, {}, world.roots, {}, false, false)
                   .size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SidebarRowsOfARunningApplication)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
// The stored usage is read on the database's queue: its CPU counts.
const bench::Goal rowsGoal{"BM_SidebarRowsOfARunningApplication/process_time",
                           bench::cpuTimeUnder(5ms)};

} // namespace

BENCHMARK_MAIN();
