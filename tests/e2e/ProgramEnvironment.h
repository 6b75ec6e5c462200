#pragma once

#include "platform/fs/AtomicFile.h"
#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestDesktop.h"
#include "support/TestPaths.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <pwd.h>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarvello::testing {

inline std::optional<std::string> passwordDatabaseHome() {
    const passwd* entry = getpwuid(getuid());
    if (entry == nullptr || entry->pw_dir == nullptr) {
        return std::nullopt;
    }
    return std::string(entry->pw_dir);
}

// What the program needs to start headless, with HOME at the real login home so that the
// runtime guard accepts a normal launch whatever HOME the test runner has, and the tests' own
// fonts.
inline std::map<std::string, std::string> offscreenEnvironment() {
    std::map<std::string, std::string> environment{{"QT_QPA_PLATFORM", "offscreen"}};
    for (const char* name :
         {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "FONTCONFIG_FILE"}) {
        if (const char* value = std::getenv(name)) {
            environment[name] = value;
        }
    }
    if (auto home = passwordDatabaseHome()) {
        environment["HOME"] = *home;
    }
    return environment;
}

// A normal launch whose settings, data, caches and local sockets stay in `folder`; with
// `setupCompleted` an earlier run finished the first-run setup.
inline std::map<std::string, std::string> normalRuntimeEnvironment(const std::string& folder,
                                                                   bool setupCompleted) {
    auto environment = offscreenEnvironment();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        std::filesystem::create_directories(folder + "/" + name);
        environment[name] = folder + "/" + name;
    }
    std::filesystem::create_directories(folder + "/runtime");
    std::filesystem::permissions(folder + "/runtime", std::filesystem::perms::owner_all);
    environment["XDG_RUNTIME_DIR"] = folder + "/runtime";
    if (setupCompleted) {
        auto domain = folder + "/XDG_CONFIG_HOME/co.morvane.Tarvello";
        std::filesystem::create_directories(domain);
        std::ofstream(domain + "/co.morvane.Tarvello.plist")
            << R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>TarvelloInitialSetupPhaseV1</key><string>completed</string>
</dict></plist>
)";
    }
    return environment;
}

// The data folder of a run on the test desktop: desktop entries for the applications the runs
// start, and of the machine only what names and draws files and icons. The machine's own desktop
// entries and their defaults stay out of reach.
inline std::string x11RunDataFolder(const std::string& folder) {
    auto data = folder + "/XDG_DATA_DIRS";
    std::filesystem::create_directories(data + "/applications");
    for (const char* shared : {"mime", "icons", "pixmaps", "glib-2.0"}) {
        std::error_code ignored;
        std::filesystem::create_directory_symlink(std::string("/usr/share/") + shared,
                                                  data + "/" + shared, ignored);
    }
    std::ofstream(data + "/applications/xterm.desktop")
        << "[Desktop Entry]\nType=Application\nName=XTerm\nExec=xterm\nIcon=mini.xterm\n"
           "StartupWMClass=XTerm\n";
    std::ofstream(data + "/applications/gtk3-widget-factory.desktop")
        << "[Desktop Entry]\nType=Application\nName=Widget Factory\nExec=gtk3-widget-factory\n"
           "Icon=gtk3-widget-factory\n";
    return data;
}

// A set-up user's normal run on the test desktop, the X11 desktop forced as on a session that
// does not say it is one.
inline std::map<std::string, std::string>
x11RunEnvironment(const TemporaryFolder& folder, const TestDesktop& desktop, bool withSessionBus) {
    auto environment = normalRuntimeEnvironment(folder.path(), true);
    environment["QT_QPA_PLATFORM"] = "xcb";
    environment["DISPLAY"] = desktop.display();
    environment["XDG_DATA_DIRS"] = x11RunDataFolder(folder.path());
    // A session's bus with its accessibility bus, without which the program is not trusted and
    // the bar shows the permission notice in place of the windows; the calendar service stays out.
    if (withSessionBus) {
        environment["DBUS_SESSION_BUS_ADDRESS"] = desktop.busAddress();
        environment["TARVELLO_CALENDAR_STORE"] = "simulated";
    }
    environment["TARVELLO_SCREENSHOT_FOLDER"] = folder / "Screenshots";
    return environment;
}

// The program under a path of the test's own, in `folder` (a hard link, else a copy): a normal
// launch hands itself to any running copy of its executable, so programs that tests start side by
// side, in this build or another run of it, must not share one.
inline std::string ownProgramPath(const std::string& folder) {
    auto path = folder + "/tarvello";
    std::error_code error;
    std::filesystem::create_hard_link(programPath("tarvello"), path, error);
    if (error) {
        std::filesystem::copy_file(programPath("tarvello"), path, error);
    }
    return path;
}

// The /proc folders of the processes running `executable` now.
inline std::vector<std::filesystem::path> processesRunning(const std::string& executable) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            std::filesystem::read_symlink(entry.path() / "exe", error) == executable) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// The processes running `executable` now, one "pid: command line" each, for a failure message
// that names what a launch may have handed itself to.
inline std::string runningCopies(const std::string& executable) {
    std::string copies;
    for (const auto& process : processesRunning(executable)) {
        // A copy may end while it is read: no text then, not an exception.
        auto commandLine = platform::readFile(process / "cmdline").value_or("");
        std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
        copies += "\n  " + process.filename().string() + ": " + commandLine;
    }
    return copies.empty() ? " (no running copy of " + executable + ")"
                          : " (running copies of " + executable + ":" + copies + ")";
}

