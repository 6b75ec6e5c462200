#include "X11TestDesktopFixture.h"

#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Workspace.h"
#include "platform/x11/X11Applications.h"
#include "platform/x11/X11DesktopEvents.h"
#include "platform/x11/X11DesktopState.h"
#include "support/X11TestClient.h"

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>

namespace tarvello::testing {
namespace {

using namespace platform;

// What observers heard, in order.
struct Heard {
    std::vector<std::string> names;
    std::size_t count(const std::string& name) const {
        return std::count(names.begin(), names.end(), name);
    }
};

void record(AXObserver&, const AXElement&, const std::string& notification, void* refcon) {
    static_cast<Heard*>(refcon)->names.push_back(notification);
}

// Windows that a client of the test's own opens and changes, as an application of the session
// would, for a process that only sleeps.
class X11Changes : public X11DesktopTest {
protected:
    void SetUp() override {
        X11DesktopTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        client.emplace(desktop->display());
        owner = desktop->launch("sleep", {"600"}).value_or(0);
        auto& center = Workspace::current().notificationCenter();
        for (const char* name : {WorkspaceNotifications::didLaunchApplication,
                                 WorkspaceNotifications::didTerminateApplication,
                                 WorkspaceNotifications::activeSpaceDidChange}) {
            tokens.push_back(center.addObserver(name, [this](const Notification& notification) {
                workspaceHeard.names.push_back(notification.name);
            }));
        }
    }
    void TearDown() override {
        tokens.clear();
        client.reset();
        if (owner) {
            desktop->stop(owner);
        }
        X11DesktopTest::TearDown();
    }

    xcb_window_t open(const std::string& title) {
        X11TestClient::Window window;
        window.title = title;
        window.processIdentifier = std::uint32_t(owner);
        return client->open(window);
    }

    bool isListed(xcb_window_t window) {
        auto list = WindowServer::current().copyWindowList(WindowListQuery::singleWindow(window));
        return list && !list->empty();
    }

