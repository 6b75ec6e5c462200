// Memory taken by outside input larger than what the program keeps: the desktop's list of
// recently used files at 50 MB and just under the size that is read, and a text of 100 MB (and
// one under the kept size) offered on the clipboard by another client of an X server. Each
// figure is the peak resident size above the resting one, in MiB: the kernel's peak is reset
// (/proc/self/clear_refs) just before the read. Target: under 100 MiB for each.
// Measured (GCC Release, shared machine): list of 50 MB 31.9 MiB (none read: the read stops past
// 16 MB), list of 15.75 MB 52.1 MiB (31,840 files), 100 MB clipboard text 1.4 MiB (dropped with
// one log line, its size asked first), 900 KB text read whole.
#include "platform/core/RealScheduler.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/linux/RecentlyUsedFiles.h"
#include "platform/ui/MainQueueBridge.h"
#include "platform/ui/QtPasteboard.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"

#include "BenchGoal.h"
#include "BenchPeakMemory.h"
#include "BenchToolkitDisplay.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tarvello;
using bench::peakAboveResting;
using bench::statusMebibytes;

bench::ToolkitDisplay& clipboardBenchDisplay() {
    static char name[] = "OutsideInputMemoryBench";
    return bench::ToolkitDisplay::shared(name);
}
constexpr std::int64_t mebibyte = 1024 * 1024;
constexpr const char* ownerVariable = "TARVELLO_BENCH_CLIPBOARD_OWNER_BYTES";

// A list in the desktop's format, written block by block: as many files as fill `bytes`.
void writeRecentlyUsedList(const std::string& path, std::int64_t bytes) {
    std::ofstream list(path, std::ios::binary);
    list << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<xbel version=\"1.0\"\n"
            "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
            "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (std::int64_t index = 0; list.tellp() < bytes - 1024; ++index) {
        const std::string stamp = "2026-12-01T10:00:00.000000Z";
        list << "  <bookmark href=\"file:///home/me/Documents/report-" << index << ".txt\" added=\""
             << stamp << "\" modified=\"" << stamp << "\" visited=\"" << stamp
             << "\">\n    <info>\n      <metadata owner=\"http://freedesktop.org\">\n"
                "        <mime:mime-type type=\"text/plain\"/>\n"
                "        <bookmark:applications>\n"
                "          <bookmark:application name=\"Text Editor\" exec=\"&apos;editor "
                "%u&apos;\" modified=\""
             << stamp
             << "\" count=\"1\"/>\n        </bookmark:applications>\n      </metadata>\n"
                "    </info>\n  </bookmark>\n";
    }
    list << "</xbel>\n";
}

void BM_RecentlyUsedList(benchmark::State& state) {
    tarvello::testing::TemporaryFolder folder;
    const auto path = folder / "recently-used.xbel";
    writeRecentlyUsedList(path, state.range(0));
    std::size_t files = 0;
    double peak = 0;
    for (auto _ : state) {
        peak = peakAboveResting([&] { files = platform::readRecentlyUsedFiles(path).size(); });
    }
    state.counters["file_mib"] = static_cast<double>(state.range(0)) / mebibyte;
    state.counters["files_read"] = static_cast<double>(files);
    state.counters["peak_above_resting_mib"] = peak;
}
constexpr std::int64_t largeList = 50 * mebibyte;
constexpr std::int64_t listJustUnderTheLimit = platform::maximumRecentlyUsedFileSize - mebibyte / 4;
BENCHMARK(BM_RecentlyUsedList)
    ->Arg(largeList)
    ->Arg(listJustUnderTheLimit)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Under 100 MiB above the resting size, whatever the size of the outside input.
bench::Limit peakGoal() {
    return bench::counterAtMost("peak_above_resting_mib", 100);
}
std::string runOf(const char* benchmark, std::int64_t bytes) {
    return std::string(benchmark) + "/" + std::to_string(bytes) + "/iterations:1";
}
const bench::Goal largeListGoal{runOf("BM_RecentlyUsedList", largeList), peakGoal()};
const bench::Goal listUnderTheLimitGoal{runOf("BM_RecentlyUsedList", listJustUnderTheLimit),
                                        peakGoal()};

