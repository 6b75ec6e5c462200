#include "support/CoreApplication.h"

#include "X11SessionProgram.h"

#include <QColor>
#include <QDBusConnection>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarvello::testing {
namespace {

// The bar's window buttons, left of its middle.
QImage windowButtons(const TestDesktop& desktop) {
    return screenImage(desktop, desktop.screenHeight() - barHeight, barHeight)
        .copy(48, 0, desktop.screenWidth() / 2 - 48, barHeight);
}

int colouredPixels(const QImage& picture) {
    int coloured = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            QColor pixel = picture.pixelColor(x, y);
            coloured += pixel.hsvSaturation() > 150 && pixel.value() > 80 ? 1 : 0;
        }
    }
    return coloured;
}

// An xterm with its window button on the bar of the program, and the button's picture before.
class X11BadgeRun : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQtApplication();
        ASSERT_TRUE(desktop);
        terminal = desktop->launch("xterm", {"-title", "mail", "-geometry", "60x8+40+40"});
        ASSERT_TRUE(terminal && desktop->waitForWindow(*terminal));
        program.emplace(folder, *desktop, "");
        ASSERT_TRUE(program->waitUntilReady()) << program->outputs();
        // The terminal's button, its icon's strong colours, before the picture to compare with.
        ASSERT_TRUE(eventually([&] { return colouredPixels(windowButtons(*desktop)) >= 40; },
                               "the terminal's window button"));
        plain = windowButtons(*desktop);
    }
    void TearDown() override {
        program.reset();
        if (terminal) {
            desktop->stop(*terminal);
        }
    }
    bool badgeShown() { return changedPixels(plain, windowButtons(*desktop)) >= 20; }
    bool buttonAsBefore() { return changedPixels(plain, windowButtons(*desktop)) == 0; }

    TestDesktop* desktop = TestDesktop::shared();
    TemporaryFolder folder;
    std::optional<int> terminal;
    std::optional<X11SessionProgram> program;
    QImage plain;
};

TEST_F(X11BadgeRun, ACountAnApplicationAnnouncesShowsOnItsWindowButtonUntilItIsHidden) {
    // A sender that stays on the bus, as a mail application does. The terminal's desktop entry
    // is the machine's: announced under both names it may have.
    auto sender = QDBusConnection::connectToBus(QString::fromStdString(desktop->busAddress()),
                                                "badge-run-sender");
    ASSERT_TRUE(sender.isConnected());
    auto announce = [&](const QVariantMap& properties) {
        for (const char* entry :
             {"application://debian-xterm.desktop", "application://xterm.desktop"}) {
            auto signal =
                QDBusMessage::createSignal("/x", "com.canonical.Unity.LauncherEntry", "Update");
            signal.setArguments({QString(entry), properties});
            ASSERT_TRUE(sender.send(signal));
        }
    };
    announce({{"count", qint64(3)}, {"count-visible", true}});
    EXPECT_TRUE(eventually([&] { return badgeShown(); }, "a badge on the window button"))
        << program->outputs();
    keepPicture(screenImage(*desktop), "x11-window-button-badge");
    announce({{"count-visible", false}});
    EXPECT_TRUE(eventually([&] { return buttonAsBefore(); }, "the badge gone"));
    QDBusConnection::disconnectFromBus("badge-run-sender");
}

TEST_F(X11BadgeRun, ACountSentByAToolThatLeavesTheBusAtOnceStaysWhileTheApplicationRuns) {
    auto sendUpdate = [&](const std::string& properties) {
        for (const char* entry :
             {"application://debian-xterm.desktop", "application://xterm.desktop"}) {
            ASSERT_TRUE(desktop->run(
                "gdbus", {"emit", "--session", "--object-path", "/x", "--signal",
                          "com.canonical.Unity.LauncherEntry.Update", entry, properties}));
        }
    };
    sendUpdate("{'count': <int64 3>, 'count-visible': <true>}");
    EXPECT_TRUE(eventually([&] { return badgeShown(); }, "a badge on the window button"))
        << program->outputs();
    sendUpdate("{'count-visible': <false>}");
    EXPECT_TRUE(eventually([&] { return buttonAsBefore(); }, "the badge gone"));
}

} // namespace
} // namespace tarvello::testing
