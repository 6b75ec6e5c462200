#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::testing {

// A private X11 desktop for tests: Xvfb on a free display, a private D-Bus session bus with the
// accessibility bus (AT-SPI2, toolkit accessibility switched on), openbox with four desktops,
// and real applications started on demand. The first test that asks for it
// starts it, once per test program; everything it started is stopped by process identifier
// when the program ends (after failed assertions too), and dies with the program if that
// crashes. Waits end on events (the display's number written, the window manager's or a
// window's property appearing), bounded generously for a loaded machine.
class TestDesktop final {
public:
    // The running desktop, started on the first call; null, with a test failure, when it
    // cannot start.
    static TestDesktop* shared();
    ~TestDesktop();
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    // ":N"
    const std::string& display() const { return display_; }
    const std::string& busAddress() const { return busAddress_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    // The screen's size (1280x800 unless said otherwise), before the first call of `shared`.
    static void useScreenSize(int width, int height);
    // What a program started on the desktop gets: the display, the bus, private folders.
    std::map<std::string, std::string> environment() const;

    // Starts a program on the desktop; its process identifier, or none with a test failure.
    std::optional<int> launch(const std::string& program,
                              const std::vector<std::string>& arguments);
    // The first managed window of the process, once the window manager lists it; none with a
    // test failure after `seconds`.
    std::optional<std::uint32_t> waitForWindow(int processIdentifier, double seconds = 90);
    // Stops one program it started: SIGTERM, then SIGKILL if it has not ended after 10 s.
    void stop(int processIdentifier);
    // The window manager's process identifier; 0 before it runs.
    int windowManagerProcess() const { return windowManagerProcess_; }
    // Stops the X server alone, as a crash of the server would.
    void killServer();
    // Ends the accessibility bus and its launcher and starts new ones, as a desktop restarting
    // them does; false, with a test failure, when the new bus does not answer at a new address.
    bool restartAccessibilityBus();

    // Starts a compositing manager (xcompmgr) on the desktop and waits until it owns the
    // screen's compositing-manager selection; false, with a test failure, when it does not.
    bool startCompositor();
    // Stops it, and waits until the selection is free again.
    void stopCompositor();

    // Runs a command on the desktop (wmctrl, xwininfo) and answers its standard output; none
    // when it fails.
    std::optional<std::string> run(const std::string& program,
                                   const std::vector<std::string>& arguments);

    // The processes that connected to the X server so far, in order, from the server's own
    // record: when a test's windows vanish, who else came.
    std::vector<int> serverClientProcesses() const;

    // Stops everything it started, the server last.
    void stopAll();

    // Makes two desktop entries the test program's only ones, before GIO first reads them:
    // "fixture-terminal.desktop" ("Fixture Terminal", icon "utilities-terminal") names xterm's
    // windows' class, "gtk3-widget-factory.desktop" ("Fixture Widgets") is found by its id. The
    // programs on the desktop keep the machine's data folders: they need their own files there.
    static void useFixtureDesktopEntries();

private:
    TestDesktop() = default;
    bool start();
    std::optional<int> spawn(const std::string& program, const std::vector<std::string>& arguments,
                             int outputDescriptor,
                             const std::map<std::string, std::string>& environment);
    bool waitForWindowManager(double seconds);
    bool waitForCompositorSelection(bool owned);
    bool startAccessibilityBus();

    std::string folder_;
    std::string display_;
    std::string busAddress_;
    int serverProcess_ = 0;
    int busProcess_ = 0;
    int accessibilityProcess_ = 0;
    int windowManagerProcess_ = 0;
    int compositorProcess_ = 0;
    std::vector<int> programs_;
    static inline int screenWidth_ = 1280;
    static inline int screenHeight_ = 800;
};

} // namespace tarvello::testing
