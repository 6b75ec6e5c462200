// One keystroke in the search field of the Launcher panel holding 2,000 applications, from the
// key event to the grid painted again: the panel's key dispatch, the field's editing, the
// search over the applications, the new entries, and the window's repaint of the grid and of
// whatever else the keystroke changed (the field).
//
// Then the program's own search path (the panel's search cache with the settings database's
// usage provider) at 2,000 and 100,000 names, 200 real queries typed one key at a time: median
// and 99th percentile per keystroke, the preparation of a list, resident memory once 100,000
// names are prepared, and the same keystrokes through `fzf --filter` side by side.
#include "LauncherBenchCatalog.h"
#include "launcher/panel/LauncherApplicationSearchCache.h"
#include "launcher/panel/LauncherContentInteraction.h"
#include "launcher/panel/LauncherPanelKeyDispatch.h"
#include "launcher/panel/views/LauncherContentViewHost.h"
#include "launcher/panel/views/LauncherPanel.h"
#include "launcher/panel/views/LauncherPanelContentView.h"
#include "launcher/panel/views/LauncherSearchField.h"
#include "launcher/panel/views/LauncherViewTestSupport.h"
#include "platform/core/RealScheduler.h"

#include <QApplication>
#include <QKeyEvent>

#include "BenchGoal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tarvello;
using tarvello::bench::median;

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
const bench::Goal repaintedGoal{"BM_SearchKeystrokeToRepaintedGrid/2000",
                                bench::counterAtMost("median_ms", 4)};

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
// Any keystroke repaints the grid within 4 ms, the first after a change too.
const bench::Goal firstAfterChangeGoal{"BM_FirstKeystrokeAfterChangedApplications/2000",
                                       bench::counterAtMost("median_ms", 4)};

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
// A change of the applications costs the main thread less than a frame.
const bench::Goal changeGoal{"BM_ChangedApplicationsOnTheMainThread/2000",
                             bench::counterAtMost("median_ms", 16)};

// ---- The program's search path ----

// What people type to find an application: prefixes, whole names, initials, words beyond ASCII
// and their ASCII spellings, two words, digits, and names no list holds: 200 queries.
const char* const realQueries =
    "s|sa|saf|safari|saf 1|te|term|terminal|termin|vs|vsc|vs code|visual|visual st|code|co|cod|"
    "no|not|notes|notes 9|ca|cal|calen|calendar|ph|pho|photo|photos|photo ed|mu|mus|music|"
    "music pl|ma|mai|mail|map|maps|pr|pro|prev|preview|ed|edi|editor|fi|fin|finder|to|too|tools|"
    "sy|syn|sync|cl|clo|cloud|cloud s|de|des|design|pl|pla|player|ba|bac|backup|mo|mon|monitor|"
    "he|hel|helper|re|rem|remote|rea|reader|of|off|office|vi|vie|viewer|ec|ecl|eclair|éclair|caf|"
    "cafe|café|lo|lod|lodz|łódź|str|strasse|straße|or|ore|oresund|øre|aer|ærø|se|sen|senor|señor|"
    "ub|uber|über|gr|gro|grosse|größe|ça|ca va|dia|día|sk|sko|skoda|škoda|ελ|ελλ|ελλάδα|по|поч|"
    "почта|日|日本|al|ala|aland|åland|cr|cre|creme|crème|na|nai|naive|naïve|xcode|firefox|chrome|"
    "slack|zoom|spotify|gimp|blender|vlc|steam|discord|telegram|signal|files|settings|system|"
    "software|disk|calc|clock|weather|contacts|camera|screenshot|text|pdf|display|keyboard|power|"
    "sft|trm|msc|clnd|phed|vsco|tmnl|sfr|1|12|42|300|2024|mail 3|maps 6|pro 1|tools 9|sync 4|"
    "ph ed|te pr|mu pl|re de|ba to|cl sy|st co|de st|safari mail";

std::vector<std::string> queries() {
    std::vector<std::string> list;
    std::stringstream all(realQueries);
    for (std::string query; std::getline(all, query, '|');)
        list.push_back(query);
    return list;
}

std::int64_t residentKilobytes() {
    return bench::statusKilobytes("VmRSS:");
}

double processMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The search cache of the program, on real threads, with a list prepared for `items`.
struct PreparedCache {
    std::shared_ptr<platform::RealScheduler> scheduler =
        std::make_shared<platform::RealScheduler>();
    platform::ScopedScheduler installed{scheduler};
    LauncherApplicationSearchCache cache;