// The other client: this program started again, owning the clipboard of $DISPLAY with a text of
// the given size until it is stopped.
int runClipboardOwner(std::int64_t bytes) {
    int argc = 1;
    char name[] = "clipboard-owner";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    auto* data = new QMimeData;
    data->setData("text/plain;charset=utf-8", QByteArray(static_cast<qsizetype>(bytes), 'x'));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    std::printf("owning\n");
    std::fflush(stdout);
    return QGuiApplication::exec();
}

// The owner runs until this goes, stopped by its process id.
class ClipboardOwner {
public:
    explicit ClipboardOwner(std::int64_t bytes) {
        int output[2];
        if (pipe(output) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        const std::string variable = std::string(ownerVariable) + "=" + std::to_string(bytes);
        std::vector<std::string> environment{variable};
        for (char** entry = environ; *entry; ++entry) {
            environment.emplace_back(*entry);
        }
        std::vector<char*> envp;
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        char program[] = "/proc/self/exe";
        char* argv[] = {program, nullptr};
        if (posix_spawn(&pid_, program, &actions, nullptr, argv, envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        owning_ = pid_ > 0 && waitForLine(output[0], "owning\n");
        close(output[0]);
    }
    ~ClipboardOwner() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    bool isOwning() const { return owning_; }

private:
    // The owner says so once its offer stands; a loaded machine may take long for that.
    static bool waitForLine(int fd, const std::string& line) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (text.find(line) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 1000) <= 0) {
                continue;
            }
            char buffer[64];
            const auto count = read(fd, buffer, sizeof buffer);
            if (count <= 0) {
                return false;
            }
            text.append(buffer, static_cast<std::size_t>(count));
        }
        return text.find(line) != std::string::npos;
    }

    pid_t pid_ = -1;
    bool owning_ = false;
};

void BM_ClipboardTextOffer(benchmark::State& state) {
    auto& display = clipboardBenchDisplay();
    if (!display.application) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    ClipboardOwner owner(state.range(0));
    if (!owner.isOwning()) {
        state.SkipWithError("the clipboard owner did not start");
        return;
    }
    QApplication::processEvents();
    auto scheduler = std::make_shared<platform::RealScheduler>();
    platform::ScopedServiceOverride<platform::Scheduler> installedScheduler(scheduler);
    platform::MainQueueBridge bridge(scheduler);
    platform::QtPasteboard pasteboard;
    // Another program's offer is read once its owner answered, off the main thread.
    const auto unasked = pasteboard.changeCount();
    if (!pasteboard.items()) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (pasteboard.changeCount() == unasked && std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    std::size_t textBytes = 0;
    double peak = 0;
    for (auto _ : state) {
        peak = peakAboveResting([&] {
            auto items = pasteboard.items();
            textBytes = 0;
            for (const auto& item : items.value_or(std::vector<platform::PasteboardItem>{})) {
                if (auto text = item.data(platform::PasteboardTypes::string)) {
                    textBytes += text->size();
                }
            }
        });
    }
    state.counters["offer_mib"] = static_cast<double>(state.range(0)) / mebibyte;
    state.counters["text_bytes_read"] = static_cast<double>(textBytes);
    state.counters["peak_above_resting_mib"] = peak;
}
constexpr std::int64_t largeText = 100 * mebibyte;
constexpr std::int64_t keptText = 900 * 1024;
BENCHMARK(BM_ClipboardTextOffer)
    ->Arg(largeText)
    ->Arg(keptText)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
const bench::Goal largeTextGoal{runOf("BM_ClipboardTextOffer", largeText), peakGoal()};
const bench::Goal keptTextGoal{runOf("BM_ClipboardTextOffer", keptText), peakGoal()};
// A text under the kept size is read whole, or its figure measures nothing.
const bench::Goal keptTextReadGoal{runOf("BM_ClipboardTextOffer", keptText),
                                   bench::counterAtLeast("text_bytes_read", keptText)};

} // namespace

int main(int argc, char** argv) {
    if (const char* bytes = std::getenv(ownerVariable)) {
        return runClipboardOwner(std::atoll(bytes));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
