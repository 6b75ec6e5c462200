#pragma once

#include "support/ChildProcesses.h"
#include "support/RealWaits.h"
#include "support/TemporaryFolder.h"
#include "support/TestDesktop.h"
#include "support/TestPaths.h"

#include "platform/atspi/AtSpiBus.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/fs/AtomicFile.h"
#include "platform/x11/X11InputStream.h"

#include "ProgramEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarvello::testing {

// Empty when it cannot be read: a process's file vanishes with the process, also mid-read.
inline std::string fileText(const std::string& path) {
    return platform::readFile(path).value_or("");
}

// The program in a user's X11 session on the test desktop, running beside the test, which drives
// the session with real keys meanwhile. Its outputs go to files in the test's folder; it is
// stopped by its process identifier when the test ends, after a failed assertion too.
class X11SessionProgram final {
public:
    // `settings`: entries of the user-defaults property list besides the finished setup.
    // `extraEnvironment` adds to the run's environment. `runThrough`, when given, is a program
    // and its first arguments that run the program in turn (and become it).
    X11SessionProgram(const TemporaryFolder& folder, TestDesktop& desktop,
                      const std::string& settings,
                      const std::map<std::string, std::string>& extraEnvironment = {},
                      const std::vector<std::string>& runThrough = {})
        : folder_(folder) {
        auto environment = x11RunEnvironment(folder, desktop, true);
        for (const auto& [name, value] : extraEnvironment) {
            environment[name] = value;
        }
        std::ofstream(folder / "XDG_CONFIG_HOME/co.morvane.Tarvello/co.morvane.Tarvello.plist")
            << R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>TarvelloInitialSetupPhaseV1</key><string>completed</string>
)" << settings
            << "\n</dict></plist>\n";
        int output =
            ::open((folder / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::vector<std::string> command = runThrough;
        command.push_back(ownProgramPath(folder.path()));
        command.push_back("--tarvello-x11-desktop");
        process_ = spawnChild(command.front(), {command.begin() + 1, command.end()}, output,
                              environment, folder / "errors")
                       .value_or(0);
        ::close(output);
        EXPECT_NE(process_, 0) << "the program did not start";
    }
    ~X11SessionProgram() { stopProcess(process_); }
    X11SessionProgram(const X11SessionProgram&) = delete;
    X11SessionProgram& operator=(const X11SessionProgram&) = delete;

    int processIdentifier() const { return process_; }
    std::string output() const { return fileText(folder_ / "output"); }
    std::string errors() const { return fileText(folder_ / "errors"); }
    std::string outputs() const { return output() + "\n-- errors:\n" + errors(); }

    // Waits until the program has printed `text`; fails at once when it ended instead.
    bool waitForOutput(std::string_view text) {
        return eventually([&] { return output().find(text) != std::string::npos || hasEnded(); },
                          "the program's line") &&
               output().find(text) != std::string::npos;
    }
    // Ready for keys: its bar stands, its tap runs and the windows' order settled.
    bool waitUntilReady() {
        return waitForOutput("[EventTap] started") &&
               waitForOutput("[Workspace] released window-order recovery barrier") &&
               readsOnlyTheRunsDataFolders();
    }

    // The program finds desktop entries and MIME defaults in the run's data folders alone, none
    // of the test's own (the decoy run puts a decoy entry first among those).
    bool readsOnlyTheRunsDataFolders() const {
        auto environment = fileText("/proc/" + std::to_string(process_) + "/environ");
        std::string folders;
        for (std::size_t start = 0; start < environment.size();) {
            auto end = std::min(environment.find('\0', start), environment.size());
            if (environment.compare(start, 14, "XDG_DATA_DIRS=") == 0) {
                folders = environment.substr(start + 14, end - start - 14);
            }
            start = end + 1;
        }
        const auto prefix = folder_.path() + "/";
        bool own = !folders.empty();
        for (std::size_t start = 0; own && start <= folders.size();) {
            auto end = std::min(folders.find(':', start), folders.size());
            own = folders.compare(start, prefix.size(), prefix) == 0;
            start = end + 1;
        }
        const char* tests = std::getenv("XDG_DATA_DIRS");
        EXPECT_TRUE(own) << "the program's data folders: " << folders
                         << "\nthe test's: " << (tests ? tests : "(none)");
        return own;
    }

    // Sends it the signal and waits for its end until `deadline`: its wait status, none when it
    // has not ended by then (it is stopped when the test ends).
    std::optional<int> signalAndWait(int signal, SteadyClock::time_point deadline) {
        ::kill(process_, signal);
        auto status = waitForEnd(process_, deadline);
        if (status) {
            process_ = 0;
        }
        return status;
    }

    // Asks it to end as a session's end does, and waits for its end.
    void stop() {
        stopProcess(process_);
        process_ = 0;
    }

    // Kills it as a crash would, and waits for its end.
    void kill() {
        ::kill(process_, SIGKILL);
        EXPECT_TRUE(waitForEnd(process_, SteadyClock::now() + realWaitDeadline));
        process_ = 0;
    }

private:
    bool hasEnded() {
        int status = 0;
        if (process_ > 0 && waitpid(process_, &status, WNOHANG) == process_) {
            process_ = 0;
        }
        return process_ == 0;
    }

    const TemporaryFolder& folder_;
    int process_ = 0;
};

// A part of the test desktop's screen as the X server has it.
inline QImage screenImage(const TestDesktop& desktop, int y = 0, int height = 0) {
    auto* connection = xcb_connect(desktop.display().c_str(), nullptr);
    QImage image;
    if (!xcb_connection_has_error(connection)) {
        auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        auto rows = height > 0 ? height : screen->height_in_pixels - y;
        auto cookie =
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, std::int16_t(y),
                          screen->width_in_pixels, std::uint16_t(rows), ~0u);
        if (auto* reply = xcb_get_image_reply(connection, cookie, nullptr)) {
            if (reply->depth == 24 || reply->depth == 32) {
                image = QImage(xcb_get_image_data(reply), screen->width_in_pixels, rows,
                               QImage::Format_RGB32)
                            .copy();
            }
            std::free(reply);
        }
    }
    xcb_disconnect(connection);
    return image;
}