    // Wall and CPU milliseconds until the lists a search and the empty query answer from are
    // ready: the catalog's items, and with them the application index's, which finds the same
    // applications again, as the program's panel holds both.
    std::pair<double, double> prepare(const std::vector<LauncherApplicationItem>& items) {
        const auto started = std::chrono::steady_clock::now();
        const auto cpu = processMilliseconds();
        // Held by the catalog and the index, as the program's panel holds its snapshot's and the
        // index's: shared, not copied (the same names serve as both here).
        const std::shared_ptr<const std::vector<LauncherApplicationItem>> shared(
            std::shared_ptr<const void>(), &items);
        cache.prepare(shared, shared, true);
        while (!cache.isPrepared(true) || !cache.isPrepared(false)) {
            scheduler->runDueMainWork();
            // Polled seldom: the polling is this harness's CPU, not the preparation's.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return {
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count(),
            processMilliseconds() - cpu};
    }
};

double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Each keystroke's wall time, and its CPU time on the typing thread, which the machine's load
// does not inflate.
struct Keystrokes {
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<std::string> typed;
};

// Every query typed one key at a time through the program's search path, each keystroke timed.
void typeEveryQuery(LauncherApplicationSearchCache& cache, const std::vector<std::string>& list,
                    Keystrokes& keystrokes) {
    for (const auto& query : list) {
        for (std::size_t length = 1; length <= query.size(); ++length) {
            // A key is a character: the bytes of one typed together.
            if (length < query.size() && (static_cast<unsigned char>(query[length]) & 0xC0) == 0x80)
                continue;
            const auto started = std::chrono::steady_clock::now();
            const auto cpu = threadMilliseconds();
            auto shown = cache.matching(query.substr(0, length), 40);
            keystrokes.cpu.push_back(threadMilliseconds() - cpu);
            keystrokes.wall.push_back(std::chrono::duration<double, std::milli>(
                                          std::chrono::steady_clock::now() - started)
                                          .count());
            benchmark::DoNotOptimize(shown);
            keystrokes.typed.push_back(query.substr(0, length));
        }
    }
}

void BM_ProgramKeystroke(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    auto& names = bench::catalog(count, bench::realisticOtherPercent(count));
    PreparedCache prepared;
    prepared.prepare(names.items);
    const auto list = queries();
    Keystrokes keystrokes;
    for (auto _ : state)
        typeEveryQuery(prepared.cache, list, keystrokes);
    // TARVELLO_BENCH_SLOW_KEYSTROKES=1 lists the keystrokes taking more than twice the median
    // CPU time.
    const auto& cpu = keystrokes.cpu;
    if (std::getenv("TARVELLO_BENCH_SLOW_KEYSTROKES")) {
        const double limit = 2 * median(cpu);
        for (std::size_t index = 0; index < cpu.size(); ++index) {
            if (cpu[index] > limit)
                std::fprintf(stderr, "slow keystroke %.3f ms CPU: \"%s\"\n", cpu[index],
                             keystrokes.typed[index].c_str());
        }
    }
    const auto& wall = keystrokes.wall;
    state.counters["queries"] = static_cast<double>(list.size());
    state.counters["median_ms"] = median(wall);
    state.counters["p99_ms"] = bench::percentile99(wall);
    state.counters["p99_over_median"] = bench::percentile99(wall) / median(wall);
    state.counters["cpu_median_ms"] = median(cpu);
    state.counters["cpu_p99_ms"] = bench::percentile99(cpu);
    state.counters["cpu_p99_over_median"] = bench::percentile99(cpu) / median(cpu);
}
BENCHMARK(BM_ProgramKeystroke)
    ->Arg(2000)
    ->Arg(100000)
    ->ArgName("names")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
const bench::Goal keystroke2000Goal{"BM_ProgramKeystroke/names:2000/iterations:3",
                                    bench::counterAtMost("median_ms", 0.05)};
const bench::Goal keystroke2000TailGoal{"BM_ProgramKeystroke/names:2000/iterations:3",
                                        bench::counterAtMost("p99_ms", 0.2)};
const bench::Goal keystroke100000Goal{"BM_ProgramKeystroke/names:100000/iterations:3",
                                      bench::counterAtMost("median_ms", 3)};
// The tail as a bound of its own: a keystroke's cost follows how many names its query matches,
// so with a median of a few hundredths of a millisecond no ratio to it stays steady (the run
// prints p99_over_median beside it, 4-7 on a quiet machine).
const bench::Goal keystroke100000TailGoal{"BM_ProgramKeystroke/names:100000/iterations:3",
                                          bench::counterAtMost("p99_ms", 1)};

// A new list of names prepared, as each new snapshot is, off the main thread.
void BM_ProgramPreparation(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    auto& names = bench::catalog(count, bench::realisticOtherPercent(count));
    std::vector<double> wall;
    std::vector<double> cpu;
    for (auto _ : state) {
        PreparedCache prepared;
        const auto [wallMs, cpuMs] = prepared.prepare(names.items);
        wall.push_back(wallMs);
        cpu.push_back(cpuMs);
    }
    state.counters["wall_ms"] = median(wall);
    state.counters["cpu_ms"] = median(cpu);
}
BENCHMARK(BM_ProgramPreparation)
    ->Arg(2000)
    ->Arg(100000)
    ->ArgName("names")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