    std::optional<X11TestClient> client;
    int owner = 0;
    Heard workspaceHeard;
    std::vector<ObserverToken> tokens;
};

TEST_F(X11Changes, AWindowOpenedRenamedIconifiedAndClosedOutsideIsHeard) {
    auto first = open("draft.txt");
    ASSERT_TRUE(until(
        [&] { return workspaceHeard.count(WorkspaceNotifications::didLaunchApplication) == 1; },
        "the launch of the window's process"));
    auto& ax = Accessibility::current();
    auto application = ax.applicationElement(owner);
    AXElement firstElement;
    auto windows = ax.copyAttributeValue(application, AXAttribute::windows);
    ASSERT_TRUE(windows.get<AXElementList>() && windows.get<AXElementList>()->size() == 1);
    firstElement = windows.get<AXElementList>()->front();
    EXPECT_EQ(ax.windowNumber(firstElement).windowNumber, first);

    Heard applicationHeard;
    Heard windowHeard;
    auto observer = ax.createObserver(owner, record).observer;
    ASSERT_TRUE(observer);
    observer->addNotification(application, AXNotification::windowCreated, &applicationHeard);
    for (const char* name :
         {AXNotification::titleChanged, AXNotification::windowMiniaturized,
          AXNotification::windowDeminiaturized, AXNotification::uiElementDestroyed}) {
        EXPECT_EQ(observer->addNotification(firstElement, name, &windowHeard), AXError::success);
    }
    observer->addRunLoopSourceToMainRunLoop();

    auto second = open("notes.txt");
    until([&] { return applicationHeard.count(AXNotification::windowCreated) == 1; },
          "the second window's creation");

    client->setTitle(first, "final.txt");
    until([&] { return windowHeard.count(AXNotification::titleChanged) == 1; }, "the new title");
    EXPECT_EQ(ax.copyAttributeValue(firstElement, AXAttribute::title).string(), "final.txt");

    // Iconified as a client asks for it (ICCCM), and mapped again.
    client->iconify(first);
    until([&] { return windowHeard.count(AXNotification::windowMiniaturized) == 1; },
          "the iconified window");
    EXPECT_EQ(ax.copyAttributeValue(firstElement, AXAttribute::minimized).value, AXValue(true));
    xcb_map_window(client->connection(), first);
    xcb_flush(client->connection());
    until([&] { return windowHeard.count(AXNotification::windowDeminiaturized) == 1; },
          "the window back");

    client->destroy(first);
    until([&] { return windowHeard.count(AXNotification::uiElementDestroyed) == 1; },
          "the closed window");
    // Gone between two reads: the element answers as a closed window's does.
    EXPECT_EQ(ax.copyAttributeValue(firstElement, AXAttribute::title).error,
              AXError::invalidElement);
    EXPECT_EQ(ax.windowNumber(firstElement).error, AXError::invalidElement);
    EXPECT_EQ(ax.performAction(firstElement, AXAction::raise), AXError::invalidElement);
    EXPECT_FALSE(isListed(first));

    client->destroy(second);
    until(
        [&] { return workspaceHeard.count(WorkspaceNotifications::didTerminateApplication) == 1; },
        "the application's end with its last window");
    EXPECT_FALSE(Workspace::current().runningApplication(owner));
}

TEST_F(X11Changes, ARetitleReadsThatWindowAloneAndChangesItWhereItIs) {
    auto window = open("first title");
    until([&] { return isListed(window); }, "the window");
    auto title = [&]() -> std::optional<PropertyValue> {
        auto list = WindowServer::current().copyWindowList(WindowListQuery::singleWindow(window));
        if (!list || list->empty()) {
            return std::nullopt;
        }
        return list->front().name;
    };
    // The window manager's own late work on the new window may come in the same batch as a
    // retitle and read the whole state: a later retitle finds it quiet.
    bool alone = false;
    for (int round = 1; round <= 5 && !alone; ++round) {
        auto before = x11->state().counts();
        auto next = "title " + std::to_string(round);
        client->setTitle(window, next);
        ASSERT_TRUE(until([&] { return title() == PropertyValue(next); }, "the new title"));
        auto after = x11->state().counts();
        alone = after.windowRereads > before.windowRereads &&
                after.rereads - before.rereads == after.windowRereads - before.windowRereads;
    }
    EXPECT_TRUE(alone);
    client->destroy(window);
}

TEST_F(X11Changes, AnotherDesktopShownIsTheActiveSpace) {
    auto window = open("here");
    until([&] { return isListed(window); }, "the window");
    auto& server = WindowServer::current();
    desktop->run("wmctrl", {"-s", "2"});
    until([&] { return workspaceHeard.count(WorkspaceNotifications::activeSpaceDidChange) == 1; },
          "the active Space's change");
    EXPECT_EQ(server.activeSpace(server.mainConnectionID()), 3u);
    auto onScreen = server.copyWindowList(WindowListQuery::onScreenExcludingDesktop());
    EXPECT_TRUE(std::none_of(onScreen->begin(), onScreen->end(), [&](const auto& entry) {
        return entry.number == PropertyValue(std::int64_t(window));
    }));
    // Unmapped by the window manager while another desktop shows, yet not closed.
    EXPECT_TRUE(isListed(window));
    desktop->run("wmctrl", {"-s", "0"});
    until([&] { return server.activeSpace(server.mainConnectionID()) == 1; }, "desktop 1 back");
}

TEST_F(X11Changes, ABurstIsReadOncePerTurnOfTheMainQueue) {
    auto& state = x11->state();
    auto first = open("burst 0");
    until([&] { return isListed(first); }, "the first window");
    // Nothing runs the main queue while 200 windows open and the window manager takes them.
    auto before = state.counts();
    std::vector<xcb_window_t> windows;
    for (int index = 1; index <= 200; ++index) {
        windows.push_back(open("burst " + std::to_string(index)));
    }
    // The window manager takes them one by one, which can take minutes on a loaded machine: the
    // wait gives up only once it stops taking more.
    auto managedCount = [&] {
        auto managed = desktop->run("xprop", {"-root", "_NET_CLIENT_LIST"}).value_or("");
        return std::count_if(windows.begin(), windows.end(), [&](xcb_window_t window) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%x", window);
            return managed.find(hex) != std::string::npos;
        });
    };
    auto seen = managedCount();
    auto giveUp = std::chrono::steady_clock::now() + realWaitOuterBound;
    while (seen < std::ptrdiff_t(windows.size())) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ADD_FAILURE() << "the window manager holds " << seen << " of the 200 windows after "
                          << realWaitOuterBound.count() << " ms";
            break;
        }
        bool more = eventually([&] { return managedCount() > seen; },
                               "the window manager's list of the 200 windows growing");
        if (!more) {
            break;
        }
        seen = managedCount();
    }
    until(
        [&] {
            return isListed(windows.back()) && state.counts().deliveries > before.deliveries + 1;
        },
        "the burst read");
    auto after = state.counts();
    // One read while the main queue was held, one for everything that came meanwhile, and
    // perhaps one for the window manager's last words.
    EXPECT_LE(after.rereads - before.rereads, 4u);
    // Numbers the previous test's client gave up may still be caught up on by the window manager.
    auto windowCount = [&] {
        auto value = Accessibility::current().copyAttributeValue(
            Accessibility::current().applicationElement(owner), AXAttribute::windows);
        auto list = value.get<AXElementList>();
        return list ? list->size() : 0;
    };
    EXPECT_TRUE(until([&] { return windowCount() == 201; }, "the 201 windows")) << windowCount();
}

