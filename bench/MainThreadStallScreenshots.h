#pragma once

// The headless screenshot saver (a display nobody sees, a PNG of every screen every few seconds)
// on a 1920x1080 screen that changes before every capture, so that every capture writes: the
// longest and the median main-thread turn of a capture in CPU time (goal under 50 ms; it was
// 121-392 ms of wall time with the encoding in the turn), the median time until the picture is
// written, off the main thread, and the resident size above the resting one while capturing, in
// MiB. The saver runs in a child of this program on an X server of its own, since this program's
// toolkit already sits on the smaller display the other rows share.
// Measured (clang Release, 8 cores at a load of 12, medians of five runs): longest turn 9.5 ms,
// median 2.1 ms, written after 165 ms, 25 MiB (before, the encoding in the turn: longest
// 132-137 ms, median 120-125 ms, 25 MiB).

#include "app/ScreenCapture.h"
#include "platform/core/RealScheduler.h"
#include "platform/core/ServiceSlot.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"

#include "BenchGoal.h"
#include "BenchPeakMemory.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarvello::bench::screenshots {

// Set in the child: the file its figures go to.
constexpr const char* childFiguresVariable = "TARVELLO_SCREENSHOT_BENCH_FIGURES";
constexpr int captures = 12;

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double medianOf(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A screen as busy as a desktop's: a gradient and rows of text, all of it new at every frame.
class ChangingScreen final : public QWidget {
public:
    ChangingScreen() { setWindowFlags(Qt::FramelessWindowHint); }
    void nextFrame() {
        ++frame_;
        repaint();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor::fromHsv((frame_ * 37) % 360, 120, 220));
        gradient.setColorAt(1, QColor::fromHsv((frame_ * 37 + 180) % 360, 160, 90));
        painter.fillRect(rect(), gradient);
        for (int y = 20; y < height(); y += 24) {
            painter.drawText(10, y,
                             QStringLiteral("frame %1, row %2: the quick brown fox jumps "
                                            "over the lazy dog %3")
                                 .arg(frame_)
                                 .arg(y / 24)
                                 .arg(frame_ * y));
        }
    }

private:
    int frame_ = 0;
};

// Only in the child, which runs nothing else: the saver on the child's own display.
void BM_HeadlessScreenshotSaverChild(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "MainThreadStallBench";
    static char* argv[] = {name, nullptr};
    // Left to the process's end, as the shared display's application is.
    auto* application = new QApplication(argc, argv);
    (void)application;
    auto scheduler = std::make_shared<platform::RealScheduler>();
    platform::ScopedServiceOverride<platform::Scheduler> installed(scheduler);
    ChangingScreen screen;
    screen.setGeometry(QGuiApplication::primaryScreen()->geometry());
    screen.show();
    const auto waitFor = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents();
            scheduler->runDueMainWork();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    if (!waitFor([&] { return screen.windowHandle() && screen.windowHandle()->isExposed(); })) {
        state.SkipWithError("the screen's window was never shown");
        return;
    }
    tarvello::testing::TemporaryFolder folder;
    std::vector<double> turns;
    std::vector<double> writes;
    double peak = 0;
    for (auto _ : state) {
        // A tick of its own timer never comes within the run.
        ScreenCapture capture(QString::fromStdString(folder.path()), 3'600'000);
        peak = peakAboveResting([&] {
            while (static_cast<int>(turns.size()) < captures) {
                screen.nextFrame();
                QApplication::processEvents();
                int written = -1;
                const auto start = std::chrono::steady_clock::now();
                const double cpu = threadCpuMilliseconds();
                const bool taken = capture.captureNow([&](int count) { written = count; });
                const double turn = threadCpuMilliseconds() - cpu;
                if (!waitFor([&] { return !taken || written >= 0; })) {
                    return;
                }
                // The start's first capture may have been in the way: that one is not counted.
                if (taken && written > 0) {
                    turns.push_back(turn);
                    writes.push_back(std::chrono::duration<double, std::milli>(
                                         std::chrono::steady_clock::now() - start)
                                         .count());
                }
            }
        });
    }
    std::ofstream figures(std::getenv(childFiguresVariable));
    figures << "captures " << turns.size() << "\n"
            << "longest_main_turn_cpu_ms "
            << (turns.empty() ? 0 : *std::max_element(turns.begin(), turns.end())) << "\n"
            << "median_main_turn_cpu_ms " << medianOf(turns) << "\n"
            << "median_written_after_ms " << medianOf(writes) << "\n"
            << "peak_above_resting_mib " << peak << "\n";
}
inline const bool childRegistered =
    std::getenv(childFiguresVariable) &&
    benchmark::RegisterBenchmark("BM_HeadlessScreenshotSaverChild", BM_HeadlessScreenshotSaverChild)
        ->Iterations(1);

// This program again, running only the child's row on `display`; its figures, empty if it failed.
std::map<std::string, double> runChild(const std::string& display) {
    tarvello::testing::TemporaryFolder folder;
    const std::string figures = folder / "figures.txt";
    std::vector<std::string> environment{std::string(childFiguresVariable) + "=" + figures,
                                         "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"};
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable(*entry);
        if (variable.rfind("DISPLAY=", 0) != 0 && variable.rfind("QT_QPA_PLATFORM=", 0) != 0) {
            environment.push_back(variable);
        }
    }
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--benchmark_filter=^BM_HeadlessScreenshotSaverChild";
    std::vector<char*> argv{program.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    std::map<std::string, double> values;
    int status = 0;
    if (!spawned || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return values;
    }
    std::ifstream in(figures);
    std::string key;
    double value = 0;
    while (in >> key >> value) {
        values[key] = value;
    }
    return values;
}

void BM_HeadlessScreenshotSaver(benchmark::State& state) {
    tarvello::testing::XvfbServer server({"1920x1080x24"});
    if (!server.display()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    std::map<std::string, double> figures;
    for (auto _ : state) {
        figures = runChild(*server.display());
    }
    if (figures["captures"] < captures) {
        state.SkipWithError("the saver's child did not write its pictures");
        return;
    }
    for (const auto& [figure, value] : figures) {
        state.counters[figure] = value;
    }
}
BENCHMARK(BM_HeadlessScreenshotSaver)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
inline const std::string saverRun = "BM_HeadlessScreenshotSaver/iterations:1/real_time";
inline const Goal saverTurnGoal{saverRun, counterAtMost("longest_main_turn_cpu_ms", 50)};
inline const Goal saverPeakGoal{saverRun, counterAtMost("peak_above_resting_mib", 300)};

} // namespace tarvello::bench::screenshots
