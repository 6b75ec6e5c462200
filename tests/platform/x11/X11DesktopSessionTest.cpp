#include "X11TestDesktopFixture.h"

#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/DockService.h"
#include "platform/desktop/Workspace.h"
#include "platform/x11/X11DesktopEvents.h"
#include "platform/x11/X11DesktopState.h"
#include "platform/x11/X11WindowActions.h"
#include "platform/x11/X11WindowCapture.h"
#include "platform/x11/X11WindowServer.h"
#include "support/TestPaths.h"

#include <QImage>

#include <future>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tarvello::testing {
namespace {

using namespace platform;

struct Program {
    int pid = 0;
    std::uint32_t window = 0;
};

// Two xterms and the GTK widget factory on desktop 1, a third xterm on desktop 2.
class X11Session : public X11DesktopTest {
protected:
    static void SetUpTestSuite() {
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
        first = start("xterm", {"-T", "first", "-geometry", "60x10+40+60"});
        second = start("xterm", {"-T", "second", "-geometry", "60x10+500+60"});
        factory = start("gtk3-widget-factory", {});
        third = start("xterm", {"-T", "third", "-geometry", "60x10+40+400"});
        desktop->run("wmctrl", {"-i", "-r", std::to_string(third.window), "-t", "1"});
    }

