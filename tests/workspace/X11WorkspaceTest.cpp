#include "platform/core/ProcessTable.h"
#include "platform/core/RealScheduler.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/DisplayMirrorTarget.h"
#include "platform/desktop/Workspace.h"
#include "platform/linux/LinuxProcessTable.h"
#include "platform/x11/X11Desktop.h"
#include "support/CoreApplication.h"
#include "support/RealWaits.h"
#include "support/TestDesktop.h"
#include "support/X11TestClient.h"
#include "tracking/Applications.h"
#include "tracking/TrackingTestSupport.h"
#include "tracking/Window.h"
#include "tracking/Windows.h"
#include "workspace/WorkspaceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tarvello::testing {
namespace {

using namespace platform;

// The window model and a headless bar on the X11 desktop of the test desktop: two xterms and
// the GTK widget factory on desktop 1, a third xterm on desktop 2. The test's thread runs the
// main queue.
class X11Bar : public ::testing::Test {
protected:
    struct Program {
        int pid = 0;
        std::uint32_t window = 0;
    };

    static void SetUpTestSuite() {
        ensureQtApplication();
        TestDesktop::useFixtureDesktopEntries();
        auto* desktop = TestDesktop::shared();
        if (!desktop) {
            return;
        }
        auto start = [&](const std::string& program, std::vector<std::string> arguments) {
            Program started;
            started.pid = desktop->launch(program, arguments).value_or(0);
            started.window = desktop->waitForWindow(started.pid).value_or(0);
            return started;
        };
        programs.push_back(start("xterm", {"-T", "first", "-geometry", "60x10+40+60"}));
        programs.push_back(start("xterm", {"-T", "second", "-geometry", "60x10+500+60"}));
        programs.push_back(start("gtk3-widget-factory", {}));
        programs.push_back(start("xterm", {"-T", "third", "-geometry", "60x10+40+400"}));
        desktop->run("wmctrl", {"-i", "-r", std::to_string(programs[3].window), "-t", "1"});
    }

    void SetUp() override {
        ASSERT_TRUE(desktop);
        std::string error;
        x11 = X11Desktop::open({desktop->display(), 30.0, {}, nullptr, desktop->busAddress()},
                               &error);
        ASSERT_TRUE(x11) << error;
        installed.emplace(x11);
        x11->displayTarget().addDisplay(
            MirroredDisplay{1, "screen-1", {0, 0, 1280, 800}, {0, 0, 1280, 800}, 1, false, {}});
        applications->hasAccessibilityPermission = true;
        applications->usageRecorder = {[](const RunningApplication&) {},
                                       [](const RunningApplication&) {}};
        applications->coreRuntimeDidStart();
        workspace->start(TarvelloRunMode::bar);
    }

    void TearDown() override {
        if (workspace) {
            workspace->stop();
        }
        applications->coreRuntimeDidStop();
        scheduler->runDueMainWork();
        // Window queries still running on the pool read the desktop: end them before it goes.
        scheduler->shutdown();
        installed.reset();
    }

    bool until(const std::function<bool()>& condition, std::string_view what) {
        return eventually(condition, what, [this] { scheduler->runDueMainWork(); });
    }

    // The titles of the windows the display's bar shows.
    std::multiset<std::string> barTitles() {
        std::multiset<std::string> titles;
        if (bars->made.empty()) {
            return titles;
        }
        for (const auto& item : bars->made.back()->windowList.items()) {
            titles.insert(item.title);
        }
        return titles;
    }

