#include "X11TestDesktopFixture.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/TestScheduler.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTaps.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/InputSources.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/x11/X11DesktopState.h"
#include "platform/x11/X11InputSources.h"
#include "platform/x11/X11InputStream.h"
#include "platform/x11/X11WindowActions.h"
#include "support/TemporaryFolder.h"

#include <xcb/xcb.h>
// The XKB header names a field with a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace tarvello::testing {

namespace {

using platform::EventFlag::command;
using platform::EventFlag::secondaryFunction;
using platform::EventFlag::shift;
namespace EventType = platform::EventType;
namespace KeyCode = platform::KeyCode;

// A tap of the X11 desktop on a run loop of its own thread, keeping what it saw and swallowing
// the keys a test names.
class RecordingTap final {
public:
    explicit RecordingTap(platform::EventTaps& taps, std::vector<std::int64_t> swallowed = {})
        : swallowed_(std::move(swallowed)) {
        tap_ = taps.createTap(
            platform::EventTapLocation::hid, ~std::uint64_t(0),
            [this](std::uint32_t, platform::InputEvent& event, std::uint64_t) {
                std::unique_lock lock(mutex_);
                released_.wait(lock, [this] { return !held_; });
                seen_.push_back(event);
                bool swallow = std::find(swallowed_.begin(), swallowed_.end(), event.keyCode) !=
                                   swallowed_.end() &&
                               event.type != EventType::flagsChanged;
                return swallow ? nullptr : &event;
            },
            1);
        source_ = taps.createRunLoopSource(tap_);
        thread_ = std::thread([this] {
            source_->addToRunLoop(loop_);
            tap_->enable(true);
            loop_->run();
        });
    }
    ~RecordingTap() {
        loop_->stop();
        thread_.join();
        tap_->invalidate();
    }

    // Holds the tap's thread at the next event until `letGo`, as a busy router would.
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void letGo() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }

    std::vector<platform::InputEvent> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    bool isEnabled() const { return tap_->isEnabled() && source_->runLoop(); }
    // Whether a key down of `keyCode` came by.
    bool sawKeyDown(std::int64_t keyCode) const {
        auto events = seen();
        return std::any_of(events.begin(), events.end(), [&](const auto& event) {
            return event.type == EventType::keyDown && event.keyCode == keyCode;
        });
    }

private:
    std::vector<std::int64_t> swallowed_;
    std::shared_ptr<platform::EventTapPort> tap_;
    std::shared_ptr<platform::EventTapRunLoopSource> source_;
    std::shared_ptr<platform::RunLoop> loop_ = platform::RunLoop::make();
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::vector<platform::InputEvent> seen_;
    std::thread thread_;
};

// The keys a tap saw, for a failure's message: code, d(own) / u(p) / f(lags), r for a repeat.
std::string keysSeen(const std::vector<platform::InputEvent>& events) {
    std::string text;
    for (const auto& event : events) {
        text += std::to_string(event.keyCode);
        text += event.type == EventType::keyDown ? "d" : event.type == EventType::keyUp ? "u" : "f";
        text += event.autorepeat ? "r " : " ";
    }
    return text;
}

// How often the threads of this program with the name went to sleep and were woken.
long sleepsOfThreads(const std::string& name) {
    long sleeps = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm != name) {
            continue;
        }
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:")) {
                sleeps += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    return sleeps;
}

std::string fileText(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
}

class X11Input : public X11DesktopTest {
protected:
    void SetUp() override {
        X11DesktopTest::SetUp();
        // xdotool holds each key for a moment; descheduled by a loaded machine in between, it
        // would hold it past the server's repeat delay and type it again. One key is one key.
        auto* xcb = xcb_connect(desktop->display().c_str(), nullptr);
        const std::uint32_t off = XCB_AUTO_REPEAT_MODE_OFF;
        std::free(xcb_request_check(
            xcb, xcb_change_keyboard_control_checked(xcb, XCB_KB_AUTO_REPEAT_MODE, &off)));
        xcb_disconnect(xcb);
    }

