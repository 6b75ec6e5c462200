// What outside inputs that once stalled the main thread cost it now, and the memory they take.
// A clipboard holding 100 MB of text offered by xclip, which announces no size and answers
// nobody else while a transfer is open: the time of one read of the clipboard, as the Stash
// makes it on the main thread (goal 100 ms). The desktop's entries with one of 20 MB among
// 2,000 ordinary ones: the time of one read of them, as the Launcher's catalog makes it off the
// main thread, and the name that reaches the main thread (goal: under 1 s, no name longer than
// 1,024 bytes). Stash rows repainting their file icons: the time of one icon's draw (goal
// 100 µs; it was a disk look-up of 65-708 µs each). Each peak is the resident size above the
// resting one, in MiB (goal under 300 MiB).
// Measured (GCC Release, shared machine): clipboard read 8.8 ms, 1.5 MiB (the offer dropped once
// two chunks were counted); entries 130 ms, 3.3 MiB (the huge one left out unread); icon draw
// 0.4 µs.
#include "platform/desktop/FileIcons.h"
#include "platform/linux/LinuxDesktopEntries.h"
#include "platform/ui/QtFileIconSource.h"
#include "platform/ui/QtPasteboard.h"
#include "stash/StashIcon.h"
#include "stash/views/StashIconPainter.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"

#include "BenchGoal.h"
#include "BenchPeakMemory.h"
#include "BenchToolkitDisplay.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

namespace {

using namespace tarvello;
using bench::peakAboveResting;
using bench::statusMebibytes;

bench::ToolkitDisplay& stallBenchDisplay() {
    static char name[] = "MainThreadStallBench";
    return bench::ToolkitDisplay::shared(name);
}
constexpr std::int64_t mebibyte = 1024 * 1024;

bool clipboardHasOwner() {
    auto* x = xcb_connect(nullptr, nullptr);
    bool owned = false;
    auto* atom = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, 9, "CLIPBOARD"), nullptr);
    if (atom) {
        auto* owner =
            xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, atom->atom), nullptr);
        owned = owner && owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
        std::free(atom);
    }
    xcb_disconnect(x);
    return owned;
}