// The share of the pixels of a picture that turned black in a later one.
inline double turnedBlack(const QImage& before, const QImage& after) {
    if (before.size() != after.size() || before.isNull()) {
        return 1;
    }
    std::int64_t black = 0;
    for (int y = 0; y < before.height(); y += 2) {
        for (int x = 0; x < before.width(); x += 2) {
            black += (after.pixel(x, y) & 0xFFFFFF) == 0 && (before.pixel(x, y) & 0xFFFFFF) != 0;
        }
    }
    return double(black) / (double(before.width() / 2) * double(before.height() / 2));
}

// The bar's height on the test desktop's screen.
inline constexpr int barHeight = 42;

// How many pixels differ between two pictures of one part of the screen.
inline int changedPixels(const QImage& before, const QImage& after) {
    if (before.size() != after.size()) {
        return before.width() * before.height();
    }
    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
        }
    }
    return changed;
}

// Keeps a picture of the screen under the build folder, for a person to look at.
inline void keepPicture(const QImage& picture, const std::string& name) {
    auto kept = std::filesystem::path(buildDirectory()) / "test-output" / "e2e" / (name + ".png");
    std::filesystem::create_directories(kept.parent_path());
    EXPECT_TRUE(picture.save(QString::fromStdString(kept.string())));
}

