#pragma once

#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace tarvello::testing {

// The program's tile sits in the middle of the simulated Dock at the bottom of the 1440 x 900
// screen; the Launcher opens above it. Its middle: glass, sidebar and grid give many colours,
// the empty screen one.
inline std::size_t colourCountAboveTheTile(const QImage& screen) {
    if (screen.size() != QSize(1440, 900)) {
        return 0;
    }
    std::set<QRgb> colours;
    for (int y = 300; y < 760; y += 3) {
        for (int x = 500; x < 940; x += 3) {
            colours.insert(screen.pixel(x, y));
        }
    }
    return colours.size();
}

inline bool showsTheLauncherAboveTheTile(const QImage& screen) {
    return colourCountAboveTheTile(screen) > 10;
}

// The program's output as it arrives, for the test's thread.
class SharedOutput final {
public:
    void update(const std::string& output) {
        std::lock_guard lock(mutex_);
        output_ = output;
    }
    bool contains(const std::string& text) const { return count(text) > 0; }
    std::string text() const {
        std::lock_guard lock(mutex_);
        return output_;
    }
    std::size_t count(const std::string& text) const {
        std::lock_guard lock(mutex_);
        std::size_t found = 0;
        for (auto at = output_.find(text); at != std::string::npos;
             at = output_.find(text, at + text.size())) {
            ++found;
        }
        return found;
    }

private:
    mutable std::mutex mutex_;
    std::string output_;
};

// One run of the program on a scenario's simulated desktop, on one offscreen 1440 x 900 screen
// whose pictures it writes every few seconds.
class DockProgramRun : public ::testing::Test {
protected:
    using Clock = std::chrono::steady_clock;

    TemporaryFolder folder;
    std::map<std::string, std::string> environment = normalRuntimeEnvironment(folder.path(), true);
    std::string program = ownProgramPath(folder.path());
    std::string picture = folder / "Screenshots/screen-1.png";
    SharedOutput output;
    std::atomic<bool> done{false};
    std::future<ProgramResult> first;

    explicit DockProgramRun(const std::string& scenario) {
        std::ofstream(folder / "screens.json") << oneMainScreen;
        environment["QT_QPA_PLATFORM"] = "offscreen:configfile=" + (folder / "screens.json");
        environment["TARVELLO_SCREENSHOT_FOLDER"] = folder / "Screenshots";
        environment["TARVELLO_DESKTOP_SCENARIO"] = fixturePath(scenario);
    }
    ~DockProgramRun() override {
        done = true;
        if (first.valid()) {
            first.wait();
        }
    }

    // Starts the first program; it runs until the test is done (then SIGTERM) or 240 s pass.
    void startProgram() {
        first = std::async(std::launch::async, [this] {
            return runProgram(
                program, {}, environment, 240,
                [this](const ProgramResult& soFar) {
                    output.update(soFar.standardOutput);
                    return done.load();
                },
                SIGTERM);
        });
    }
    bool hasEnded() {
        return first.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready;
    }
    // Until the program says `text` or ends; a generous bound for a loaded machine.
    bool awaitOutput(const std::string& text) {
        const auto deadline = Clock::now() + std::chrono::seconds(90);
        while (!output.contains(text) && Clock::now() < deadline && !hasEnded()) {
        }
        return output.contains(text);
    }
    // The second picture written from now on: it was begun after the screen had changed.
    QImage awaitPicture() {
        int written = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(90);
        std::error_code error;
        auto previous = std::filesystem::last_write_time(picture, error);
        while (written < 2 && Clock::now() < deadline && !hasEnded()) {
            auto time = std::filesystem::last_write_time(picture, error);
            if (!error && time != previous) {
                previous = time;
                ++written;
            }
        }
        return QImage(QString::fromStdString(picture));
    }
    // Every picture written from now on until one shows what `wanted` asks for, or the program
    // says `until` (its last picture is still looked at) or ends; the last one seen.
    QImage awaitPictureWhere(const std::function<bool(const QImage&)>& wanted,
                             const std::string& until) {
        const auto deadline = Clock::now() + std::chrono::seconds(90);
        std::error_code error;
        auto previous = std::filesystem::last_write_time(picture, error);
        QImage seen;
        while (Clock::now() < deadline && !hasEnded()) {
            bool last = !until.empty() && output.contains(until);
            auto time = std::filesystem::last_write_time(picture, error);
            if (!error && time != previous) {
                previous = time;
                seen = QImage(QString::fromStdString(picture));
                if (wanted(seen)) {
                    return seen;
                }
            }
            if (last) {
                break;
            }
        }
        return seen;
    }
    void keep(const QImage& screen, const std::string& name) {
        const auto kept = std::filesystem::path(buildDirectory()) / "test-output" / "e2e" / name;
        std::filesystem::create_directories(kept.parent_path());
        screen.save(QString::fromStdString(kept.string()));
    }
    ProgramResult finish() {
        done = true;
        return first.get();
    }
};

} // namespace tarvello::testing
