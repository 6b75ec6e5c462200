#include "platform/ui/PointerPosition.h"

#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/QtEventMonitors.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

// The toolkit's own query would say (5, 5): where the helpers say otherwise, their place came
// from the window's events and nothing was asked.
TEST(PointerPositionTest, ThePlaceComesFromTheLastEventWithoutAsking) {
    ensureApplication();
    TestEnvironment env;
    auto monitors = std::make_shared<QtEventMonitors>();
    ScopedServiceOverride<EventMonitors> installed(monitors);
    QWidget window;
    window.setGeometry(100, 100, 200, 100);
    QWidget child(&window);
    child.setGeometry(20, 10, 50, 50);
    window.show();
    QCursor::setPos(5, 5);
    EXPECT_EQ(knownPointerPosition(child), std::nullopt) << "over no window of ours yet";
    EXPECT_EQ(currentPointerPosition(), QPoint(5, 5)) << "asked: no event says where it is";

    const auto entered = window.mapToGlobal(QPointF(10, 10));
    QEnterEvent enter(QPointF(10, 10), entered, entered);
    QCoreApplication::sendEvent(window.windowHandle(), &enter);
    const auto moved = window.mapToGlobal(QPointF(30, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 20), moved, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &move);
    EXPECT_EQ(knownPointerPosition(child), QPoint(10, 10)) << "in the child's coordinates";
    EXPECT_EQ(knownPointerPosition(window), QPoint(30, 20));
    EXPECT_EQ(currentPointerPosition(), moved.toPoint());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window.windowHandle(), &leave);
    EXPECT_EQ(knownPointerPosition(child), std::nullopt)
        << "over another application's window: no view of ours is under it";
    EXPECT_EQ(currentPointerPosition(), QPoint(5, 5));
}

} // namespace
