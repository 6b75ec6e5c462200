#include "support/CoreApplication.h"

#include "X11SessionProgram.h"

#include <QColor>
#include <QDBusConnection>
#include <QDBusMessage>

#include <gtest/gtest.h>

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

TEST(X11BadgeRun, ACountAnApplicationAnnouncesShowsOnItsWindowButtonUntilItIsHidden) {
    ensureQtApplication();
    auto* desktop = TestDesktop::shared();
    ASSERT_TRUE(desktop);
    TemporaryFolder folder;
    auto terminal = desktop->launch("xterm", {"-title", "mail", "-geometry", "60x8+40+40"});
    ASSERT_TRUE(terminal && desktop->waitForWindow(*terminal));
    X11SessionProgram program(folder, *desktop, "");
    ASSERT_TRUE(program.waitUntilReady()) << program.outputs();
    // The terminal's button, its icon's strong colours, before the picture to compare with.
    ASSERT_TRUE(eventually([&] { return colouredPixels(windowButtons(*desktop)) >= 40; },
                           "the terminal's window button"));
    auto plain = windowButtons(*desktop);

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
    EXPECT_TRUE(eventually([&] { return changedPixels(plain, windowButtons(*desktop)) >= 20; },
                           "a badge on the window button"))
        << program.outputs();
    keepPicture(screenImage(*desktop), "x11-window-button-badge");
    announce({{"count-visible", false}});
    EXPECT_TRUE(eventually([&] { return changedPixels(plain, windowButtons(*desktop)) == 0; },
                           "the badge gone"));
    QDBusConnection::disconnectFromBus("badge-run-sender");
    desktop->stop(*terminal);
}

} // namespace
} // namespace tarvello::testing