    static inline std::vector<Program> programs;
    LogCapture log;
    std::shared_ptr<RealScheduler> scheduler = std::make_shared<RealScheduler>();
    ScopedScheduler installedScheduler{scheduler};
    ScopedServiceOverride<NotificationCenter> installedNotifications{
        std::make_shared<NotificationCenter>()};
    ScopedServiceOverride<UserDefaults> installedDefaults{UserDefaults::makeInMemory()};
    ScopedServiceOverride<ProcessTable> installedProcesses{std::make_shared<LinuxProcessTable>()};
    TestDesktop* desktop = TestDesktop::shared();
    std::shared_ptr<X11Desktop> x11;
    std::optional<ScopedDesktop> installed;
    ScopedTrackingModel model;
    std::shared_ptr<SimulatedEventMonitors> monitors = std::make_shared<SimulatedEventMonitors>();
    ScopedServiceOverride<EventMonitors> installedMonitors{monitors};
    RecordingLayers layers;
    std::shared_ptr<Applications> applications = std::make_shared<Applications>();
    ScopedServiceOverride<Applications> installedApplications{applications};
    std::shared_ptr<HeadlessBarFactory> bars = std::make_shared<HeadlessBarFactory>();
    std::shared_ptr<tarvello::Workspace> workspace =
        std::make_shared<tarvello::Workspace>(bars, std::make_shared<RecordingNeighbours>());
};

TEST_F(X11Bar, TheBarShowsTheWindowsOfTheShownDesktopAndFollowsAnotherDesktop) {
    ASSERT_EQ(programs.size(), 4u);
    const std::multiset<std::string> desktopOne{"first", "second", "gtk3-widget-factory"};
    until([&] { return barTitles() == desktopOne; }, "the bar of desktop 1");
    // The window model holds the windows with their process, frame and Space.
    auto isModelled = [&](const Program& program, std::uint64_t space) {
        auto window = Windows::lookupWindow(program.window);
        auto entry =
            WindowServer::current().copyWindowList(WindowListQuery::singleWindow(program.window));
        return window && window->application() &&
               window->application()->runningApplication->processIdentifier() == program.pid &&
               window->frame && entry && !entry->empty() &&
               rectFromBoundsDictionary(*entry->front().bounds) == window->frame &&
               window->spaces.size() == 1 && window->spaces.front()->id == space;
    };
    for (std::size_t index = 0; index < 3; ++index) {
        until([&] { return isModelled(programs[index], 1); }, "a window of desktop 1 modelled");
    }

    desktop->run("wmctrl", {"-s", "1"});
    until([&] { return barTitles() == std::multiset<std::string>{"third"}; },
          "the bar of desktop 2");
    EXPECT_TRUE(isModelled(programs[3], 2));
    desktop->run("wmctrl", {"-s", "0"});
    until([&] { return barTitles() == desktopOne; }, "the bar of desktop 1 again");
}

TEST_F(X11Bar, AWindowOpenedRenamedMinimisedAndClosedOutsideShowsOnTheBar) {
    const std::multiset<std::string> desktopOne{"first", "second", "gtk3-widget-factory"};
    until([&] { return barTitles() == desktopOne; }, "the bar of desktop 1");
    X11TestClient client(desktop->display());
    auto viewer = desktop->launch("sleep", {"600"}).value_or(0);
    X11TestClient::Window shape;
    shape.title = "Viewer";
    shape.processIdentifier = std::uint32_t(viewer);
    auto window = client.open(shape);
    auto withViewer = desktopOne;
    withViewer.insert("Viewer");
    until([&] { return barTitles() == withViewer; }, "the opened window on the bar");
    client.setTitle(window, "Viewer - page 2");
    withViewer.erase("Viewer");
    withViewer.insert("Viewer - page 2");
    until([&] { return barTitles() == withViewer; }, "the new title on the bar");
    client.destroy(window);
    until([&] { return barTitles() == desktopOne; }, "the closed window off the bar");

    // Minimised outside, a window leaves the bar as minimised windows do and stays in the model:
    // its application is not hidden.
    auto minimised = client.open(shape);
    withViewer.erase("Viewer - page 2");
    withViewer.insert("Viewer");
    until([&] { return barTitles() == withViewer; }, "the second window on the bar");
    client.iconify(minimised);
    until([&] { return barTitles() == desktopOne; }, "the minimised window off the bar");
    until(
        [&] {
            auto held = Windows::lookupWindow(minimised);
            return held && held->isMinimized;
        },
        "the window minimised in the model");
    client.destroy(minimised);
    desktop->stop(viewer);
}

} // namespace
} // namespace tarvello::testing
