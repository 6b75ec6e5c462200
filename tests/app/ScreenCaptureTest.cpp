#include "app/ScreenCapture.h"

#include "platform/core/Log.h"
#include "platform/ui/NamedSingleShot.h"
#include "platform/ui/OffscreenApplication.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace tarvello {
namespace {

class Filled final : public QWidget {
public:
    explicit Filled(QColor colour) : colour_(colour) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

class ScreenCaptureTest : public ::testing::Test {
protected:
    ScreenCaptureTest() { platform::ensureApplication(); }

    // A window of one colour at 100, 120, shown and drawn.
    static std::unique_ptr<Filled> shown(QColor colour) {
        auto window = std::make_unique<Filled>(colour);
        window->setGeometry(100, 120, 200, 80);
        window->show();
        QGuiApplication::processEvents();
        return window;
    }
    // One capture, written through on the queue: how many pictures it wrote.
    int captureAndWrite(ScreenCapture& capture) {
        // A capture the start's timer took is written first.
        env.scheduler().runUntilIdle();
        int written = -1;
        EXPECT_TRUE(capture.captureNow([&](int count) { written = count; }));
        env.scheduler().runUntilIdle();
        return written;
    }
    QString folderPath() const { return QString::fromStdString(folder.path()); }

    testing::TestEnvironment env;
    testing::TemporaryFolder folder;
};

TEST_F(ScreenCaptureTest, AScreenPictureShowsTheWindowsOverBlack) {
    Filled window(QColor(200, 30, 40));
    window.setGeometry(100, 120, 200, 80);
    window.show();
    Filled glass(QColor(255, 255, 255, 128));
    glass.setAttribute(Qt::WA_TranslucentBackground);
    glass.setGeometry(400, 120, 100, 80);
    glass.show();
    QGuiApplication::processEvents();

    ScreenCapture capture(folderPath(), 60'000);
    ASSERT_GE(captureAndWrite(capture), 1);
    const QImage picture(QString::fromStdString(folder / "screen-1.png"));
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    ASSERT_EQ(picture.size(), screen);
    EXPECT_EQ(picture.pixelColor(150, 150), QColor(200, 30, 40));
    EXPECT_EQ(picture.pixelColor(450, 150), QColor(128, 128, 128))
        << "a translucent window over black";
    for (const QPoint uncovered : {QPoint(0, 0), QPoint(screen.width() - 1, screen.height() - 1),
                                   QPoint(150, 119), QPoint(99, 150)}) {
        EXPECT_EQ(picture.pixelColor(uncovered), QColor(Qt::black))
            << uncovered.x() << "," << uncovered.y();
    }
}

TEST_F(ScreenCaptureTest, AScreenIsWrittenAgainOnlyOnceItChanged) {
    auto window = shown(QColor(20, 160, 40));

    ScreenCapture capture(folderPath(), 60'000);
    ASSERT_GE(captureAndWrite(capture), 1);
    EXPECT_EQ(captureAndWrite(capture), 0) << "nothing changed";

    window->move(140, 120);
    // On a slow machine the first-picture timer may write the moved screen here already.
    QGuiApplication::processEvents();
    captureAndWrite(capture);
    EXPECT_EQ(QImage(QString::fromStdString(folder / "screen-1.png")).pixelColor(310, 150),
              QColor(20, 160, 40))
        << "the moved window's new place";
    EXPECT_EQ(captureAndWrite(capture), 0);
}

// A window can open where no screen's picture shows it (the offscreen toolkit draws a screen's
// picture from global positions), so what the log tells must still be followed by pictures.
TEST_F(ScreenCaptureTest, EveryScreenIsWrittenAtTheTwoCapturesAfterALoggedLine) {
    auto window = shown(QColor(40, 60, 200));
    const int screens = static_cast<int>(QGuiApplication::screens().size());

    ScreenCapture capture(folderPath(), 60'000);
    ASSERT_EQ(captureAndWrite(capture), screens);
    ASSERT_EQ(captureAndWrite(capture), 0);

    platform::Log::component("Test", "something happened");
    EXPECT_EQ(captureAndWrite(capture), screens) << "the capture right after the line";
    EXPECT_EQ(captureAndWrite(capture), screens) << "and the one after it";
    EXPECT_EQ(captureAndWrite(capture), 0) << "then only what changed";
}

// The main thread's turn only grabs: the picture is encoded and written on the queue, and a tick
// that comes while the last pictures are still being written is left out rather than piling
// screens' pictures up behind a slow disk.
TEST_F(ScreenCaptureTest, PicturesAreWrittenOffTheMainThreadOneCaptureAtATime) {
    auto window = shown(QColor(90, 20, 160));

    ScreenCapture capture(folderPath(), 60'000);
    env.scheduler().runUntilIdle();
    std::vector<int> written;
    const auto count = [&](int pictures) { written.push_back(pictures); };
    window->move(150, 120);
    QGuiApplication::processEvents();
    ASSERT_TRUE(capture.captureNow(count));
    EXPECT_FALSE(capture.captureNow(count)) << "the pictures before are still being written";
    const auto file = folder / "screen-1.png";
    const QImage before(QString::fromStdString(file));
    EXPECT_NE(before.pixelColor(320, 150), QColor(90, 20, 160)) << "nothing written in the turn";

    env.scheduler().runUntilIdle();
    EXPECT_EQ(written, std::vector<int>{1});
    EXPECT_EQ(QImage(QString::fromStdString(file)).pixelColor(320, 150), QColor(90, 20, 160));
    EXPECT_TRUE(capture.captureNow(count)) << "taken again once the queue is free";
    env.scheduler().runUntilIdle();
    EXPECT_EQ(written, (std::vector<int>{1, 0}));
}

// The stall watchdog says a tick's work is the capture's, not that of an unowned QTimer.
TEST_F(ScreenCaptureTest, EachTickIsNamedToTheStallWatchdog) {
    std::vector<std::string> heard;
    platform::setSingleShotObserver([&](const std::type_info* work) {
        if (work) {
            heard.emplace_back(work->name());
        }
    });
    struct Forget {
        ~Forget() { platform::setSingleShotObserver(nullptr); }
    } forget;
    ScreenCapture capture(folderPath(), 1);
    // The first capture's single shot comes once: two works heard are at least one tick. The
    // deadline only ends the wait for ticks that go unheard.
    const QDeadlineTimer unheard(5000);
    while (heard.size() < 2 && !unheard.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    ASSERT_GE(heard.size(), 2u);
    for (const auto& name : heard) {
        EXPECT_NE(name.find("ScreenCapture"), std::string::npos) << name;
    }
    env.scheduler().runUntilIdle();
}

} // namespace
} // namespace tarvello
