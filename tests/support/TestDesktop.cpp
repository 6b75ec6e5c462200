#include "support/TestDesktop.h"

#include "support/ChildProcesses.h"
#include "support/RealWaits.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

namespace tarvello::testing {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* openboxConfiguration = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <desktops><number>4</number><firstdesk>1</firstdesk></desktops>
  <focus><focusNew>yes</focusNew></focus>
</openbox_config>
)";

double secondsLeft(Clock::time_point deadline) {
    return std::chrono::duration<double>(deadline - Clock::now()).count();
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr);
    auto result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

std::vector<std::uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t property) {
    auto* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 65536),
        nullptr);
    std::vector<std::uint32_t> values;
    if (reply && reply->format == 32) {
        auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// Watches the root window's properties on a connection of its own until `found` answers.
template <class Found>
auto watchRoot(const std::string& display, Clock::time_point deadline, Found found)
    -> decltype(found(nullptr, 0)) {
    auto* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return {};
    }
    auto root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    decltype(found(nullptr, 0)) result{};
    for (;;) {
        result = found(connection, root);
        if (result || secondsLeft(deadline) <= 0 || xcb_connection_has_error(connection)) {
            break;
        }
        // Whatever changes on the root is a reason to look again. A change that came while
        // `found` waited for its replies is already in xcb's queue, and the socket stays quiet.
        bool changed = false;
        while (auto* event = xcb_poll_for_queued_event(connection)) {
            std::free(event);
            changed = true;
        }
        if (!changed && readable(xcb_get_file_descriptor(connection), deadline)) {
            while (auto* event = xcb_poll_for_event(connection)) {
                std::free(event);
            }
        }
    }
    xcb_disconnect(connection);
    return result;
}

// Whether the screen's compositing-manager selection has an owner.
bool compositorSelectionOwned(xcb_connection_t* connection, xcb_atom_t selection) {
    auto* reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

std::unique_ptr<TestDesktop>& sharedDesktop() {
    static std::unique_ptr<TestDesktop> desktop;
    return desktop;
}

class StopAtEnd final : public ::testing::Environment {
public:
    void TearDown() override {
        if (auto& desktop = sharedDesktop()) {
            desktop->stopAll();
        }
    }
};

} // namespace

TestDesktop* TestDesktop::shared() {
    auto& desktop = sharedDesktop();
    static bool tried = false;
    // A test that stopped the server leaves a new desktop for the next one.
    bool serverStopped = desktop && desktop->serverProcess_ == 0;
    if (!tried || serverStopped) {
        if (!tried) {
            ::testing::AddGlobalTestEnvironment(new StopAtEnd());
        }
        tried = true;
        if (desktop) {
            desktop->stopAll();
        }
        desktop.reset(new TestDesktop());
        if (!desktop->start()) {
            desktop->stopAll();
            desktop.reset();
        }
    }
    if (!desktop) {
        ADD_FAILURE() << "the test desktop did not start";
    }
    return desktop.get();
}

TestDesktop::~TestDesktop() {
    stopAll();
}

void TestDesktop::useScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
}

void TestDesktop::useFixtureDesktopEntries() {
    static std::string folder;
    if (!folder.empty()) {
        return;
    }
    char pattern[] = "/tmp/tarvello-entries-XXXXXX";
    if (!mkdtemp(pattern)) {
        ADD_FAILURE() << "no folder for desktop entries";
        return;
    }
    folder = pattern;
    std::filesystem::create_directories(folder + "/applications");
    std::filesystem::create_directory_symlink("/usr/share/mime", folder + "/mime");
    std::ofstream(folder + "/applications/fixture-terminal.desktop")
        << "[Desktop Entry]\nType=Application\nName=Fixture Terminal\nExec=xterm\n"
           "Icon=utilities-terminal\nStartupWMClass=XTerm\n";
    std::ofstream(folder + "/applications/gtk3-widget-factory.desktop")
        << "[Desktop Entry]\nType=Application\nName=Fixture Widgets\nExec=/bin/true\n";
    ::setenv("XDG_DATA_DIRS", folder.c_str(), 1);
    // Nothing else uses it: it goes with the program.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
}

std::map<std::string, std::string> TestDesktop::environment() const {
    std::map<std::string, std::string> environment{{"XDG_DATA_DIRS", "/usr/local/share:/usr/share"},
                                                   {"DISPLAY", display_},
                                                   {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
                                                   {"HOME", folder_},
                                                   {"XDG_CONFIG_HOME", folder_ + "/config"},
                                                   {"XDG_CACHE_HOME", folder_ + "/cache"},
                                                   {"XDG_RUNTIME_DIR", folder_ + "/runtime"},
                                                   {"GDK_BACKEND", "x11"},
                                                   {"LANG", "C.UTF-8"}};
    for (const char* name : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) {
            environment[name] = value;
        }
    }
    return environment;
}