// Whether another client could take the keyboard now; a grab it gets is let go at once.
inline bool keyboardIsFree(const TestDesktop& desktop) {
    auto* connection = xcb_connect(desktop.display().c_str(), nullptr);
    bool free = false;
    if (!xcb_connection_has_error(connection)) {
        auto root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        auto* reply =
            xcb_grab_keyboard_reply(connection,
                                    xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        free = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
    return free;
}

// Waits until another client finds the keyboard free, or held. Each look takes the keyboard for a
// moment, in the way of the program's own grab: the looks are spaced out.
inline bool waitForKeyboard(const TestDesktop& desktop, bool free, std::string_view what) {
    return eventually([&] { return keyboardIsFree(desktop) == free; }, what,
                      [] { std::this_thread::sleep_for(std::chrono::milliseconds(25)); });
}

// Keys held by xdotool for a moment; descheduled by a loaded machine in between, the server's
// auto-repeat would type one again. One key is one key.
inline void switchAutoRepeatOff(const TestDesktop& desktop) {
    auto* connection = xcb_connect(desktop.display().c_str(), nullptr);
    const std::uint32_t off = XCB_AUTO_REPEAT_MODE_OFF;
    std::free(xcb_request_check(connection, xcb_change_keyboard_control_checked(
                                                connection, XCB_KB_AUTO_REPEAT_MODE, &off)));
    xcb_disconnect(connection);
}

// The window the window manager calls active, none when it does not say.
inline std::optional<std::uint32_t> activeWindow(TestDesktop& desktop) {
    auto answer = desktop.run("xdotool", {"getactivewindow"});
    if (!answer || answer->empty()) {
        return std::nullopt;
    }
    return std::uint32_t(std::stoul(*answer));
}

// Types keys (xdotool's names) into the focused window, 20 ms apart.
inline void typeKeys(TestDesktop& desktop, const std::vector<std::string>& keys) {
    std::vector<std::string> arguments{"key", "--delay", "20"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    ASSERT_TRUE(desktop.run("xdotool", arguments));
}

// Taps a key alone, its press and release sent in one go: sent apart (as xdotool does, with a
// pause between), the sender may be descheduled in between on a loaded machine, and a modifier
// held past 0.2 s is no tap.
inline void tapKey(const TestDesktop& desktop, std::int64_t keyCode) {
    auto stream = platform::X11InputStream::open(desktop.display());
    auto key = stream ? stream->keyTable()->x11KeyCode(keyCode) : std::nullopt;
    ASSERT_TRUE(key);
    auto* xcb = xcb_connect(desktop.display().c_str(), nullptr);
    for (auto type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
        xcb_test_fake_input(xcb, type, *key, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    }
    // A request still unread when its connection closes is dropped: one round trip first.
    std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
    xcb_disconnect(xcb);
}

// Moves the pointer as a mouse does: xdotool warps it, and a warp is no motion of a device, which
// programs watching the devices never see.
inline void movePointer(const TestDesktop& desktop, int x, int y) {
    auto* xcb = xcb_connect(desktop.display().c_str(), nullptr);
    auto root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
    xcb_test_fake_input(xcb, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, std::int16_t(x),
                        std::int16_t(y), 0);
    std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
    xcb_disconnect(xcb);
}

// The right Ctrl alone: xdotool would hold the left one with it, as the Control modifier's
// first key.
inline void tapRightCtrl(const TestDesktop& desktop) {
    tapKey(desktop, platform::KeyCode::rightCommand);
}

// The program's own objects on the desktop's accessibility bus: one connection for a whole test,
// and the program found there once it has registered (with a test failure when it never does).
struct ProgramOnAccessibilityBus {
    std::shared_ptr<platform::AtSpiBus> bus;
    std::optional<platform::AtSpiReference> application;
};

inline ProgramOnAccessibilityBus programOnAccessibilityBus(const TestDesktop& desktop,
                                                           int processIdentifier) {
    ProgramOnAccessibilityBus found;
    found.bus = platform::AtSpiBus::connect(desktop.busAddress(), 10);
    if (found.bus) {
        eventually(
            [&] {
                found.application = found.bus->applicationOf(processIdentifier, 5);
                return found.application.has_value();
            },
            "the program on the accessibility bus");
    }
    return found;
}

// The process of the accessibility registry, which the toolkit asks about each key press before
// it hands the press over and the program asks whether it is trusted; none when the bus does not
// tell. Asked over a connection the test keeps: one that left the bus now would have the
// registry announce its listeners gone, and the toolkit in the program asks the registry about
// that with a blocking call, which a registry held still right after holds for 25 s.
inline std::optional<int> registryProcess(platform::AtSpiBus& bus) {
    auto process = bus.processOf("org.a11y.atspi.Registry", 10);
    // The bus's word is checked against the process itself before anything is sent to it.
    if (!process || *process <= 0 ||
        fileText("/proc/" + std::to_string(*process) + "/comm").find("registr") ==
            std::string::npos) {
        return std::nullopt;
    }
    return process;
}

// Keeps a process stopped while it lives, and lets it go on after a failed assertion too.
class StoppedProcess final {
public:
    explicit StoppedProcess(int process) : process_(process) { ::kill(process_, SIGSTOP); }
    ~StoppedProcess() { ::kill(process_, SIGCONT); }

    // Still there and stopped: nothing outside the test ended it or let it go on meanwhile.
    bool isHeld() const {
        auto state = processState(process_);
        return state == 'T' || state == 't';
    }
    // What a failed wait says about the process held still.
    std::string whatBecameOfIt() const {
        return isHeld() ? std::string()
                        : "process " + std::to_string(process_) +
                              " is no longer held still: something outside the test ended or "
                              "continued it, so its stand-in answered\n";
    }
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;

private:
    int process_;
};

} // namespace tarvello::testing
