#include "app/ProgramDetailPanelMonitors.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/QtDisplays.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

struct Seen {
    std::uint32_t type;
    bool isInPanel;
    platform::ScreenPoint point;
};

void click(QObject& receiver, QEvent::Type type, Qt::MouseButton button, QPoint global) {
    QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), QPointF(global), button,
                      type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&receiver, &event);
}

TEST(ProgramDetailPanelMonitorsTest, EachClickOfTheProgramsWindowsArrivesOnceWhileInstalled) {
    platform::ensureApplication();
    tarvello::testing::TestEnvironment env;
    std::vector<Seen> seen;
    auto token = installLocalDetailPanelMouseMonitor(
        [&](std::uint32_t type, bool isInPanel, platform::ScreenPoint point) {
            seen.push_back({type, isInPanel, point});
        });
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.setGeometry(100, 100, 200, 100);
    window.show();
    ASSERT_TRUE(window.windowHandle());

    QPoint global(150, 120);
    click(*window.windowHandle(), QEvent::MouseButtonPress, Qt::LeftButton, global);
    click(*window.windowHandle(), QEvent::MouseButtonRelease, Qt::LeftButton, global);
    click(*window.windowHandle(), QEvent::MouseButtonPress, Qt::RightButton, global);
    click(*window.windowHandle(), QEvent::MouseButtonRelease, Qt::RightButton, global);
    click(*window.windowHandle(), QEvent::MouseButtonPress, Qt::MiddleButton, global);
    // What the window hands on to its widgets is the same click.
    click(window, QEvent::MouseButtonPress, Qt::LeftButton, global);
    ASSERT_EQ(seen.size(), 4u);
    std::vector<std::uint32_t> types;
    for (const auto& one : seen) {
        types.push_back(one.type);
        EXPECT_FALSE(one.isInPanel);
    }
    EXPECT_EQ(types, (std::vector<std::uint32_t>{1, 2, 3, 4}));
    auto expected = platform::QtDisplays::screenRect(QRect(global, QSize(0, 0)));
    EXPECT_EQ(seen[0].point, (platform::ScreenPoint{expected.x, expected.y}));

    token.reset();
    click(*window.windowHandle(), QEvent::MouseButtonPress, Qt::LeftButton, global);
    EXPECT_EQ(seen.size(), 4u);
}

} // namespace