TEST_F(X11Changes, MalformedPropertiesAreLeftOutWithALogLine) {
    X11TestClient::Window shape;
    shape.title = "odd";
    shape.instanceName = "odd-one";
    auto window = client->open(shape);
    client->setProperty(window, "_NET_WM_PID", XCB_ATOM_STRING, 8, {'4', '2'});
    client->setCardinals(window, "_GTK_FRAME_EXTENTS", {1, 2});
    // (A malformed icon is not tried here: openbox puts its own in the place of one.)
    until([&] { return log.contains("_GTK_FRAME_EXTENTS ignored"); }, "the extents' log line");
    EXPECT_TRUE(log.contains("_NET_WM_PID ignored"));
    // The window's number may be one the previous test's client just gave up, which the window
    // manager can list, drop and list again while it catches up: wait for the window as it ends.
    std::optional<WindowListEntry> entry;
    EXPECT_TRUE(until(
        [&] {
            auto list =
                WindowServer::current().copyWindowList(WindowListQuery::singleWindow(window));
            entry = list && !list->empty() ? std::optional(list->front()) : std::nullopt;
            return entry && entry->name == PropertyValue(std::string("odd"));
        },
        "the odd window with its title"));
    // Without a process of its own the window's application stands in for one, and owns it.
    auto owner = entry ? entry->ownerProcessIdentifier : std::nullopt;
    auto* number = owner ? owner->get<std::int64_t>() : nullptr;
    EXPECT_TRUE(number && *number >= X11ApplicationRegistry::firstStandInIdentifier);
    // No program is called so: a path naming the class stands for its program, which the bar
    // needs to list the window.
    auto standIn = number ? Workspace::current().runningApplication(int(*number)) : nullptr;
    EXPECT_TRUE(standIn &&
                standIn->bundlePath() == std::string(x11StandInProgramFolder) + "odd-one" &&
                standIn->executablePath() == standIn->bundlePath());
    client->destroy(window);
}

// As this program's own process is: its first window is a bar that no task bar lists, and a
// window it opens later is listed. No desktop entry names it, so its icon is the later window's.
TEST_F(X11Changes, AnApplicationWhoseFirstWindowIsUnlistedTakesTheIconOfItsListedOne) {
    X11TestClient::Window bar;
    bar.title = "bar";
    bar.processIdentifier = std::uint32_t(owner);
    bar.type = "_NET_WM_WINDOW_TYPE_DOCK";
    client->open(bar);
    ASSERT_TRUE(until(
        [&] { return workspaceHeard.count(WorkspaceNotifications::didLaunchApplication) == 1; },
        "the launch of the bar's process"));
    auto application = Workspace::current().runningApplication(owner);
    ASSERT_TRUE(application);
    EXPECT_FALSE(application->icon());

    X11TestClient::Window settings;
    settings.title = "Settings";
    settings.processIdentifier = std::uint32_t(owner);
    settings.icon = {2, 1, 0xFF112233u, 0xFF445566u};
    client->open(settings);
    EXPECT_TRUE(until(
        [&] {
            auto icon = application->icon();
            return icon && icon->kind == ApplicationIcon::Kind::pixels && icon->pixelWidth == 2;
        },
        "the icon of the listed window"));
}

TEST_F(X11Changes, AWindowNumberTakenAgainIsReadAsTheNewWindow) {
    auto& state = x11->state();
    auto window = open("before");
    until([&] { return isListed(window); }, "the first window");
    auto titleOf = [&] {
        auto entry = WindowServer::current().copyWindowList(WindowListQuery::singleWindow(window));
        return entry && !entry->empty() ? entry->front().name : PropertyValue();
    };
    // A change the main queue does not take yet: the reads after it wait for it, so the window's
    // end and its number's next window are read together.
    auto before = state.counts();
    client->setTitle(window, "renamed");
    eventually(
        [&] {
            auto now = state.counts();
            return now.rereads > before.rereads || now.postponed > before.postponed;
        },
        "the rename read or postponed");
    client->destroy(window);
    auto* xcb = client->connection();
    const std::uint32_t values[] = {0xFF996633u};
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, client->root(), 200, 200, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL,
                      values);
    client->setTitle(window, "after");
    client->setCardinals(window, "_NET_WM_PID", {std::uint32_t(owner)});
    xcb_map_window(xcb, window);
    client->sync();
    eventually(
        [&] {
            auto desktopOf =
                desktop->run("xprop", {"-id", std::to_string(window), "_NET_WM_DESKTOP"});
            return desktopOf && desktopOf->find(" = ") != std::string::npos;
        },
        "the window manager's hold of the new window");
    until([&] { return titleOf() == PropertyValue(std::string("after")); }, "the new title");
    EXPECT_EQ(copySpaces(window), std::vector<std::int64_t>{1});
    client->setTitle(window, "after all");
    until([&] { return titleOf() == PropertyValue(std::string("after all")); },
          "the new window's own change");
    client->destroy(window);
}

// Last: it stops the server, and the next test program's desktop is a new one.
TEST_F(X11Changes, TheServerGoingAwayIsToldOnceAndReadsFailWithoutHanging) {
    int lost = 0;
    x11->setConnectionLostHandler([&] { ++lost; });
    auto window = open("last");
    until([&] { return isListed(window); }, "the window");
    client.reset();
    desktop->killServer();
    until([&] { return lost == 1; }, "the lost server");
    EXPECT_FALSE(WindowServer::current().copyWindowList({}));
    EXPECT_FALSE(Accessibility::current().isProcessTrusted());
    EXPECT_NE(Accessibility::current().setAttributeValue(
                  AXElement(owner, X11Element::window(window)), AXAttribute::minimized, true),
              AXError::success);
    scheduler->runDueMainWork();
    EXPECT_EQ(lost, 1);
}

} // namespace
} // namespace tarvello::testing
