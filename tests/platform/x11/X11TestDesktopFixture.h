#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/ProcessTable.h"
#include "platform/core/RealScheduler.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/DisplayMirrorTarget.h"
#include "platform/desktop/WindowServer.h"
#include "platform/fs/AtomicFile.h"
#include "platform/linux/LinuxProcessTable.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11DesktopEvents.h"
#include "support/ChildProcesses.h"
#include "support/CoreApplication.h"
#include "support/RealWaits.h"
#include "support/TestDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace tarvello::testing {

// The test's real scheduler with its clock held at one moment. A scan's time budget is the
// bench's business: on a loaded machine with the sanitizers it would cut the scan short.
class HeldClockScheduler final : public platform::Scheduler, public platform::Clock {
public:
    explicit HeldClockScheduler(std::shared_ptr<platform::Scheduler> real)
        : real_(std::move(real)), held_(real_->clock().uptimeNanoseconds()) {}

    platform::Clock& clock() override { return *this; }
    platform::Date now() const override { return real_->clock().now(); }
    std::uint64_t uptimeNanoseconds() const override { return held_; }
    void submit(const platform::QueueDescriptor& queue, platform::WorkItemPtr item,
                double delaySeconds, double leewaySeconds) override {
        real_->submit(queue, std::move(item), delaySeconds, leewaySeconds);
    }
    void runSync(const platform::QueueDescriptor& queue,
                 const std::function<void()>& block) override {
        real_->runSync(queue, block);
    }
    bool isMainThread() const override { return real_->isMainThread(); }
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                   const std::function<bool()>& ready, double timeoutSeconds) override {
        return real_->waitUntil(lock, condition, ready, timeoutSeconds);
    }
    void sleep(double seconds) override { real_->sleep(seconds); }

private:
    std::shared_ptr<platform::Scheduler> real_;
    std::uint64_t held_;
};