    // Waits until the X server's pointer stands at root pixel `wanted`; where it stood.
    std::pair<int, int> pointerWhenAt(std::pair<int, int> wanted) {
        auto* xcb = xcb_connect(desktop->display().c_str(), nullptr);
        auto root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
        std::pair<int, int> at{-1, -1};
        until(
            [&] {
                if (auto* reply =
                        xcb_query_pointer_reply(xcb, xcb_query_pointer(xcb, root), nullptr)) {
                    at = {reply->root_x, reply->root_y};
                    std::free(reply);
                }
                return at == wanted;
            },
            "the pointer where it was sent");
        xcb_disconnect(xcb);
        return at;
    }
    // Where a tap sees the press of a click at root pixel (x, y).
    std::optional<platform::DesktopPoint> pressSeenOfClickAt(int x, int y) {
        RecordingTap tap(x11->eventTaps());
        if (!until([&] { return tap.isEnabled(); }, "the tap")) {
            return std::nullopt;
        }
        desktop->run("xdotool", {"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
        std::optional<platform::DesktopPoint> pressed;
        until(
            [&] {
                for (const auto& event : tap.seen()) {
                    if (event.type == EventType::leftMouseDown) {
                        pressed = event.location;
                    }
                }
                return pressed.has_value();
            },
            "the press in the tap");
        return pressed;
    }

    // An xterm writing each line typed into it to a file, with the keyboard.
    struct Typist {
        int process = 0;
        std::uint32_t window = 0;
        std::string file;
    };
    Typist startTypist() {
        Typist typist;
        typist.file = folder.path() + "/typed";
        auto pid = desktop->launch(
            "xterm", {"-title", "typist", "-e", "sh", "-c", "stty -echo; cat > " + typist.file});
        if (!pid) {
            return typist;
        }
        typist.process = *pid;
        typist.window = desktop->waitForWindow(*pid).value_or(0);
        // The shell is reading once the file exists.
        eventually([&] { return std::ifstream(typist.file).good(); }, "xterm's shell started");
        until(
            [&] {
                x11->actions().activate(typist.window);
                return x11->state().snapshot()->activeProcess() == typist.process;
            },
            "xterm active");
        return typist;
    }
    void type(const std::vector<std::string>& keys) {
        std::vector<std::string> arguments{"key", "--delay", "20"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        ASSERT_TRUE(desktop->run("xdotool", arguments));
    }

    TemporaryFolder folder;
};

TEST_F(X11Input, TypedKeysReachTheTapWithTheirCodesModifiersAndText) {
    RecordingTap tap(x11->eventTaps());
    ASSERT_TRUE(until([&] { return tap.isEnabled(); }, "tap enabled"));
    type({"shift+a", "ctrl+c", "Left", "F5"});
    ASSERT_TRUE(until([&] { return tap.sawKeyDown(KeyCode::f5); }, "F5 seen"));

    struct Expected {
        std::uint32_t type;
        std::int64_t keyCode;
        std::uint64_t flags;
        char16_t text;
    };
    // Ctrl stands for Command; a modifier key comes as a flag change holding its own flag.
    const Expected expected[] = {
        {EventType::flagsChanged, KeyCode::leftShift, shift, 0},
        {EventType::keyDown, KeyCode::a, shift, u'A'},
        {EventType::flagsChanged, KeyCode::leftCommand, command, 0},
        {EventType::keyDown, KeyCode::c, command, 0x03},
        {EventType::keyDown, KeyCode::leftArrow, secondaryFunction, 0},
        {EventType::keyUp, KeyCode::leftArrow, secondaryFunction, 0},
        {EventType::keyDown, KeyCode::f5, secondaryFunction, 0},
    };
    auto seen = tap.seen();
    for (const auto& each : expected) {
        SCOPED_TRACE(each.keyCode);
        auto event = std::find_if(seen.begin(), seen.end(), [&](const auto& candidate) {
            return candidate.type == each.type && candidate.keyCode == each.keyCode;
        });
        ASSERT_NE(event, seen.end());
        EXPECT_EQ(event->flags & (platform::EventFlag::allModifiers | secondaryFunction),
                  each.flags);
        EXPECT_EQ(event->autorepeat, 0);
        EXPECT_EQ(event->unicodeString.length, each.text ? 1 : 0);
        if (each.text) {
            EXPECT_EQ(event->unicodeString.units[0], each.text);
        }
    }
    // Times are the server's, in order.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end(), [](const auto& a, const auto& b) {
        return a.timestamp < b.timestamp;
    }));
}

// Programs a test started, stopped by process identifier also after a failed assertion.
struct StartedProcesses {
    TestDesktop& desktop;
    std::vector<int> processes;
    ~StartedProcesses() {
        for (auto process : processes) {
            desktop.stop(process);
        }
    }
};

// When an application became active is told on the keys' own clock, the server's: a key typed
// before another window was activated is older than that activation, one typed after it newer.
TEST_F(X11Input, AnActivationIsTimedOnTheClockOfTheKeys) {
    StartedProcesses started{*desktop, {}};
    auto other = desktop->launch("xterm", {"-title", "other", "-e", "sleep", "600"});
    ASSERT_TRUE(other);
    started.processes.push_back(*other);
    auto otherWindow = desktop->waitForWindow(*other);
    ASSERT_TRUE(otherWindow);
    auto typist = startTypist();
    ASSERT_NE(typist.window, 0u);
    started.processes.push_back(typist.process);

    RecordingTap tap(x11->eventTaps());
    ASSERT_TRUE(until([&] { return tap.isEnabled(); }, "tap enabled"));
    auto timeOfKey = [&](std::int64_t keyCode) {
        for (const auto& event : tap.seen()) {
            if (event.type == EventType::keyDown && event.keyCode == keyCode) {
                return event.timestamp;
            }
        }
        return std::uint64_t(0);
    };
    type({"F5"});
    ASSERT_TRUE(until([&] { return tap.sawKeyDown(KeyCode::f5); }, "F5 seen"));
    ASSERT_TRUE(until(
        [&] {
            x11->actions().activate(*otherWindow);
            return x11->state().snapshot()->activeProcess() == *other;
        },
        "the other xterm active"));
    auto frontmost = platform::Workspace::current().frontmostApplication();
    ASSERT_TRUE(frontmost && frontmost->processIdentifier() == *other);
    // Told once the changes the server sent before its read have come.
    ASSERT_TRUE(until([&] { return frontmost->activationTimestamp().has_value(); },
                      "the activation's time"));
    auto activated = frontmost->activationTimestamp();
    type({"F6"});
    ASSERT_TRUE(until([&] { return tap.sawKeyDown(KeyCode::f6); }, "F6 seen"));
    EXPECT_LT(timeOfKey(KeyCode::f5), *activated);
    EXPECT_LT(*activated, timeOfKey(KeyCode::f6));
}