std::optional<int> TestDesktop::spawn(const std::string& program,
                                      const std::vector<std::string>& arguments,
                                      int outputDescriptor,
                                      const std::map<std::string, std::string>& environment) {
    auto log = folder_ + "/" + program.substr(program.find_last_of('/') + 1) + ".log";
    return spawnChild(program, arguments, outputDescriptor, environment, log);
}

bool TestDesktop::start() {
    char pattern[] = "/tmp/tarvello-desktop-XXXXXX";
    if (!mkdtemp(pattern)) {
        ADD_FAILURE() << "no folder for the test desktop";
        return false;
    }
    folder_ = pattern;
    for (const char* sub : {"/config", "/cache", "/runtime"}) {
        ::mkdir((folder_ + sub).c_str(), 0700);
    }
    std::ofstream(folder_ + "/rc.xml") << openboxConfiguration;
    // Only a bound for a server that never answers: a loaded machine may take long to start one.
    auto deadline = Clock::now() + realWaitDeadline;
    auto base = environment();

    // The server writes its display's number once it listens.
    int displayPipe[2];
    if (pipe2(displayPipe, O_CLOEXEC) != 0) {
        return false;
    }
    auto screen = std::to_string(screenWidth_) + "x" + std::to_string(screenHeight_) + "x24";
    auto server = spawn("Xvfb",
                        {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
                         "+extension", "Composite", "-audit", "2"},
                        displayPipe[1], base);
    close(displayPipe[1]);
    auto number = readLine(displayPipe[0], deadline);
    close(displayPipe[0]);
    serverProcess_ = server.value_or(0);
    if (!server || !number || number->empty()) {
        ADD_FAILURE() << "Xvfb did not tell its display (log in " << folder_ << ")";
        return false;
    }
    display_ = ":" + *number;

    int busPipe[2];
    if (pipe2(busPipe, O_CLOEXEC) != 0) {
        return false;
    }
    auto bus =
        spawn("dbus-daemon", {"--session", "--nofork", "--print-address=1"}, busPipe[1], base);
    close(busPipe[1]);
    auto address = readLine(busPipe[0], deadline);
    close(busPipe[0]);
    busProcess_ = bus.value_or(0);
    if (!bus || !address || address->empty()) {
        ADD_FAILURE() << "the D-Bus session did not start (log in " << folder_ << ")";
        return false;
    }
    busAddress_ = *address;

    if (!startAccessibilityBus()) {
        ADD_FAILURE() << "the accessibility bus did not start (log in " << folder_ << ")";
        return false;
    }

    auto manager = spawn("openbox", {"--config-file", folder_ + "/rc.xml"}, -1, environment());
    windowManagerProcess_ = manager.value_or(0);
    if (!manager || !waitForWindowManager(secondsLeft(deadline))) {
        ADD_FAILURE() << "openbox did not take the display (log in " << folder_ << ")";
        return false;
    }
    return true;
}

bool TestDesktop::startAccessibilityBus() {
    auto launcher =
        spawn("/usr/libexec/at-spi-bus-launcher", {"--launch-immediately"}, -1, environment());
    accessibilityProcess_ = launcher.value_or(0);
    // gdbus waits on the bus's own name-owner signal, not on a clock.
    if (!launcher || !run("gdbus", {"wait", "--session", "--timeout", "90", "org.a11y.Bus"})) {
        return false;
    }
    // As a desktop's accessibility switch does: toolkits that ask (Qt) publish their controls.
    return run("gdbus", {"call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                         "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Set",
                         "org.a11y.Status", "IsEnabled", "<true>"})
        .has_value();
}

bool TestDesktop::restartAccessibilityBus() {
    auto addressNow = [&] {
        return run("gdbus", {"call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                             "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"});
    };
    auto before = addressNow();
    // The launcher ends the bus it started, and the registry ends with its bus.
    stopProcess(std::exchange(accessibilityProcess_, 0));
    // The session bus may have started a launcher of its own on a client's question meanwhile:
    // the bus it names serves as well.
    if (!startAccessibilityBus() || !eventually(
                                        [&] {
                                            auto after = addressNow();
                                            return after && after != before;
                                        },
                                        "the accessibility bus at a new address")) {
        ADD_FAILURE() << "the accessibility bus did not start again (log in " << folder_ << ")";
        return false;
    }
    return true;
}

bool TestDesktop::waitForWindowManager(double seconds) {
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(seconds));
    return watchRoot(display_, deadline, [](xcb_connection_t* connection, xcb_window_t root) {
        auto check = cardinals(connection, root, atom(connection, "_NET_SUPPORTING_WM_CHECK"));
        auto desktops = cardinals(connection, root, atom(connection, "_NET_NUMBER_OF_DESKTOPS"));
        return !check.empty() && desktops == std::vector<std::uint32_t>{4};
    });
}

std::optional<int> TestDesktop::launch(const std::string& program,
                                       const std::vector<std::string>& arguments) {
    auto pid = spawn(program, arguments, -1, environment());
    if (!pid) {
        ADD_FAILURE() << "cannot start " << program;
        return std::nullopt;
    }
    programs_.push_back(*pid);
    return pid;
}

std::optional<std::uint32_t> TestDesktop::waitForWindow(int processIdentifier, double seconds) {
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(seconds));
    auto window = watchRoot(
        display_, deadline,
        [&](xcb_connection_t* connection, xcb_window_t root) -> std::optional<std::uint32_t> {
            auto pidAtom = atom(connection, "_NET_WM_PID");
            for (auto client : cardinals(connection, root, atom(connection, "_NET_CLIENT_LIST"))) {
                auto pid = cardinals(connection, client, pidAtom);
                if (!pid.empty() && int(pid.front()) == processIdentifier) {
                    return client;
                }
            }
            return std::nullopt;
        });
    if (!window) {
        ADD_FAILURE() << "no window of process " << processIdentifier << " after " << seconds
                      << " s (logs in " << folder_ << ")";
    }
    return window;
}

