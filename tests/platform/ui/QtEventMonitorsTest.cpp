#include "platform/ui/QtEventMonitors.h"

#include "platform/desktop/EventTypes.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/OwnWindowTracker.h"
#include "platform/ui/QtDisplays.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

class QtEventMonitorsTest : public ::testing::Test {
protected:
    QApplication& application = ensureApplication();
    TestEnvironment env;
    std::shared_ptr<OwnWindowRegistry> registry = std::make_shared<OwnWindowRegistry>();
    ScopedServiceOverride<OwnWindowRegistry> installedRegistry{registry};
    OwnWindowTracker tracker;
    QtEventMonitors monitors;
};

TEST_F(QtEventMonitorsTest, OurWindowsEventsReachTheLocalMonitorsOnce) {
    QWidget window;
    window.setGeometry(100, 100, 200, 100);
    window.show();
    auto number = registry->window(reinterpret_cast<std::uintptr_t>(&window))->windowNumber;

    std::vector<MonitoredEvent> seen;
    bool swallowClicks = false;
    auto token = monitors.addLocalMonitor(
        eventMaskBit(EventType::mouseMoved) | eventMaskBit(EventType::leftMouseDragged) |
            eventMaskBit(EventType::leftMouseDown),
        [&](const MonitoredEvent& event) -> std::optional<MonitoredEvent> {
            seen.push_back(event);
            if (swallowClicks && event.type == EventType::leftMouseDown) {
                return std::nullopt;
            }
            return event;
        });

    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), window.mapToGlobal(QPointF(10, 10)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &move);
    ASSERT_EQ(seen.size(), 1u); // not again for the widget the window hands it to
    EXPECT_EQ(seen[0].type, EventType::mouseMoved);
    EXPECT_EQ(seen[0].windowNumber, number);
    EXPECT_EQ(seen[0].location, QtDisplays::screenPoint(window.mapToGlobal(QPointF(10, 10))));

    QMouseEvent drag(QEvent::MouseMove, QPointF(12, 10), window.mapToGlobal(QPointF(12, 10)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &drag);
    EXPECT_EQ(seen.back().type, EventType::leftMouseDragged);

    // A swallowed press never reaches the window's widgets.
    bool pressed = false;
    struct PressProbe : QObject {
        bool& pressed;
        explicit PressProbe(bool& pressed) : pressed(pressed) {}
        bool eventFilter(QObject*, QEvent* event) override {
            pressed = pressed || event->type() == QEvent::MouseButtonPress;
            return false;
        }
    } probe(pressed);
    window.installEventFilter(&probe);
    swallowClicks = true;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10),
                      window.mapToGlobal(QPointF(10, 10)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &press);
    EXPECT_EQ(seen.back().type, EventType::leftMouseDown);
    EXPECT_FALSE(pressed);
    swallowClicks = false;
    QMouseEvent again(QEvent::MouseButtonPress, QPointF(10, 10),
                      window.mapToGlobal(QPointF(10, 10)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &again);
    EXPECT_TRUE(pressed);
}

// Over our own window its events say where the pointer is, and nothing is asked; once it left
// (or the window went from under it) the display is asked again.
TEST_F(QtEventMonitorsTest, ThePointerOverOurWindowComesFromItsEvents) {
    QWidget window;
    window.setGeometry(100, 100, 200, 100);
    window.show();
    QCursor::setPos(5, 5);
    const auto asked = QtDisplays::screenPoint(QCursor::pos());
    EXPECT_EQ(monitors.mouseLocation(), asked);

    const auto inside = window.mapToGlobal(QPointF(10, 10));
    QEnterEvent enter(QPointF(10, 10), inside, inside);
    QCoreApplication::sendEvent(window.windowHandle(), &enter);
    EXPECT_EQ(monitors.mouseLocation(), QtDisplays::screenPoint(inside));
    const auto moved = window.mapToGlobal(QPointF(30, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 20), moved, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &move);
    EXPECT_EQ(monitors.mouseLocation(), QtDisplays::screenPoint(moved));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window.windowHandle(), &leave);
    EXPECT_EQ(monitors.mouseLocation(), asked);

    QCoreApplication::sendEvent(window.windowHandle(), &enter);
    window.hide();
    EXPECT_EQ(monitors.mouseLocation(), asked);
}

TEST_F(QtEventMonitorsTest, WithoutX11GlobalMonitorsAreSilentAndSayItOnce) {
    auto first = monitors.addGlobalMonitor(eventMaskBit(EventType::mouseMoved),
                                           [](const MonitoredEvent&) {});
    first.reset();
    auto second = monitors.addGlobalMonitor(eventMaskBit(EventType::mouseMoved),
                                            [](const MonitoredEvent&) {});
    auto lines = env.log().lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("[EventMonitors] other applications' pointer "
                                                 "events are not available") != std::string::npos;
                            }),
              1);
}

} // namespace