const bench::Goal preparation2000Goal{"BM_ProgramPreparation/names:2000/iterations:3",
                                      bench::counterAtMost("cpu_ms", 20)};
const bench::Goal preparation100000Goal{"BM_ProgramPreparation/names:100000/iterations:3",
                                        bench::counterAtMost("cpu_ms", 1000)};

// Resident memory of the prepared list of 100,000 names: the names themselves (the catalog the
// program holds anyway) apart from what the search cache adds. Taken in a process of its own,
// this program started again over the same catalog: what the benchmarks before it left in the
// allocator, or loaded to show a panel, stays out of the figure.
constexpr const char* memoryAloneVariable = "TARVELLO_BENCH_MEMORY_ALONE";

// In that process: prints the resident kilobytes before preparing and after.
int measureMemoryAlone() {
    auto& names = bench::catalog(100000, bench::realisticOtherPercent(100000));
    const auto before = residentKilobytes();
    PreparedCache prepared;
    prepared.prepare(names.items);
    Keystrokes typed;
    typeEveryQuery(prepared.cache, {"saf", "lodz", "vs code"}, typed);
    std::printf("%lld %lld\n", static_cast<long long>(before),
                static_cast<long long>(residentKilobytes()));
    return 0;
}

void BM_ProgramMemory(benchmark::State& state) {
    bench::catalog(100000, bench::realisticOtherPercent(
                               100000)); // its folders and usage, which the other process reads
    const std::string command = std::string(memoryAloneVariable) + "=1 " +
                                bench::sharedStoreVariable + "='" + bench::usageStore().folder +
                                "' '" + std::filesystem::read_symlink("/proc/self/exe").string() +
                                "'";
    long long before = 0;
    long long after = 0;
    for (auto _ : state) {
        FILE* alone = popen(command.c_str(), "r");
        if (!alone || std::fscanf(alone, "%lld %lld", &before, &after) != 2) {
            if (alone)
                pclose(alone);
            state.SkipWithError("the measuring process gave no figures");
            return;
        }
        pclose(alone);
    }
    state.counters["resident_MB"] = static_cast<double>(after) / 1024;
    state.counters["names_MB"] = static_cast<double>(before) / 1024;
    state.counters["prepared_MB"] = static_cast<double>(after - before) / 1024;
}
BENCHMARK(BM_ProgramMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
const bench::Goal memoryGoal{"BM_ProgramMemory/iterations:1",
                             bench::counterAtMost("resident_MB", 150)};

// The same names and keystrokes through `fzf --filter` (every tenth query, for time), its
// start-up taken off; the ratio is fzf's median keystroke over the program's.
void BM_ProgramAgainstFzf(benchmark::State& state) {
    auto& names = bench::catalog(100000, bench::realisticOtherPercent(100000));
    if (std::system("command -v fzf >/dev/null") != 0) {
        state.SkipWithError("fzf is not installed");
        return;
    }
    std::vector<std::string> list;
    const auto all = queries();
    for (std::size_t index = 0; index < all.size(); index += 10)
        list.push_back(all[index]);
    PreparedCache prepared;
    prepared.prepare(names.items);
    std::vector<double> fzf;
    std::vector<double> ours;
    for (auto _ : state) {
        const double startup = bench::millisecondsOf("fzf --filter=x </dev/null >/dev/null; true");
        for (const auto& query : list) {
            for (std::size_t length = 1; length <= query.size(); ++length) {
                if (query.find('\'') != std::string::npos)
                    break;
                fzf.push_back(bench::millisecondsOf("fzf --filter='" + query.substr(0, length) +
                                                    "' <'" + names.namesFile +
                                                    "' >/dev/null; true") -
                              startup);
            }
        }
        Keystrokes typed;
        typeEveryQuery(prepared.cache, list, typed);
        ours.insert(ours.end(), typed.wall.begin(), typed.wall.end());
    }
    state.counters["fzf_median_ms"] = median(fzf);
    state.counters["ours_median_ms"] = median(ours);
    state.counters["fzf_over_ours"] = median(fzf) / median(ours);
}
BENCHMARK(BM_ProgramAgainstFzf)->Unit(benchmark::kMillisecond)->Iterations(1);
const bench::Goal fzfGoal{"BM_ProgramAgainstFzf/iterations:1",
                          bench::counterAtLeast("fzf_over_ours", 10)};

} // namespace

int main(int argc, char** argv) {
    if (std::getenv(memoryAloneVariable)) {
        return measureMemoryAlone();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