// While the main queue has not taken the last changes, later ones wait for it; a change of the
// active window between windows already read does not: keys are judged by the application in
// front, also while the program is busy.
TEST_F(X11Input, AnActivationIsReadWhileTheMainQueueIsBehind) {
    StartedProcesses started{*desktop, {}};
    auto other = desktop->launch("xterm", {"-title", "other", "-e", "sleep", "600"});
    ASSERT_TRUE(other);
    started.processes.push_back(*other);
    auto otherWindow = desktop->waitForWindow(*other);
    ASSERT_TRUE(otherWindow);
    auto typist = startTypist();
    ASSERT_NE(typist.window, 0u);
    started.processes.push_back(typist.process);
    scheduler->runDueMainWork();

    auto activeProcess = [&] { return x11->state().snapshot()->activeProcess(); };
    // From here on the main queue runs nothing: the first change's delivery stays on its way.
    for (auto next : {std::pair(*otherWindow, *other), std::pair(typist.window, typist.process)}) {
        ASSERT_TRUE(desktop->run("xdotool", {"windowactivate", std::to_string(next.first)}));
        ASSERT_TRUE(
            eventually([&] { return activeProcess() == next.second; }, "the window active"));
    }
    auto frontmost = platform::Workspace::current().frontmostApplication();
    ASSERT_TRUE(frontmost && frontmost->processIdentifier() == typist.process);
    EXPECT_TRUE(eventually([&] { return frontmost->activationTimestamp().has_value(); },
                           "the activation's time"));
    scheduler->runDueMainWork();
}

TEST_F(X11Input, AKeymapReadLateKeepsTheModifiersOfTheKeysBetween) {
    // The reader is held at the first key while the keymap changes, a key is typed and Ctrl goes
    // down: once let go, it reads the new keymap before the key, with Ctrl already held at the
    // server. The key was typed without Ctrl.
    auto stream = platform::X11InputStream::open(desktop->display());
    ASSERT_TRUE(stream);
    std::mutex mutex;
    std::condition_variable changed;
    bool held = true;
    std::vector<platform::InputEvent> seen;
    stream->start({[&](const platform::InputEvent& event, const platform::X11KeyPress&) {
                       std::unique_lock lock(mutex);
                       changed.wait(lock, [&] { return !held; });
                       seen.push_back(event);
                       changed.notify_all();
                   },
                   nullptr});
    auto sawKeyDown = [&](std::int64_t keyCode) {
        std::lock_guard lock(mutex);
        return std::any_of(seen.begin(), seen.end(), [&](const auto& event) {
            return event.keyCode == keyCode && event.type != EventType::keyUp;
        });
    };
    type({"z"});
    ASSERT_TRUE(desktop->run("setxkbmap", {"-display", desktop->display(), "us"}));
    type({"x"});
    ASSERT_TRUE(desktop->run("xdotool", {"keydown", "ctrl"}));
    {
        std::lock_guard lock(mutex);
        held = false;
    }
    changed.notify_all();
    EXPECT_TRUE(eventually([&] { return sawKeyDown(KeyCode::leftCommand); }, "Ctrl seen"));
    ASSERT_TRUE(desktop->run("xdotool", {"keyup", "ctrl"}));
    stream->stop();

    ASSERT_TRUE(sawKeyDown(KeyCode::x));
    for (const auto& event : seen) {
        SCOPED_TRACE(event.keyCode);
        if (event.keyCode == KeyCode::z || event.keyCode == KeyCode::x) {
            EXPECT_EQ(event.flags & platform::EventFlag::allModifiers, 0u);
        }
    }
}

TEST_F(X11Input, ATapsThreadReadsTheKeysItselfAndOnceItsLoopEndsTheStreamReadsOnItsOwn) {
    auto& sources = x11->inputSources();
    {
        RecordingTap tap(x11->eventTaps());
        ASSERT_TRUE(until([&] { return tap.isEnabled(); }, "tap enabled"));
        // Once a key came through, the stream has moved to the tap's thread.
        type({"a"});
        ASSERT_TRUE(until([&] { return tap.sawKeyDown(KeyCode::a); }, "a seen"));
        auto readerSleeps = sleepsOfThreads("X11InputReader");
        type({"b", "c"});
        ASSERT_TRUE(until([&] { return tap.sawKeyDown(KeyCode::c); }, "c seen"));
        // No hand-off: the stream's own thread slept throughout.
        EXPECT_EQ(sleepsOfThreads("X11InputReader"), readerSleeps);
    }
    // With the tap's thread gone, a switch of the layout is still heard. The tests after this
    // one type in the first layout alone, also when it fails: a locked group outlives a keymap.
    struct OneLayoutAgain {
        TestDesktop& desktop;
        ~OneLayoutAgain() {
            if (auto stream = platform::X11InputStream::open(desktop.display())) {
                stream->lockGroup(0);
            }
            desktop.run("setxkbmap", {"-display", desktop.display(), "us"});
        }
    } oneLayoutAgain{*desktop};
    ASSERT_TRUE(desktop->run("setxkbmap", {"-display", desktop->display(), "us,fr"}));
    // The layouts' names come after the keymap.
    ASSERT_TRUE(until(
        [&] {
            return sources.keyboardInputSourceIdentifiers() ==
                   std::vector<std::string>{"xkb:us:", "xkb:fr:"};
        },
        "two layouts"));
    int changes = 0;
    auto observer = sources.notificationCenter().addObserver(
        platform::selectedKeyboardInputSourceDidChangeNotification,
        [&](const platform::Notification&) { ++changes; });
    ASSERT_TRUE(sources.selectKeyboardInputSource("xkb:fr:"));
    EXPECT_TRUE(until([&] { return changes == 1; }, "change notification"));
}

