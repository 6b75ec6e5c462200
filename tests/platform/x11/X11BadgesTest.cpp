#include "X11TestDesktopFixture.h"

#include "platform/desktop/DockService.h"
#include "platform/desktop/Workspace.h"
#include "platform/x11/X11BadgeDock.h"
#include "tracking/ApplicationNotificationStatusMonitor.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>
#include <vector>

namespace tarvello::testing {

namespace {

class X11Badges : public X11DesktopTest {
protected:
    void SetUp() override {
        X11DesktopTest::SetUp();
        sender = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QString::fromStdString(desktop->busAddress()), "badge-sender"));
        ASSERT_TRUE(sender->isConnected());
    }
    void TearDown() override {
        leave();
        X11DesktopTest::TearDown();
    }

    // Sends the badge signal as an application does, from a connection that stays on the
    // desktop's session bus.
    void announce(const QString& address, const QVariantMap& properties) {
        auto signal =
            QDBusMessage::createSignal("/x", "com.canonical.Unity.LauncherEntry", "Update");
        signal.setArguments({address, properties});
        ASSERT_TRUE(sender->send(signal));
    }
    void leave() {
        if (sender) {
            sender.reset();
            QDBusConnection::disconnectFromBus("badge-sender");
        }
    }

    // The xterm's running application once it carries the fixture's desktop entry; none, with a
    // test failure, if it never does.
    platform::RunningApplicationPtr fixtureTerminal(int pid) {
        platform::RunningApplicationPtr terminal;
        until(
            [&] {
                terminal = platform::Workspace::current().runningApplication(pid);
                return terminal && terminal->bundleIdentifier() == "fixture-terminal.desktop";
            },
            "the terminal with its desktop entry");
        return terminal && terminal->bundleIdentifier() == "fixture-terminal.desktop" ? terminal
                                                                                      : nullptr;
    }

    static std::shared_ptr<ApplicationNotificationStatusMonitor> startedMonitor() {
        auto monitor = std::make_shared<ApplicationNotificationStatusMonitor>();
        monitor->start();
        monitor->setAccessibilityPermission(true);
        return monitor;
    }

    std::unique_ptr<QDBusConnection> sender;
};

TEST_F(X11Badges, AnAnnouncedCountIsTheApplicationsBadgeUntilItIsHidden) {
    auto pid = desktop->launch("xterm", {"-title", "badged"});
    ASSERT_TRUE(pid);
    ASSERT_TRUE(desktop->waitForWindow(*pid));
    auto& workspace = platform::Workspace::current();
    auto terminal = fixtureTerminal(*pid);
    ASSERT_TRUE(terminal);
    auto monitor = startedMonitor();
    const QString address = "application://fixture-terminal.desktop";
    announce(address, {{"count", qint64(3)}, {"count-visible", true}});
    EXPECT_TRUE(until([&] { return monitor->badgeTextForRunningApplication(*terminal) == "3"; },
                      "badge 3"));
    announce(address, {{"count", qint64(150)}});
    EXPECT_TRUE(until([&] { return monitor->badgeTextForRunningApplication(*terminal) == "99+"; },
                      "badge 99+"));
    announce(address, {{"count-visible", false}});
    EXPECT_TRUE(
        until([&] { return !monitor->badgeTextForRunningApplication(*terminal); }, "badge hidden"));
    announce(address, {{"urgent", true}});
    EXPECT_TRUE(until([&] { return monitor->badgeTextForRunningApplication(*terminal) == "!"; },
                      "attention badge"));
    // A script's one-off sender leaves at once; the badge stays while the terminal runs and
    // goes with it: the terminal started again has none.
    leave();
    {
        auto script = QDBusConnection::connectToBus(QString::fromStdString(desktop->busAddress()),
                                                    "badge-script");
        auto signal =
            QDBusMessage::createSignal("/x", "com.canonical.Unity.LauncherEntry", "Update");
        signal.setArguments({address, QVariantMap{{"count", qint64(5)}, {"count-visible", true}}});
        EXPECT_TRUE(script.send(signal));
    }
    QDBusConnection::disconnectFromBus("badge-script");
    EXPECT_TRUE(until([&] { return monitor->badgeTextForRunningApplication(*terminal) == "5"; },
                      "badge 5 from a sender that left"));
    desktop->stop(*pid);
    EXPECT_TRUE(until([&] { return terminal->isTerminated(); }, "the terminal's end"));
    pid = desktop->launch("xterm", {"-title", "badged again"});
    ASSERT_TRUE(pid);
    ASSERT_TRUE(desktop->waitForWindow(*pid));
    terminal = fixtureTerminal(*pid);
    ASSERT_TRUE(terminal);
    EXPECT_TRUE(until([&] { return !monitor->badgeTextForRunningApplication(*terminal); },
                      "no badge on the terminal started again"));
    monitor->stop();

    // Only the badge reads find a Dock: the workspace lists none.
    EXPECT_EQ(platform::DockService::current().dockProcessIdentifier(),
              platform::X11BadgeDock::processIdentifier);
    for (const auto& running : workspace.runningApplications()) {
        EXPECT_NE(running->processIdentifier(), platform::X11BadgeDock::processIdentifier);
        EXPECT_NE(running->bundleIdentifier(), "com.apple.dock");
    }
    desktop->stop(*pid);
}