// The X11 desktop on the test desktop, read by a test whose thread runs the main queue.
class X11DesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TestDesktop::useFixtureDesktopEntries(); }

    void SetUp() override {
        ensureQtApplication();
        desktop = TestDesktop::shared();
        ASSERT_TRUE(desktop);
        std::string error;
        // Generous: the window manager shares a loaded machine.
        x11 = platform::X11Desktop::open(
            {desktop->display(), 30.0, {}, nullptr, desktop->busAddress()}, &error);
        ASSERT_TRUE(x11) << error;
        installed.emplace(x11);
        x11->displayTarget().addDisplay(platform::MirroredDisplay{
            1,
            "screen-1",
            {0, 0, double(desktop->screenWidth()), double(desktop->screenHeight())},
            {0, 0, double(desktop->screenWidth()), double(desktop->screenHeight())},
            1,
            false,
            {}});
    }
    void TearDown() override {
        installed.reset();
        x11.reset();
        scheduler->runDueMainWork();
    }

    // Runs the main queue until `condition` holds, or fails the test after a generous bound.
    bool until(const std::function<bool()>& condition, std::string_view what) {
        return eventually(condition, what, [this] { scheduler->runDueMainWork(); });
    }

    // The Spaces the window server lists for a window.
    static std::vector<std::int64_t> copySpaces(std::uint32_t window) {
        auto& server = platform::WindowServer::current();
        auto answer = server.copySpacesForWindows(server.mainConnectionID(), 7, {window});
        std::vector<std::int64_t> spaces;
        for (const auto& value : answer.value_or(platform::PropertyArray{})) {
            spaces.push_back(*value.get<std::int64_t>());
        }
        return spaces;
    }

    // The frame of a client window as xwininfo gives it: of its top-level ancestor.
    platform::DesktopRect frameFromXwininfo(std::uint32_t window) {
        auto id = window;
        for (int depth = 0; depth < 8; ++depth) {
            auto tree = desktop->run("xwininfo", {"-tree", "-id", std::to_string(id)});
            if (!tree) {
                break;
            }
            auto parent = field(*tree, "Parent window id: ");
            auto root = field(*tree, "Root window id: ");
            if (parent.empty() || parent == root) {
                break;
            }
            id = std::uint32_t(std::stoul(parent, nullptr, 16));
        }
        auto info = desktop->run("xwininfo", {"-id", std::to_string(id)}).value_or("");
        auto number = [&](const char* name) { return std::stod(field(info, name)); };
        return {number("Absolute upper-left X: "), number("Absolute upper-left Y: "),
                number("Width: "), number("Height: ")};
    }

    // Whether the terminal's shell waits for what is typed. xterm closes by hanging up its
    // child's process group: before the child leads one, the hang-up reaches nobody; while bash
    // still starts, it notes the hang-up and acts on it only after its next input. Either way
    // the terminal stays open.
    static bool shellAwaitsInput(int terminal) {
        auto shell = shellOf(terminal);
        if (shell == 0) {
            return false;
        }
        // The call it is blocked in and its first argument: a read while it starts is of its
        // libraries and start-up files, not of the terminal (descriptor 0).
        auto call = platform::readFile("/proc/" + std::to_string(shell) + "/syscall");
        if (!call) {
            return true; // not ours to read: its session is all there is to go by
        }
        long number = -1;
        std::string first;
        std::istringstream(*call) >> number >> first;
        if (number == SYS_read) {
            return first == "0x0";
        }
        return number == SYS_pselect6 || number == SYS_ppoll
#ifdef SYS_select
               || number == SYS_select
#endif
#ifdef SYS_poll
               || number == SYS_poll
#endif
            ;
    }
    static int shellOf(int terminal) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            auto pid = std::atoi(entry.path().filename().c_str());
            if (pid <= 0) {
                continue;
            }
            // A process may end while it is read: no text then, not an exception.
            auto stat = platform::readFile(entry.path() / "stat").value_or("");
            auto nameEnd = stat.rfind(')');
            if (nameEnd == std::string::npos) {
                continue;
            }
            std::istringstream fields(stat.substr(nameEnd + 1));
            std::string state;
            int parent = 0;
            int group = 0;
            int session = 0;
            fields >> state >> parent >> group >> session;
            if (parent == terminal && session == pid && stat.find("(xterm)") == std::string::npos) {
                return pid;
            }
        }
        return 0;
    }
    // A shell's signal masks (blocked, ignored, pending): a hang-up it blocks or ignores never
    // ends it.
    static std::string shellSignals(int shell) {
        auto status = platform::readFile("/proc/" + std::to_string(shell) + "/status").value_or("");
        std::istringstream lines(status);
        std::string text;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("Sig", 0) == 0 || line.rfind("ShdPnd", 0) == 0) {
                text += " " + line;
            }
        }
        return text;
    }

    // For a close that did not end an xterm: whether it still runs ("Z": ended, not collected),
    // what the window manager lists and its state, and whether the same request sent by another
    // client (wmctrl) ends it: that tells a request lost on the way from one the terminal
    // ignores.
    std::string closeDiagnosis(int terminal, std::uint32_t window) {
        auto state = processState(terminal);
        auto manager = processState(desktop->windowManagerProcess());
        auto shell = shellOf(terminal);
        std::string text =
            "the xterm's process state: " + (state ? std::string(1, *state) : "gone") +
            (shell ? ", its shell runs (" + shellSignals(shell) + ")" : "") +
            "; the window manager's: " + (manager ? std::string(1, *manager) : "gone") +
            "; it lists:\n" + desktop->run("wmctrl", {"-lp"}).value_or("(wmctrl failed)");
        desktop->run("wmctrl", {"-i", "-c", std::to_string(window)});
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto ended = [&] {
            auto now = processState(terminal);
            return !now || *now == 'Z';
        };
        while (!ended() && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text + (ended() ? "the same close sent by wmctrl ended it"
                               : "the same close sent by wmctrl did not end it in 10 s");
    }

    static std::string field(const std::string& text, const std::string& name) {
        auto at = text.find(name);
        if (at == std::string::npos) {
            return {};
        }
        std::istringstream rest(text.substr(at + name.size()));
        std::string value;
        rest >> value;
        return value;
    }

    LogCapture log;
    std::shared_ptr<platform::RealScheduler> scheduler =
        std::make_shared<platform::RealScheduler>();
    platform::ScopedScheduler installedScheduler{scheduler};
    std::shared_ptr<platform::NotificationCenter> notifications =
        std::make_shared<platform::NotificationCenter>();
    platform::ScopedServiceOverride<platform::NotificationCenter> installedNotifications{
        notifications};
    platform::ScopedServiceOverride<platform::ProcessTable> installedProcesses{
        std::make_shared<platform::LinuxProcessTable>()};
    TestDesktop* desktop = nullptr;
    std::shared_ptr<platform::X11Desktop> x11;
    std::optional<platform::ScopedDesktop> installed;
};

// A real application started once for a suite on the test desktop, its window's controls on
// the accessibility bus before each test.
template <const char* program>
class X11RealApplicationTest : public X11DesktopTest {
protected:
    static void SetUpTestSuite() {
        X11DesktopTest::SetUpTestSuite();
        if (auto* desktop = TestDesktop::shared()) {
            // Off the window: a tooltip shown from the start would still be going away as a
            // test's first click arrives.
            desktop->run("xdotool", {"mousemove", "0", "0"});
            applicationPid = desktop->launch(program, {}).value_or(0);
            applicationWindow = desktop->waitForWindow(applicationPid).value_or(0);
        }
    }
    static void TearDownTestSuite() {
        if (auto* desktop = TestDesktop::shared(); desktop && applicationPid) {
            desktop->stop(std::exchange(applicationPid, 0));
        }
    }

    void SetUp() override {
        X11DesktopTest::SetUp();
        ASSERT_TRUE(applicationWindow);
        window =
            platform::AXElement(applicationPid, platform::X11Element::window(applicationWindow));
        auto& ax = platform::Accessibility::current();
        // The toolkit joins the bus a moment after its window maps.
        ASSERT_TRUE(until(
            [&] {
                return !platform::copyElementsAttribute(ax, window, platform::AXAttribute::children)
                            .empty();
            },
            "the window's controls"));
    }

    static inline int applicationPid = 0;
    static inline std::uint32_t applicationWindow = 0;
    platform::AXElement window;
};

inline constexpr char widgetFactoryProgram[] = "gtk3-widget-factory";
using X11WidgetFactoryTest = X11RealApplicationTest<widgetFactoryProgram>;

} // namespace tarvello::testing