TEST_F(X11Input, KeysReadAcrossAMoveToTheTapsThreadKeepTheirOrder) {
    auto stream = platform::X11InputStream::open(desktop->display());
    ASSERT_TRUE(stream);
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool held = true;
    std::vector<std::pair<std::int64_t, std::thread::id>> seen;
    auto loop = platform::RunLoop::make();
    std::thread tapThread([loop] { loop->run(); });
    std::shared_ptr<void> end(nullptr, [&](void*) {
        loop->stop();
        tapThread.join();
    });
    // Let go on every way out (before the tap's thread ends): a held reader would never end.
    auto letGo = [&] {
        {
            std::lock_guard lock(mutex);
            held = false;
        }
        changed.notify_all();
    };
    std::shared_ptr<void> release(nullptr, [&](void*) { letGo(); });
    stream->start({[&](const platform::InputEvent& event, const platform::X11KeyPress&) {
                       if (event.type != EventType::keyDown) {
                           return;
                       }
                       std::unique_lock lock(mutex);
                       if (seen.empty()) {
                           holding = true;
                           changed.notify_all();
                           changed.wait(lock, [&] { return !held; });
                       }
                       seen.push_back({event.keyCode, std::this_thread::get_id()});
                   },
                   nullptr});
    auto isHolding = [&] {
        std::lock_guard lock(mutex);
        return holding;
    };
    auto count = [&] {
        std::lock_guard lock(mutex);
        return seen.size();
    };
    // The stream's own thread is held at the a while the b and c go to the tap's thread.
    type({"a"});
    ASSERT_TRUE(eventually(isHolding, "a held"));
    stream->readOn(loop);
    type({"b", "c"});
    letGo();
    ASSERT_TRUE(eventually([&] { return count() == 3; }, "three keys"));
    stream->stop();
    EXPECT_EQ(seen[0].first, KeyCode::a);
    EXPECT_NE(seen[0].second, tapThread.get_id());
    EXPECT_EQ(seen[1], std::pair(std::int64_t(KeyCode::b), tapThread.get_id()));
    EXPECT_EQ(seen[2], std::pair(std::int64_t(KeyCode::c), tapThread.get_id()));
}

TEST_F(X11Input, UnderACaptureSwallowedKeysReachNoApplicationAndPassedOnesDo) {
    auto typist = startTypist();
    ASSERT_NE(typist.window, 0u);
    {
        RecordingTap tap(x11->eventTaps(), {KeyCode::x});
        ASSERT_TRUE(until([&] { return tap.isEnabled(); }, "tap enabled"));
        // Listening only, the tap cannot take the x away.
        type({"a", "x", "Return"});
        ASSERT_TRUE(eventually([&] { return fileText(typist.file) == "ax\n"; }, "first line"))
            << fileText(typist.file) << "; keys: " << keysSeen(tap.seen())
            << "; active: " << x11->state().snapshot()->activeProcess().value_or(0) << " of "
            << typist.process;

        ASSERT_TRUE(x11->eventTaps().captureKeyboard(true));
        // The keys come to the grab; those the tap passes are typed again once it has seen them
        // (after the test's own synthetic keys are up: both are the server's one XTest device).
        tap.hold();
        type({"b", "x", "shift+c", "Return"});
        tap.letGo();
        ASSERT_TRUE(eventually([&] { return fileText(typist.file) == "ax\nbC\n"; },
                               "captured line without the x"))
            << fileText(typist.file);
        ASSERT_TRUE(x11->eventTaps().captureKeyboard(false));
        type({"d", "Return"});
        EXPECT_TRUE(eventually([&] { return fileText(typist.file).ends_with("d\n"); },
                               "line typed after the capture"))
            << fileText(typist.file);
        EXPECT_EQ(fileText(typist.file), "ax\nbC\nd\n");
        // A capture ends with the tap that would have seen the keys.
        ASSERT_TRUE(x11->eventTaps().captureKeyboard(true));
    }
    type({"y", "Return"});
    EXPECT_TRUE(eventually([&] { return fileText(typist.file).ends_with("y\n"); },
                           "keys reach the application after the tap ended"))
        << fileText(typist.file);
    desktop->stop(typist.process);
}