// xclip holding a file's text on the clipboard until this goes, stopped by its process id.
class XclipOwner {
public:
    explicit XclipOwner(const std::string& file) {
        char program[] = "xclip";
        char quiet[] = "-quiet";
        char selection[] = "-selection";
        char clipboard[] = "clipboard";
        char in[] = "-i";
        std::string path = file;
        char* argv[] = {program, quiet, selection, clipboard, in, path.data(), nullptr};
        if (posix_spawnp(&pid_, "xclip", nullptr, nullptr, argv, environ) != 0) {
            pid_ = -1;
            return;
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!clipboardHasOwner() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~XclipOwner() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    XclipOwner(const XclipOwner&) = delete;
    XclipOwner& operator=(const XclipOwner&) = delete;

    bool isOwning() const { return pid_ > 0 && clipboardHasOwner(); }

private:
    pid_t pid_ = -1;
};

void BM_ClipboardReadWithXclipOwner(benchmark::State& state) {
    auto& display = stallBenchDisplay();
    if (!display.application) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    tarvello::testing::TemporaryFolder folder;
    auto file = folder / "offer.txt";
    {
        std::ofstream out(file);
        std::string block(mebibyte, 'x');
        for (std::int64_t written = 0; written < state.range(0); written += mebibyte) {
            out << block;
        }
    }
    XclipOwner owner(file);
    if (!owner.isOwning()) {
        state.SkipWithError("xclip did not take the clipboard");
        return;
    }
    QApplication::processEvents();
    platform::QtPasteboard pasteboard;
    double peak = 0;
    for (auto _ : state) {
        peak = peakAboveResting([&] { benchmark::DoNotOptimize(pasteboard.items()); });
    }
    state.counters["offer_mib"] = static_cast<double>(state.range(0)) / mebibyte;
    state.counters["peak_above_resting_mib"] = peak;
}
constexpr std::int64_t clipboardText = 100 * mebibyte;
// Each read a new owner: one that a read left stuck answers no later one.
BENCHMARK(BM_ClipboardReadWithXclipOwner)
    ->Arg(clipboardText)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
const std::string clipboardRun =
    "BM_ClipboardReadWithXclipOwner/" + std::to_string(clipboardText) + "/iterations:1/real_time";
const bench::Goal clipboardTimeGoal{clipboardRun,
                                    bench::realTimeUnder(std::chrono::milliseconds(100))};
const bench::Goal clipboardPeakGoal{clipboardRun,
                                    bench::counterAtMost("peak_above_resting_mib", 300)};

void BM_DesktopEntriesWithAHugeOne(benchmark::State& state) {
    tarvello::testing::TemporaryFolder folder;
    auto applications = folder.makeFolder("data/applications");
    folder.makeFolder("home/applications");
    std::ofstream(applications + "/huge.desktop")
        << "[Desktop Entry]\nType=Application\nExec=true\nName=" << std::string(20 * mebibyte, 'h')
        << "\n";
    for (std::int64_t index = 0; index < state.range(0); ++index) {
        std::ofstream(applications + "/app" + std::to_string(index) + ".desktop")
            << "[Desktop Entry]\nType=Application\nExec=true\nName=App " << index
            << "\nComment=An ordinary application\n";
    }
    // GLib reads the folders' names once per process.
    setenv("XDG_DATA_DIRS", (folder / "data").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "home").c_str(), 1);
    std::size_t longestName = 0;
    std::size_t count = 0;
    double peak = 0;
    for (auto _ : state) {
        peak = peakAboveResting([&] {
            auto entries = platform::shownDesktopEntries();
            count = entries.size();
            for (const auto& entry : entries) {
                longestName = std::max(longestName, entry.name.size());
            }
        });
    }
    state.counters["entries"] = static_cast<double>(count);
    state.counters["longest_name_bytes"] = static_cast<double>(longestName);
    state.counters["peak_above_resting_mib"] = peak;
}
constexpr std::int64_t ordinaryEntries = 2000;
BENCHMARK(BM_DesktopEntriesWithAHugeOne)
    ->Arg(ordinaryEntries)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
const std::string entriesRun =
    "BM_DesktopEntriesWithAHugeOne/" + std::to_string(ordinaryEntries) + "/iterations:1/real_time";
const bench::Goal entriesTimeGoal{entriesRun, bench::realTimeUnder(std::chrono::seconds(1))};
const bench::Goal entriesNameGoal{entriesRun, bench::counterAtMost("longest_name_bytes", 1024)};
const bench::Goal entriesPeakGoal{entriesRun, bench::counterAtMost("peak_above_resting_mib", 300)};

void BM_StashFileIconRepaint(benchmark::State& state) {
    auto& display = stallBenchDisplay();
    if (!display.application) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    platform::FileIconSource::serviceSlot().replace(std::make_shared<platform::QtFileIconSource>());
    tarvello::testing::TemporaryFolder folder;
    auto path = folder / "report.pdf";
    std::ofstream(path) << "%PDF-1.4\n";
    auto icon = StashIcon::fileIcon(path);
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    drawStashIcon(painter, icon, QRectF(0, 0, 32, 32), Qt::black); // the row's first paint
    for (auto _ : state) {
        drawStashIcon(painter, icon, QRectF(0, 0, 32, 32), Qt::black);
    }
}
BENCHMARK(BM_StashFileIconRepaint)->Unit(benchmark::kMicrosecond);
const bench::Goal repaintGoal{"BM_StashFileIconRepaint",
                              bench::cpuTimeUnder(std::chrono::microseconds(100))};

} // namespace

// A main of its own: the test build compiles this file apart from the batched ones, whose
// namespace directives the test headers here would trip over.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