struct DemoRuntime {
    std::string root;
    std::string token;
    std::map<std::string, std::string> environment;
    std::vector<std::string> arguments;
};

// The run script's preparation: the tool makes the runtime under `temporary`, and the program
// is started in demo mode inside it.
inline DemoRuntime prepareDemoRuntime(const std::string& temporary) {
    auto environment = offscreenEnvironment();
    environment["TMPDIR"] = temporary;
    auto prepared = runProgram(programPath("tarvello-demo-runtime"), {}, environment);
    EXPECT_EQ(prepared.exitCode, 0) << prepared.standardError;
    std::istringstream lines(prepared.standardOutput);
    DemoRuntime runtime;
    std::getline(lines, runtime.root);
    std::getline(lines, runtime.token);
    runtime.environment = offscreenEnvironment();
    runtime.environment.insert_or_assign("HOME", runtime.root);
    for (const auto& [name, value] :
         std::map<std::string, std::string>{{"TARVELLO_DEMO_ISOLATED", "1"},
                                            {"TARVELLO_ISOLATED_RUNTIME_HOME", runtime.root},
                                            {"CFFIXED_USER_HOME", runtime.root},
                                            {"TMPDIR", runtime.root + "/TemporaryItems"},
                                            {"XDG_CACHE_HOME", runtime.root + "/Caches"},
                                            {"TARVELLO_DEMO_RUN_TOKEN", runtime.token}}) {
        runtime.environment[name] = value;
    }
    runtime.arguments = {"--tarvello-demo-mode", "--tarvello-demo-run-token=" + runtime.token};
    return runtime;
}

// A demo runtime in `folder` on the offscreen toolkit with these screens (its configuration
// JSON), saving a picture of each screen every few seconds as Screenshots/screen-<n>.png.
inline DemoRuntime prepareScreenshotRuntime(const std::string& folder, const std::string& screens) {
    std::ofstream(folder + "/screens.json") << screens;
    auto runtime = prepareDemoRuntime(folder);
    runtime.environment["QT_QPA_PLATFORM"] = "offscreen:configfile=" + folder + "/screens.json";
    runtime.environment["TARVELLO_SCREENSHOT_FOLDER"] = folder + "/Screenshots";
    return runtime;
}

inline constexpr const char* oneMainScreen =
    R"({"screens": [{"name": "Main", "x": 0, "y": 0, "width": 1440, "height": 900,
                     "logicalDpi": 96, "dpr": 1}]})";

// What a picture of the screen must show before a test takes it.
using PictureCheck = std::function<bool(const QImage&)>;

// Holds once the program printed `marker` and then wrote `picture` showing the screen as it
// stands well after what the marker tells. A picture is written when its capture ends, and on a
// loaded machine a capture begun before the program had drawn what the marker tells can end more
// than a second after it. So with `shows`, a picture written more than a second after the marker
// is taken only once it shows that, else the next one is awaited; without, the second picture
// written after the marker is taken: it was begun after the first was written, when the program
// had long had its turn to draw.
inline ProgramReadiness picturedAfter(std::string marker, std::string picture,
                                      PictureCheck shows = {}) {
    using Time = std::filesystem::file_time_type;
    struct Progress {
        std::optional<Time> markerSeenAt;
        std::optional<Time> lastWritten;
        int picturesSinceMarker = 0;
    };
    auto progress = std::make_shared<Progress>();
    return [=](const ProgramResult& soFar) {
        auto& seen = *progress;
        if (!seen.markerSeenAt) {
            if (soFar.standardOutput.find(marker) != std::string::npos) {
                seen.markerSeenAt = Time::clock::now();
            }
            return false;
        }
        std::error_code error;
        auto written = std::filesystem::last_write_time(picture, error);
        if (error || written <= *seen.markerSeenAt || written == seen.lastWritten) {
            return false;
        }
        seen.lastWritten = written;
        ++seen.picturesSinceMarker;
        if (!shows) {
            return seen.picturesSinceMarker >= 2;
        }
        QImage image;
        return written > *seen.markerSeenAt + std::chrono::seconds(1) &&
               image.load(QString::fromStdString(picture)) && shows(image);
    };
}

// The demo Launcher panel stands 6 points in and 48 up from the lower left of a 1440 x 900
// screen, 548 x 600. The colours its grid area holds: tiles with icons and titles give many, an
// empty or missing panel one or a few.
inline std::size_t launcherGridColourCount(const QImage& screen) {
    if (screen.size() != QSize(1440, 900)) {
        return 0;
    }
    const QRect panel(6, 900 - 48 - 600, 548, 600);
    std::set<QRgb> colours;
    for (int y = panel.top() + 60; y < panel.top() + 540; y += 3) {
        for (int x = panel.left() + 20; x < panel.left() + 380; x += 3) {
            colours.insert(screen.pixel(x, y));
        }
    }
    return colours.size();
}

// The colours of the panel's sidebar, right of the grid, over its first rows: their symbols and
// titles give many, an empty sidebar only its card's fill.
inline std::size_t launcherSidebarColourCount(const QImage& screen) {
    if (screen.size() != QSize(1440, 900)) {
        return 0;
    }
    const QRect panel(6, 900 - 48 - 600, 548, 600);
    std::set<QRgb> colours;
    for (int y = panel.top() + 55; y < panel.top() + 200; y += 2) {
        for (int x = panel.left() + 392; x < panel.left() + 530; x += 2) {
            colours.insert(screen.pixel(x, y));
        }
    }
    return colours.size();
}

} // namespace tarvello::testing