TEST_F(X11Input, ACaptureRefusedWhileAnotherProgramHoldsTheKeyboardEndsWithOneLine) {
    RecordingTap tap(x11->eventTaps());
    ASSERT_TRUE(until([&] { return tap.isEnabled(); }, "tap enabled"));
    auto* other = xcb_connect(desktop->display().c_str(), nullptr);
    auto* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    auto* grab =
        xcb_grab_keyboard_reply(other,
                                xcb_grab_keyboard(other, 0, screen->root, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr);
    ASSERT_TRUE(grab && grab->status == XCB_GRAB_STATUS_SUCCESS);
    std::free(grab);

    // The refusal rings the bell, which XKB tells every client that asks.
    auto* listener = xcb_connect(desktop->display().c_str(), nullptr);
    std::free(
        xcb_xkb_use_extension_reply(listener, xcb_xkb_use_extension(listener, 1, 0), nullptr));
    const auto xkbEvent = xcb_get_extension_data(listener, &xcb_xkb_id)->first_event;
    std::free(xcb_request_check(
        listener, xcb_xkb_select_events_checked(listener, XCB_XKB_ID_USE_CORE_KBD,
                                                XCB_XKB_EVENT_TYPE_BELL_NOTIFY, 0,
                                                XCB_XKB_EVENT_TYPE_BELL_NOTIFY, 0, 0, nullptr)));
    auto bellRang = [&] {
        bool rang = false;
        while (auto* event = xcb_poll_for_event(listener)) {
            rang = rang || ((event->response_type & 0x7F) == xkbEvent &&
                            reinterpret_cast<xcb_xkb_bell_notify_event_t*>(event)->xkbType ==
                                XCB_XKB_BELL_NOTIFY);
            std::free(event);
        }
        return rang;
    };

    EXPECT_FALSE(x11->eventTaps().captureKeyboard(true));
    EXPECT_TRUE(until(bellRang, "the bell"));
    xcb_disconnect(listener);
    auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& line) {
                                return line.find("another program holds the keyboard") !=
                                       std::string::npos;
                            }),
              1);
    // Let go for certain before the next capture: a disconnect alone reaches the server late.
    xcb_ungrab_keyboard(other, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    xcb_disconnect(other);
    // Once the other program lets go, the next capture takes it.
    EXPECT_TRUE(x11->eventTaps().captureKeyboard(true));
    EXPECT_TRUE(x11->eventTaps().captureKeyboard(false));
}