void TestDesktop::stop(int processIdentifier) {
    std::erase(programs_, processIdentifier);
    stopProcess(processIdentifier);
}

void TestDesktop::killServer() {
    stopProcess(std::exchange(serverProcess_, 0));
}

bool TestDesktop::startCompositor() {
    if (compositorProcess_ == 0) {
        compositorProcess_ = spawn("xcompmgr", {}, -1, environment()).value_or(0);
    }
    if (compositorProcess_ == 0 || !waitForCompositorSelection(true)) {
        ADD_FAILURE() << "xcompmgr did not take the compositing-manager selection (log in "
                      << folder_ << ")";
        stopCompositor();
        return false;
    }
    return true;
}

void TestDesktop::stopCompositor() {
    if (compositorProcess_ == 0) {
        return;
    }
    stopProcess(std::exchange(compositorProcess_, 0));
    EXPECT_TRUE(waitForCompositorSelection(false)) << "the compositing-manager selection kept";
}

// Told by XFixes of each change of the selection's owner, listening before the first look.
bool TestDesktop::waitForCompositorSelection(bool owned) {
    auto* connection = xcb_connect(display_.c_str(), nullptr);
    bool reached = false;
    const auto* fixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!xcb_connection_has_error(connection) && fixes && fixes->present) {
        std::free(xcb_xfixes_query_version_reply(
            connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
        auto root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        auto selection = atom(connection, "_NET_WM_CM_S0");
        xcb_xfixes_select_selection_input(
            connection, root, selection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        auto deadline = Clock::now() + realWaitDeadline;
        for (;;) {
            reached = compositorSelectionOwned(connection, selection) == owned;
            if (reached || xcb_connection_has_error(connection) ||
                !readable(xcb_get_file_descriptor(connection), deadline)) {
                break;
            }
            while (auto* event = xcb_poll_for_event(connection)) {
                std::free(event);
            }
        }
    }
    xcb_disconnect(connection);
    return reached;
}

std::optional<std::string> TestDesktop::run(const std::string& program,
                                            const std::vector<std::string>& arguments) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    auto pid = spawn(program, arguments, output[1], environment());
    close(output[1]);
    std::string text;
    auto deadline = Clock::now() + realWaitDeadline;
    while (pid && readable(output[0], deadline)) {
        char buffer[4096];
        auto count = read(output[0], buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        text.append(buffer, std::size_t(count));
    }
    close(output[0]);
    if (!pid) {
        return std::nullopt;
    }
    auto status = waitForEnd(*pid, deadline);
    if (!status) {
        kill(*pid, SIGKILL);
        int ignored = 0;
        waitpid(*pid, &ignored, 0);
        return std::nullopt;
    }
    return WIFEXITED(*status) && WEXITSTATUS(*status) == 0 ? std::optional(text) : std::nullopt;
}

std::vector<int> TestDesktop::serverClientProcesses() const {
    std::vector<int> processes;
    std::ifstream log(folder_ + "/Xvfb.log");
    std::string line;
    const std::string mark = " pid=";
    while (std::getline(log, line)) {
        if (auto at = line.find(mark);
            at != std::string::npos && line.find(" connected ") != std::string::npos) {
            processes.push_back(std::atoi(line.c_str() + at + mark.size()));
        }
    }
    return processes;
}

void TestDesktop::stopAll() {
    for (auto pid : std::exchange(programs_, {})) {
        stopProcess(pid);
    }
    stopProcess(std::exchange(compositorProcess_, 0));
    stopProcess(std::exchange(windowManagerProcess_, 0));
    // The launcher ends the accessibility bus it started.
    stopProcess(std::exchange(accessibilityProcess_, 0));
    stopProcess(std::exchange(busProcess_, 0));
    stopProcess(std::exchange(serverProcess_, 0));
    // The programs' logs stay for a run that failed.
    if (!folder_.empty() && !::testing::UnitTest::GetInstance()->Failed()) {
        std::error_code ignored;
        std::filesystem::remove_all(std::exchange(folder_, {}), ignored);
    }
}

} // namespace tarvello::testing
