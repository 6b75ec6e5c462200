#include "app/ScreenCapture.h"

#include "platform/core/Log.h"
#include "platform/ui/OffscreenApplication.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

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

TEST(ScreenCaptureTest, AScreenPictureShowsTheWindowsOverBlack) {
    platform::ensureApplication();
    testing::TemporaryFolder folder;
    Filled window(QColor(200, 30, 40));
    window.setGeometry(100, 120, 200, 80);
    window.show();
    Filled glass(QColor(255, 255, 255, 128));
    glass.setAttribute(Qt::WA_TranslucentBackground);
    glass.setGeometry(400, 120, 100, 80);
    glass.show();
    QGuiApplication::processEvents();

    ScreenCapture capture(QString::fromStdString(folder.path()), 60'000);
    ASSERT_GE(capture.captureNow(), 1);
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

TEST(ScreenCaptureTest, AScreenIsWrittenAgainOnlyOnceItChanged) {
    platform::ensureApplication();
    testing::TemporaryFolder folder;
    Filled window(QColor(20, 160, 40));
    window.setGeometry(100, 120, 200, 80);
    window.show();
    QGuiApplication::processEvents();

    ScreenCapture capture(QString::fromStdString(folder.path()), 60'000);
    ASSERT_GE(capture.captureNow(), 1);
    EXPECT_EQ(capture.captureNow(), 0) << "nothing changed";

    window.move(140, 120);
    // On a slow machine the first-picture timer may write the moved screen here already.
    QGuiApplication::processEvents();
    capture.captureNow();
    EXPECT_EQ(QImage(QString::fromStdString(folder / "screen-1.png")).pixelColor(310, 150),
              QColor(20, 160, 40))
        << "the moved window's new place";
    EXPECT_EQ(capture.captureNow(), 0);
}

// A window can open where no screen's picture shows it (the offscreen toolkit draws a screen's
// picture from global positions), so what the log tells must still be followed by pictures.
TEST(ScreenCaptureTest, EveryScreenIsWrittenAtTheTwoCapturesAfterALoggedLine) {
    platform::ensureApplication();
    testing::TemporaryFolder folder;
    testing::LogCapture log;
    Filled window(QColor(40, 60, 200));
    window.setGeometry(100, 120, 200, 80);
    window.show();
    QGuiApplication::processEvents();
    const int screens = static_cast<int>(QGuiApplication::screens().size());

    ScreenCapture capture(QString::fromStdString(folder.path()), 60'000);
    ASSERT_EQ(capture.captureNow(), screens);
    ASSERT_EQ(capture.captureNow(), 0);

    platform::Log::component("Test", "something happened");
    EXPECT_EQ(capture.captureNow(), screens) << "the capture right after the line";
    EXPECT_EQ(capture.captureNow(), screens) << "and the one after it";
    EXPECT_EQ(capture.captureNow(), 0) << "then only what changed";
}

} // namespace
} // namespace tarvello
