#include "platform/ui/TranslucentWindowClearing.h"
#include "platform/ui/OffscreenApplication.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

// A translucent window that paints a red square inset by `inset` and nothing around it.
class InsetSquare final : public QWidget {
public:
    int inset = 0;

    InsetSquare() : QWidget(nullptr, Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect().adjusted(inset, inset, -inset, -inset), Qt::red);
    }
};

QImage surfaceOf(QWidget& window) {
    return window.screen()->grabWindow(window.winId()).toImage();
}

TEST(TranslucentWindowClearingTest, WhatARepaintLeavesOutOfAnOpaqueSurfaceIsCleared) {
    QApplication& application = ensureApplication();
    installTranslucentWindowClearing(application);
    installTranslucentWindowClearing(application); // once is enough; twice changes nothing
    InsetSquare window;
    window.setGeometry(40, 40, 60, 60);
    window.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.windowHandle());
    if (window.windowHandle()->format().hasAlpha()) {
        GTEST_SKIP() << "this window system clears a translucent surface itself";
    }
    window.repaint();
    EXPECT_EQ(surfaceOf(window).pixel(5, 5), qRgb(255, 0, 0));

    // The square shrinks: its old corner would keep the red of the last paint.
    window.inset = 20;
    window.repaint();
    const QImage surface = surfaceOf(window);
    EXPECT_EQ(surface.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(surface.pixel(30, 30), qRgb(255, 0, 0));
}

TEST(TranslucentWindowClearingTest, ARenderingIntoAPictureKeepsWhatThePictureHolds) {
    installTranslucentWindowClearing(ensureApplication());
    InsetSquare window;
    window.inset = 20;
    window.setGeometry(40, 40, 60, 60);
    window.show();
    QCoreApplication::processEvents();
    QImage picture(60, 60, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    window.render(&picture);
    EXPECT_EQ(picture.pixel(5, 5), qRgb(0, 0, 255)) << "the background it was drawn over";
    EXPECT_EQ(picture.pixel(30, 30), qRgb(255, 0, 0));
}

} // namespace