    static inline Program first, second, factory, third;
};

const WindowListEntry* entryFor(const std::vector<WindowListEntry>& list, std::uint32_t window) {
    auto found = std::find_if(list.begin(), list.end(), [&](const WindowListEntry& entry) {
        return entry.number == PropertyValue(std::int64_t(window));
    });
    return found == list.end() ? nullptr : &*found;
}

TEST_F(X11Session, TheWindowListHoldsTheSessionsWindowsWithTheirFramesAndDesktops) {
    ASSERT_TRUE(first.window && second.window && factory.window && third.window);
    // The move to desktop 2 may still be on its way.
    until([&] { return copySpaces(third.window) == std::vector<std::int64_t>{2}; },
          "the third xterm on Space 2");
    auto list = WindowServer::current().copyWindowList({});
    ASSERT_TRUE(list);
    struct Expected {
        Program program;
        const char* title;
        std::int64_t space;
        bool onScreen;
    } expected[] = {{first, "first", 1, true},
                    {second, "second", 1, true},
                    {factory, nullptr, 1, true},
                    {third, "third", 2, false}};
    for (const auto& window : expected) {
        auto* entry = entryFor(*list, window.program.window);
        ASSERT_TRUE(entry) << window.program.window;
        EXPECT_EQ(entry->ownerProcessIdentifier, PropertyValue(std::int64_t(window.program.pid)));
        EXPECT_EQ(entry->layer, PropertyValue(std::int64_t(0)));
        EXPECT_EQ(entry->isOnScreen, PropertyValue(window.onScreen));
        if (window.title) {
            EXPECT_EQ(entry->name, PropertyValue(std::string(window.title)));
        }
        EXPECT_EQ(copySpaces(window.program.window), std::vector<std::int64_t>{window.space});
        if (window.onScreen) {
            auto bounds = rectFromBoundsDictionary(*entry->bounds);
            auto frame = frameFromXwininfo(window.program.window);
            ASSERT_TRUE(bounds);
            EXPECT_NEAR(bounds->x, frame.x, 1);
            EXPECT_NEAR(bounds->y, frame.y, 1);
            EXPECT_NEAR(bounds->width, frame.width, 1);
            EXPECT_NEAR(bounds->height, frame.height, 1);
        }
    }
    // One set of Spaces, the window manager's four desktops, desktop 1 shown.
    EXPECT_EQ(WindowServer::current().activeSpace(X11WindowServer::mainConnection), 1u);
    auto managed =
        WindowServer::current().copyManagedDisplaySpaces(X11WindowServer::mainConnection);
    ASSERT_TRUE(managed && managed->size() == 1);
    EXPECT_EQ(managed->front().get<PropertyDictionary>()->at("Spaces").get<PropertyArray>()->size(),
              4u);
}

TEST_F(X11Session, EachProcessIsARunningApplicationWithItsDesktopEntry) {
    auto& workspace = Workspace::current();
    auto terminal = workspace.runningApplication(first.pid);
    auto widgets = workspace.runningApplication(factory.pid);
    ASSERT_TRUE(terminal && widgets);
    EXPECT_NE(workspace.runningApplication(second.pid), terminal);
    EXPECT_EQ(terminal->bundleIdentifier(), "fixture-terminal.desktop");
    EXPECT_EQ(terminal->localizedName(), "Fixture Terminal");
    EXPECT_EQ(terminal->executablePath(), "/usr/bin/xterm");
    EXPECT_TRUE(terminal->launchDate());
    ASSERT_TRUE(terminal->icon());
    EXPECT_EQ(terminal->icon()->kind, ApplicationIcon::Kind::named);
    EXPECT_EQ(terminal->icon()->name, "utilities-terminal");
    EXPECT_EQ(widgets->bundleIdentifier(), "gtk3-widget-factory.desktop");
    EXPECT_EQ(widgets->localizedName(), "Fixture Widgets");
    // Its windows as accessibility lists them: those of the desktop shown.
    auto& ax = Accessibility::current();
    auto windows = ax.copyAttributeValue(ax.applicationElement(first.pid), AXAttribute::windows);
    ASSERT_TRUE(windows.get<AXElementList>());
    ASSERT_EQ(windows.get<AXElementList>()->size(), 1u);
    auto element = windows.get<AXElementList>()->front();
    EXPECT_EQ(ax.windowNumber(element).windowNumber, first.window);
    EXPECT_EQ(ax.copyAttributeValue(element, AXAttribute::title).string(), "first");
    EXPECT_EQ(ax.copyAttributeValue(element, AXAttribute::subrole).string(),
              AXSubrole::standardWindow);
    EXPECT_TRUE(ax.copyAttributeValue(ax.applicationElement(third.pid), AXAttribute::windows)
                    .get<AXElementList>()
                    ->empty());
}

AXElement windowElement(const Program& program) {
    return AXElement(program.pid, X11Element::window(program.window));
}

bool hasState(TestDesktop& desktop, std::uint32_t window, const std::string& state) {
    auto text = desktop.run("xprop", {"-id", std::to_string(window), "_NET_WM_STATE"});
    return text && text->find(state) != std::string::npos;
}

TEST_F(X11Session, BringingAWindowForwardActivatesTheRealWindow) {
    // As a click on a window button does it: the owner's connection, its process, then the
    // window brought forward and raised.
    auto& server = WindowServer::current();
    auto owner = server.windowOwner(server.mainConnectionID(), second.window);
    ASSERT_EQ(owner.error, windowServerSuccess);
    auto process = server.connectionPSN(owner.owner);
    ASSERT_EQ(process.error, windowServerSuccess);
    EXPECT_EQ(server.setFrontProcessWithOptions(process.serialNumber, second.window, 0x200),
              windowServerSuccess);
    EXPECT_EQ(Accessibility::current().performAction(windowElement(second), AXAction::raise),
              AXError::success);
    auto active = desktop->run("xprop", {"-root", "_NET_ACTIVE_WINDOW"}).value_or("");
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", second.window);
    EXPECT_NE(active.find(hex), std::string::npos) << active;
    EXPECT_EQ(Workspace::current().frontmostApplication(),
              Workspace::current().runningApplication(second.pid));
}

TEST_F(X11Session, MinimisingZoomingAndFramesActOnTheRealWindow) {
    auto& ax = Accessibility::current();
    auto element = windowElement(second);
    ASSERT_EQ(ax.setAttributeValue(element, AXAttribute::minimized, true), AXError::success);
    EXPECT_TRUE(hasState(*desktop, second.window, "_NET_WM_STATE_HIDDEN"));
    ASSERT_EQ(ax.setAttributeValue(element, AXAttribute::minimized, false), AXError::success);
    EXPECT_FALSE(hasState(*desktop, second.window, "_NET_WM_STATE_HIDDEN"));

    auto zoom = ax.copyAttributeValue(element, AXAttribute::zoomButton).element();
    ASSERT_TRUE(zoom);
    ASSERT_EQ(ax.performAction(*zoom, AXAction::press), AXError::success);
    EXPECT_TRUE(hasState(*desktop, second.window, "_NET_WM_STATE_MAXIMIZED_HORZ"));
    ASSERT_EQ(ax.performAction(*zoom, AXAction::press), AXError::success);
    EXPECT_FALSE(hasState(*desktop, second.window, "_NET_WM_STATE_MAXIMIZED_HORZ"));

    ASSERT_EQ(ax.setAttributeValue(element, AXAttribute::position, DesktopPoint{300, 220}),
              AXError::success);
    ASSERT_EQ(ax.setAttributeValue(element, AXAttribute::size, Size{520, 340}), AXError::success);
    auto frame = frameFromXwininfo(second.window);
    EXPECT_NEAR(frame.x, 300, 1);
    EXPECT_NEAR(frame.y, 220, 1);
    // A terminal keeps whole character cells.
    EXPECT_NEAR(frame.width, 520, 20);
    EXPECT_NEAR(frame.height, 340, 20);
    auto answer = ax.copyAttributeValue(element, AXAttribute::size);
    auto* read = answer.get<Size>();
    ASSERT_TRUE(read);
    EXPECT_NEAR(read->width, frame.width, 1);
    EXPECT_NEAR(read->height, frame.height, 1);

    auto& actions = x11->actions();
    EXPECT_EQ(actions.moveToDesktop(second.window, 2), X11ActionResult::done);
    EXPECT_EQ(copySpaces(second.window), std::vector<std::int64_t>{3});
    EXPECT_EQ(actions.moveToDesktop(second.window, 0), X11ActionResult::done);
    EXPECT_EQ(actions.switchToDesktop(3), X11ActionResult::done);
    EXPECT_EQ(actions.switchToDesktop(0), X11ActionResult::done);
}

// A window of another desktop comes forward on its own desktop, which is shown first: some
// managers (the test desktop's) would only mark it as asking for attention.
TEST_F(X11Session, BringingForwardAWindowOfAnotherDesktopShowsThatDesktop) {
    auto& actions = x11->actions();
    auto shown = [&](std::uint32_t desktop) {
        return until([&] { return x11->state().snapshot()->root.currentDesktop == desktop; },
                     "the desktop shown");
    };
    EXPECT_EQ(actions.activate(third.window), X11ActionResult::done);
    EXPECT_TRUE(shown(1));
    EXPECT_EQ(actions.activate(first.window), X11ActionResult::done);
    EXPECT_TRUE(shown(0));
}

TEST_F(X11Session, AWindowRestoredAsSoonAsItIsMarkedMinimisedComesBack) {
    auto& actions = x11->actions();
    auto& state = x11->state();
    auto isHidden = [](bool hidden) {
        return [hidden](const X11Snapshot& snapshot) {
            auto* window = snapshot.window(second.window);
            return window && window->hidden == hidden;
        };
    };
    // The window manager marks the window hidden before it unmaps it; a restore asked for in
    // between must still bring it back, and promptly.
    for (int round = 0; round < 4; ++round) {
        ASSERT_EQ(actions.minimize(second.window, false), X11ActionResult::done);
        ASSERT_TRUE(state.waitFor(isHidden(true), 10)) << "round " << round;
        auto asked = std::chrono::steady_clock::now();
        EXPECT_EQ(actions.restore(second.window), X11ActionResult::done) << "round " << round;
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
        EXPECT_FALSE(hasState(*desktop, second.window, "_NET_WM_STATE_HIDDEN"));
    }
}

TEST_F(X11Session, HidingAnApplicationIconifiesItsWindowsAndShowingBringsItForward) {
    auto& workspace = Workspace::current();
    auto application = workspace.runningApplication(second.pid);
    ASSERT_TRUE(application);
    // The workspace only asks; the state follows.
    ASSERT_TRUE(workspace.hideApplication(second.pid));
    until([&] { return application->isHidden(); }, "the hidden xterm");
    EXPECT_TRUE(hasState(*desktop, second.window, "_NET_WM_STATE_HIDDEN"));
    ASSERT_TRUE(workspace.unhideApplication(second.pid));
    until([&] { return !application->isHidden() && application->isActive(); },
          "the xterm shown and in front");
    EXPECT_FALSE(hasState(*desktop, second.window, "_NET_WM_STATE_HIDDEN"));
}

// The bar's Show Desktop strip: the window manager's show-desktop mode, on and off again.
TEST_F(X11Session, ShowDesktopPutsTheWindowsAsideAndBringsThemBack) {
    auto showing = [&] {
        auto text = desktop->run("xprop", {"-root", "_NET_SHOWING_DESKTOP"}).value_or("");
        return text.find("= 1") != std::string::npos;
    };
    auto viewable = [&] {
        auto text = desktop->run("xwininfo", {"-id", std::to_string(first.window)}).value_or("");
        return text.find("IsViewable") != std::string::npos;
    };
    ASSERT_TRUE(viewable());
    auto& dock = x11->dock();
    dock.sendNotification(dockShowDesktopNotification);
    bool aside = until([&] { return showing() && !viewable(); }, "the desktop shown");
    dock.sendNotification(dockShowDesktopNotification);
    bool back = until([&] { return !showing() && viewable(); }, "the windows back");
    if (!aside || !back) {
        // The rest of the suite needs its windows in sight.
        desktop->run("wmctrl", {"-k", "off"});
    }
    // Mission Control has no counterpart: nothing changes.
    dock.sendNotification(dockMissionControlNotification);
    EXPECT_FALSE(showing());
    EXPECT_TRUE(viewable());
}

TEST_F(X11Session, TheCloseButtonClosesTheRealWindow) {
    auto spare = desktop->launch("xterm", {"-T", "spare"}).value_or(0);
    auto window = desktop->waitForWindow(spare).value_or(0);
    ASSERT_TRUE(window);
    auto& ax = Accessibility::current();
    AXElement element(spare, X11Element::window(window));
    until([&] { return ax.windowNumber(element).error == AXError::success; }, "the spare xterm");
    until([&] { return shellAwaitsInput(spare); }, "the spare xterm's shell waiting for input");
    auto close = ax.copyAttributeValue(element, AXAttribute::closeButton).element();
    ASSERT_TRUE(close);
    EXPECT_EQ(ax.performAction(*close, AXAction::press), AXError::success);
    until([&] { return ax.windowNumber(element).error == AXError::invalidElement; },
          "the closed xterm");
    until([&] { return !Workspace::current().runningApplication(spare); },
          "the xterm's end with its window");
    if (Workspace::current().runningApplication(spare)) {
        ADD_FAILURE() << closeDiagnosis(spare, window);
    }
    desktop->stop(spare);
}

TEST_F(X11Session, AScreenshotShowsTheWindowsOwnPixelsWhateverCoversIt) {
    // The widget factory, opened later and larger, covers the first xterm.
    auto capture = [&](std::uint32_t window) {
        std::promise<std::pair<std::optional<CapturedImage>, std::optional<CaptureError>>> done;
        x11->windowCapture()->captureWindow(
            {window}, {},
            [&](std::optional<CapturedImage> image, std::optional<CaptureError> error) {
                done.set_value({std::move(image), std::move(error)});
            });
        return valueWithin(done.get_future(), "the capture");
    };
    std::optional<CapturedImage> image;
    std::size_t white = 0;
    std::size_t dark = 0;
    // The terminal draws its text and cursor a moment after its page: captured until they show.
    until(
        [&] {
            auto [captured, error] = capture(first.window);
            EXPECT_TRUE(captured) << (error ? error->localizedDescription : "");
            image = std::move(captured);
            white = 0;
            dark = 0;
            for (int y = 0; image && y < image->pixelHeight; ++y) {
                for (int x = 0; x < image->pixelWidth; ++x) {
                    auto pixel = image->pixel(x, y);
                    auto grey = ((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) / 3;
                    white += grey > 240;
                    dark += grey < 40;
                }
            }
            return !image || dark > 20;
        },
        "the terminal's text in its capture");
    ASSERT_TRUE(image);
    auto frame = frameFromXwininfo(first.window);
    EXPECT_EQ(image->pixelWidth, int(frame.width));
    EXPECT_EQ(image->pixelHeight, int(frame.height));
    QImage picture(image->pixelWidth, image->pixelHeight, QImage::Format_ARGB32);
    for (int y = 0; y < image->pixelHeight; ++y) {
        for (int x = 0; x < image->pixelWidth; ++x) {
            picture.setPixel(x, y, image->pixel(x, y));
        }
    }
    picture.save(QString::fromStdString(buildDirectory() + "/x11-capture-xterm.png"));
    // The terminal's white page with its dark text, none of the factory's grey.
    auto count = std::size_t(image->pixelWidth) * std::size_t(image->pixelHeight);
    EXPECT_GT(white, count / 2);
    EXPECT_GT(dark, 20u);

    ASSERT_EQ(x11->actions().minimize(second.window), X11ActionResult::done);
    auto hidden = capture(second.window);
    EXPECT_FALSE(hidden.first);
    ASSERT_TRUE(hidden.second);
    EXPECT_EQ(hidden.second->code, X11WindowCapture::notOnScreen);
    EXPECT_EQ(x11->actions().restore(second.window), X11ActionResult::done);
}

} // namespace
} // namespace tarvello::testing