// Whether another client can take a passive grab of the key with these core modifiers; the
// grab is let go again.
bool anotherClientCanGrab(xcb_connection_t* other, std::uint8_t key, std::uint16_t modifiers) {
    auto root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    auto* error =
        xcb_request_check(other, xcb_grab_key_checked(other, 0, root, modifiers, key,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::free(error);
    xcb_ungrab_key(other, key, root, modifiers);
    xcb_flush(other);
    return error == nullptr;
}

TEST_F(X11Input, ReservedKeysComeToTheTapsFirstAndOnesAnotherProgramHoldsAreRefused) {
    auto typist = startTypist();
    ASSERT_NE(typist.window, 0u);
    auto table = platform::X11InputStream::open(desktop->display())->keyTable();
    auto xKey = *table->x11KeyCode(KeyCode::x);
    auto zKey = *table->x11KeyCode(KeyCode::z);
    // Another program grabs plain z, without the lock combinations.
    auto* other = xcb_connect(desktop->display().c_str(), nullptr);
    auto root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    std::free(
        xcb_request_check(other, xcb_grab_key_checked(other, 0, root, 0, zKey, XCB_GRAB_MODE_ASYNC,
                                                      XCB_GRAB_MODE_ASYNC)));

    auto& taps = x11->eventTaps();
    {
        RecordingTap tap(taps, {KeyCode::x});
        ASSERT_TRUE(until([&] { return tap.isEnabled(); }, "tap enabled"));
        using Reserved = platform::TapReservedKey;
        auto refused = taps.reserveKeys({{KeyCode::x, 0},
                                         {KeyCode::y, 0},
                                         {KeyCode::returnKey, 0},
                                         {KeyCode::z, 0},
                                         {KeyCode::x, platform::EventFlag::option}});
        EXPECT_EQ(refused, (std::vector<Reserved>{{KeyCode::z, 0}}));
        // Held with Caps Lock and Num Lock in any state; of the refused one nothing is kept.
        EXPECT_FALSE(anotherClientCanGrab(other, xKey, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2));
        EXPECT_FALSE(anotherClientCanGrab(other, xKey, XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK));
        EXPECT_TRUE(anotherClientCanGrab(other, zKey, XCB_MOD_MASK_LOCK));

        // The reserved keys come to the tap alone: the swallowed x reaches nobody, the passed
        // ones are typed on (once the test's own synthetic keys are up, as under a capture).
        tap.hold();
        type({"x", "alt+x", "y", "Return"});
        tap.letGo();
        ASSERT_TRUE(eventually([&] { return fileText(typist.file) == "y\n"; }, "line without x"))
            << fileText(typist.file);
        // Each once, the one with Alt too: the server also sends the press the grab takes as a
        // raw event.
        auto seen = tap.seen();
        std::vector<std::uint64_t> xFlags;
        for (const auto& event : seen) {
            if (event.type == EventType::keyDown && event.keyCode == KeyCode::x) {
                xFlags.push_back(event.flags & platform::EventFlag::allModifiers);
            }
        }
        EXPECT_EQ(xFlags, (std::vector<std::uint64_t>{0, platform::EventFlag::option}))
            << keysSeen(seen);
    }
    // Given back, the keys are anybody's again.
    EXPECT_TRUE(taps.reserveKeys({}).empty());
    EXPECT_TRUE(anotherClientCanGrab(other, xKey, 0));
    type({"x", "Return"});
    EXPECT_TRUE(eventually([&] { return fileText(typist.file) == "y\nx\n"; }, "x typed again"))
        << fileText(typist.file);
    xcb_disconnect(other);
    desktop->stop(typist.process);
}

TEST_F(X11Input, PostedKeysArriveInTheApplicationAndNotInTheTaps) {
    auto typist = startTypist();
    ASSERT_NE(typist.window, 0u);
    RecordingTap tap(x11->eventTaps());
    ASSERT_TRUE(until([&] { return tap.isEnabled(); }, "tap enabled"));
    auto& poster = x11->eventPoster();
    ASSERT_TRUE(poster.createEventSource());
    for (auto [keyCode, flags] : {std::pair{KeyCode::h, shift}, std::pair{KeyCode::i, 0ul},
                                  std::pair{KeyCode::returnKey, 0ul}}) {
        platform::InputEvent event;
        event.keyCode = keyCode;
        event.flags = flags;
        for (auto type : {EventType::keyDown, EventType::keyUp}) {
            event.type = type;
            ASSERT_TRUE(poster.postKeyboardEventToProcess(typist.process, event));
        }
    }
    ASSERT_TRUE(eventually([&] { return fileText(typist.file) == "Hi\n"; }, "posted line"));
    // A key typed after them is the first the tap sees: the posted ones are left out.
    type({"z"});
    ASSERT_TRUE(until([&] { return tap.sawKeyDown(KeyCode::z); }, "z seen"));
    EXPECT_FALSE(tap.sawKeyDown(KeyCode::h));
    EXPECT_FALSE(tap.sawKeyDown(KeyCode::i));
    desktop->stop(typist.process);
}

// An application can drop a press that comes in the same instant as the pointer's arrival.
// On a screen drawn at twice the scale a point of the desktop is two root pixels: a click goes
// where the program's points say.
TEST_F(X11Input, AtTwiceTheScaleThePointerGoesWhereThePointsSay) {
    auto& displays = x11->displayTarget();
    displays.removeDisplay(1);
    const double width = desktop->screenWidth() / 2.0;
    const double height = desktop->screenHeight() / 2.0;
    displays.addDisplay(platform::MirroredDisplay{
        1, "screen-1", {0, 0, width, height}, {0, 0, width, height}, 2, false, {}});
    auto& poster = x11->eventPoster();
    poster.postEvent(
        *poster.createMouseEvent(EventType::mouseMoved, {150, 100}, platform::MouseButton::left));
    EXPECT_EQ(pointerWhenAt({300, 200}), (std::pair{300, 200}));
    // And a press there that the taps see is told in points.
    EXPECT_EQ(pressSeenOfClickAt(300, 200), (platform::DesktopPoint{150, 100}));
}

// Two screens side by side at twice the scale: the toolkit keeps the right one's corner where
// the root has it (a gap opens between the screens in points), so each screen maps on its own.
TEST_F(X11Input, OnTwoScreensAtTwiceTheScaleEachScreenMapsItsOwnPoints) {
    auto& displays = x11->displayTarget();
    displays.removeDisplay(1);
    const double half = desktop->screenWidth() / 2.0;
    const double points = half / 2;
    const double height = desktop->screenHeight() / 2.0;
    displays.addDisplay(platform::MirroredDisplay{
        1, "left", {0, 0, points, height}, {0, 0, points, height}, 2, false, {}});
    displays.addDisplay(platform::MirroredDisplay{
        2, "right", {half, 0, points, height}, {half, 0, points, height}, 2, false, {half, 0}});
    auto& poster = x11->eventPoster();
    poster.postEvent(*poster.createMouseEvent(EventType::mouseMoved, {half + 100, 50},
                                              platform::MouseButton::left));
    const std::pair wanted{static_cast<int>(half) + 200, 100};
    EXPECT_EQ(pointerWhenAt(wanted), wanted);
    EXPECT_EQ(pressSeenOfClickAt(wanted.first + 40, wanted.second),
              (platform::DesktopPoint{half + 120, 50}));
}

TEST_F(X11Input, APressElsewhereComesOnlyAfterThePointerRestedWhereItArrived) {
    struct Pointer {
        std::int16_t x = 0;
        std::int16_t y = 0;
        bool pressed = false;
    };
    auto* xcb = xcb_connect(desktop->display().c_str(), nullptr);
    auto root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
    auto pointer = [&] {
        auto* reply = xcb_query_pointer_reply(xcb, xcb_query_pointer(xcb, root), nullptr);
        Pointer state;
        if (reply) {
            state = {reply->root_x, reply->root_y, (reply->mask & XCB_BUTTON_MASK_1) != 0};
        }
        std::free(reply);
        return state;
    };
    auto& poster = x11->eventPoster();
    auto mouse = [&](std::uint32_t type, platform::DesktopPoint at) {
        poster.postEvent(*poster.createMouseEvent(type, at, platform::MouseButton::left));
    };
    mouse(EventType::mouseMoved, {20, 20});

    auto virtualTime = std::make_shared<platform::TestScheduler>();
    platform::ScopedScheduler installed{virtualTime};
    std::optional<Pointer> resting;
    platform::DispatchQueue watcher("pointer watcher");
    watcher.asyncAfter(0.01, [&] { resting = pointer(); });
    auto start = virtualTime->uptimeNanoseconds();
    mouse(EventType::leftMouseDown, {300, 200});
    auto pause = double(virtualTime->uptimeNanoseconds() - start) / 1e9;
    ASSERT_TRUE(resting) << "the press came at once";
    EXPECT_EQ(resting->x, 300);
    EXPECT_EQ(resting->y, 200);
    EXPECT_FALSE(resting->pressed);
    EXPECT_GE(pause, 0.05);
    // The window manager may hold the pointer's events for a moment at a press.
    auto pressed = [&](bool down) {
        return until([&] { return pointer().pressed == down; }, down ? "pressed" : "released");
    };
    EXPECT_TRUE(pressed(true));

    // Where the pointer already is, a release and the next press come at once.
    start = virtualTime->uptimeNanoseconds();
    mouse(EventType::leftMouseUp, {300, 200});
    EXPECT_TRUE(pressed(false));
    mouse(EventType::leftMouseDown, {300, 200});
    EXPECT_TRUE(pressed(true));
    mouse(EventType::leftMouseUp, {300, 200});
    EXPECT_TRUE(pressed(false));
    EXPECT_EQ(virtualTime->uptimeNanoseconds(), start);
    xcb_disconnect(xcb);
}

TEST_F(X11Input, AKeyReleasedJustBeforeItsStreamClosesIsNotLeftHeld) {
    auto isHeld = [&](std::uint8_t key) {
        auto* xcb = xcb_connect(desktop->display().c_str(), nullptr);
        auto* keys = xcb_query_keymap_reply(xcb, xcb_query_keymap(xcb), nullptr);
        bool held = keys && (keys->keys[key / 8] >> (key % 8) & 1) != 0;
        std::free(keys);
        xcb_disconnect(xcb);
        return held;
    };
    // The server dropped a request unread at the close now and then (a tap in eight): each tap
    // is a stream of its own, closed at once.
    int held = 0;
    for (int tap = 0; tap < 40; ++tap) {
        std::uint8_t key = 0;
        {
            auto stream = platform::X11InputStream::open(desktop->display());
            ASSERT_TRUE(stream);
            key = stream->keyTable()->x11KeyCode(KeyCode::rightCommand).value_or(0);
            ASSERT_NE(key, 0);
            stream->fakeKey(key, true);
            stream->fakeKey(key, false);
        }
        if (isHeld(key)) {
            ++held;
            auto stream = platform::X11InputStream::open(desktop->display());
            stream->fakeKey(key, false);
            stream->pointerLocation();
        }
    }
    EXPECT_EQ(held, 0);
}

TEST_F(X11Input, AModifierReleasedWhileUpIsNoChangeOfIt) {
    RecordingTap tap(x11->eventTaps());
    ASSERT_TRUE(until([&] { return tap.isEnabled(); }, "tap enabled"));
    // Tools let go of every modifier, held or not; passed on, a release of a key that is up
    // reads as its press, and the next tap of the key as its release.
    {
        auto stream = platform::X11InputStream::open(desktop->display());
        ASSERT_TRUE(stream);
        auto key = stream->keyTable()->x11KeyCode(KeyCode::leftCommand);
        ASSERT_TRUE(key);
        stream->fakeKey(*key, false);
    }
    type({"ctrl"});
    type({"z"});
    ASSERT_TRUE(until([&] { return tap.sawKeyDown(KeyCode::z); }, "z seen"));

    std::vector<bool> held;
    for (const auto& event : tap.seen()) {
        if (event.type == EventType::flagsChanged && event.keyCode == KeyCode::leftCommand) {
            held.push_back((event.flags & command) != 0);
        }
    }
    EXPECT_EQ(held, (std::vector<bool>{true, false})) << keysSeen(tap.seen());
}

// The input stream's thread replaces the keymap it read while the main thread lists or picks
// input sources: each read keeps the keymap it started with.
TEST_F(X11Input, InputSourcesReadWhileTheKeymapIsReplacedComeFromOneKeymap) {
    auto& sources = x11->inputSources();
    const std::vector<std::string> french{"xkb:us:", "xkb:fr:"};
    const std::vector<std::string> german{"xkb:us:", "xkb:de:"};
    for (int round = 0; round < 10; ++round) {
        const auto& wanted = round % 2 == 0 ? french : german;
        ASSERT_TRUE(desktop->run(
            "setxkbmap", {"-display", desktop->display(), round % 2 == 0 ? "us,fr" : "us,de"}));
        ASSERT_TRUE(until(
            [&] {
                // Many reads in a row, so that some overlap the replacement.
                std::optional<std::vector<std::string>> listed;
                for (int read = 0; read < 200; ++read) {
                    listed = sources.keyboardInputSourceIdentifiers();
                    EXPECT_FALSE(sources.selectKeyboardInputSource("xkb:none:"));
                }
                for (const auto& identifier : listed.value_or(std::vector<std::string>{})) {
                    EXPECT_TRUE(identifier.starts_with("xkb:")) << identifier;
                }
                return listed == wanted;
            },
            "the layouts set"));
    }
}

TEST_F(X11Input, TheKeymapsGroupsAreTheInputSourcesAndASwitchIsSeen) {
    ASSERT_TRUE(desktop->run("setxkbmap", {"-display", desktop->display(), "us,fr"}));
    auto& sources = x11->inputSources();
    ASSERT_TRUE(until(
        [&] {
            return sources.keyboardInputSourceIdentifiers() ==
                   std::vector<std::string>{"xkb:us:", "xkb:fr:"};
        },
        "two layouts"));
    // A layout tool writes the layouts' names after the keymap: the names alone are read again.
    auto names = [&](std::string_view layouts) {
        auto* xcb = xcb_connect(desktop->display().c_str(), nullptr);
        const char* name = "_XKB_RULES_NAMES";
        auto* atom = xcb_intern_atom_reply(
            xcb, xcb_intern_atom(xcb, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        std::string value = std::string("evdev") + '\0' + "pc105" + '\0' + std::string(layouts) +
                            '\0' + '\0' + '\0';
        xcb_change_property(xcb, XCB_PROP_MODE_REPLACE,
                            xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root,
                            atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE), XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(value.size()), value.data());
        std::free(atom);
        std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
        xcb_disconnect(xcb);
    };
    names("us,de");
    EXPECT_TRUE(until(
        [&] {
            return sources.keyboardInputSourceIdentifiers() ==
                   std::vector<std::string>{"xkb:us:", "xkb:de:"};
        },
        "the names written after the keymap"));
    names("us,fr");
    ASSERT_TRUE(until(
        [&] {
            return sources.keyboardInputSourceIdentifiers() ==
                   std::vector<std::string>{"xkb:us:", "xkb:fr:"};
        },
        "the names written back"));
    int changes = 0;
    auto observer = sources.notificationCenter().addObserver(
        platform::selectedKeyboardInputSourceDidChangeNotification,
        [&](const platform::Notification&) { ++changes; });

    ASSERT_TRUE(sources.selectKeyboardInputSource("xkb:fr:"));
    ASSERT_TRUE(until([&] { return changes == 1; }, "change notification"));
    EXPECT_EQ(sources.currentInputSourceIdentifier(), "xkb:fr:");
    // The key at the place of A types q in the French layout.
    auto layout = sources.currentKeyboardLayout();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->translateKeyDown(KeyCode::a).view(), u"q");
    EXPECT_FALSE(sources.selectKeyboardInputSource("xkb:de:"));

    // A switch outside the program is seen the same way.
    ASSERT_TRUE(desktop->run("setxkbmap", {"-display", desktop->display(), "us"}));
    ASSERT_TRUE(until([&] { return changes == 2; }, "change by the keymap"));
    EXPECT_EQ(sources.currentInputSourceIdentifier(), "xkb:us:");
    EXPECT_EQ(sources.currentKeyboardLayout()->translateKeyDown(KeyCode::a).view(), u"a");
}

TEST(X11InputSources, TheSelectedLayoutIsTheServersEvenBeforeItsSwitchIsRead) {
    auto* desktop = TestDesktop::shared();
    ASSERT_TRUE(desktop);
    ASSERT_TRUE(desktop->run("setxkbmap", {"-display", desktop->display(), "us,fr"}));
    auto switcher = platform::X11InputStream::open(desktop->display());
    ASSERT_TRUE(switcher && switcher->lockGroup(0));
    // The locked group outlives a new keymap: the next tests start in the first one.
    struct OneLayoutAgain {
        TestDesktop& desktop;
        platform::X11InputStream& switcher;
        ~OneLayoutAgain() {
            switcher.lockGroup(0);
            desktop.run("setxkbmap", {"-display", desktop.display(), "us"});
        }
    } oneLayoutAgain{*desktop, *switcher};
    // A stream never started reads no event: it stands for a reader that is behind.
    auto stream = platform::X11InputStream::open(desktop->display());
    ASSERT_TRUE(stream);
    platform::X11InputSources sources(stream);
    ASSERT_EQ(sources.currentInputSourceIdentifier(), "xkb:us:");

    ASSERT_TRUE(switcher->lockGroup(1));
    EXPECT_EQ(stream->currentGroup(), 0u);
    EXPECT_EQ(sources.currentInputSourceIdentifier(), "xkb:fr:");
    ASSERT_TRUE(switcher->lockGroup(0));
    EXPECT_EQ(sources.currentInputSourceIdentifier(), "xkb:us:");
}

TEST(X11DesktopPreferences, AnotherProgramsPreferencesAreWrittenWhereTheyAreRead) {
    // The desktop watches the session bus as the program does, which needs the toolkit's loop.
    ensureQtApplication();
    auto* desktop = TestDesktop::shared();
    ASSERT_TRUE(desktop);
    auto others = platform::SimulatedDesktop::make();
    auto x11 =
        platform::X11Desktop::open({desktop->display(), 30.0, {}, others, desktop->busAddress()});
    ASSERT_TRUE(x11);
    x11->setSystemPreferenceValue("com.apple.dock", "autohide-delay", platform::PropertyValue(0.5));
    auto read = x11->systemPreferenceDomain("com.apple.dock")->object("autohide-delay");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read->get<double>(), 0.5);
    x11->setSystemPreferenceValue("com.apple.dock", "autohide-delay", std::nullopt);
    EXPECT_FALSE(x11->systemPreferenceDomain("com.apple.dock")->object("autohide-delay"));
    // The window manager's desktops stay one set for every display.
    x11->setSystemPreferenceValue("com.apple.spaces", "spans-displays",
                                  platform::PropertyValue(false));
    EXPECT_EQ(
        *x11->systemPreferenceDomain("com.apple.spaces")->object("spans-displays")->get<bool>(),
        true);
}

} // namespace

} // namespace tarvello::testing