xcb_atom_t internAtom(xcb_connection_t* xcb, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        xcb, xcb_intern_atom(xcb, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    auto atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Sets a property of another client's window, as its application or the window manager does.
void setProperty(xcb_connection_t* xcb, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                 const std::vector<std::uint32_t>& values) {
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, window, property, type, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
    xcb_flush(xcb);
}

TEST_F(X11Badges, AWindowAskingForAttentionMarksItsApplicationUnlessItAnnouncesACount) {
    auto pid = desktop->launch("xterm", {"-title", "asking"});
    ASSERT_TRUE(pid);
    auto window = desktop->waitForWindow(*pid);
    ASSERT_TRUE(window);
    auto terminal = fixtureTerminal(*pid);
    ASSERT_TRUE(terminal);
    auto monitor = startedMonitor();
    auto badge = [&] { return monitor->badgeTextForRunningApplication(*terminal); };
    auto* xcb = xcb_connect(desktop->display().c_str(), nullptr);

    // ICCCM's urgency hint, set by the application: the first of WM_HINTS' nine fields.
    constexpr std::uint32_t urgency = 1u << 8;
    setProperty(xcb, *window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                {urgency, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(until([&] { return badge() == "!"; }, "attention from the urgency hint"));
    setProperty(xcb, *window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(until([&] { return !badge(); }, "urgency hint cleared"));

    // The window manager's state; an announced count says more than the mark.
    auto state = internAtom(xcb, "_NET_WM_STATE");
    setProperty(xcb, *window, state, XCB_ATOM_ATOM,
                {internAtom(xcb, "_NET_WM_STATE_DEMANDS_ATTENTION")});
    EXPECT_TRUE(until([&] { return badge() == "!"; }, "attention from the window state"));
    announce("application://fixture-terminal.desktop",
             {{"count", qint64(2)}, {"count-visible", true}});
    EXPECT_TRUE(until([&] { return badge() == "2"; }, "the count over the mark"));
    announce("application://fixture-terminal.desktop", {{"count-visible", false}});
    EXPECT_TRUE(until([&] { return badge() == "!"; }, "the mark once the count has gone"));
    setProperty(xcb, *window, state, XCB_ATOM_ATOM, {});
    EXPECT_TRUE(until([&] { return !badge(); }, "window state cleared"));

    xcb_disconnect(xcb);
    monitor->stop();
    desktop->stop(*pid);
}

} // namespace

} // namespace tarvello::testing
