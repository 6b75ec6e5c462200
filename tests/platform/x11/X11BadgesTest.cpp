#include "X11TestDesktopFixture.h"

#include "platform/desktop/DockService.h"
#include "platform/desktop/Workspace.h"
#include "platform/x11/X11BadgeDock.h"
#include "tracking/ApplicationNotificationStatusMonitor.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <memory>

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
    // desktop's session bus: a sender that leaves takes its badges with it.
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

    std::unique_ptr<QDBusConnection> sender;
};

TEST_F(X11Badges, AnAnnouncedCountIsTheApplicationsBadgeUntilItIsHidden) {
    auto pid = desktop->launch("xterm", {"-title", "badged"});
    ASSERT_TRUE(pid);
    ASSERT_TRUE(desktop->waitForWindow(*pid));
    auto& workspace = platform::Workspace::current();
    platform::RunningApplicationPtr terminal;
    ASSERT_TRUE(until(
        [&] {
            terminal = workspace.runningApplication(*pid);
            return terminal && terminal->bundleIdentifier() == "fixture-terminal.desktop";
        },
        "the terminal with its desktop entry"));

    auto monitor = std::make_shared<ApplicationNotificationStatusMonitor>();
    monitor->start();
    monitor->setAccessibilityPermission(true);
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
    leave();
    EXPECT_TRUE(until([&] { return !monitor->badgeTextForRunningApplication(*terminal); },
                      "badge gone with its sender"));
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

} // namespace

} // namespace tarvello::testing
