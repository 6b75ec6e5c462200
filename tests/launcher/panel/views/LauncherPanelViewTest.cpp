#include "foundation/TarvelloSettings.h"
#include "launcher/panel/views/LauncherPanel.h"
#include "platform/desktop/EventTypes.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/WidgetImage.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarvello;
using Style = TarvelloSettings::InterfaceStyle;

namespace {

class LauncherPanelViewTest : public ::testing::Test {
protected:
    static void useStyle(Style style) {
        TarvelloSettings::setInterfaceStyle(style);
        TarvelloSettings::applyInterfaceStyle();
    }
    static std::filesystem::path outputFile(const std::string& name) {
        return std::filesystem::path(tarvello::testing::buildDirectory()) / "test-output" /
               "launcher" / name;
    }

    QApplication& application = platform::ensureApplication();
    tarvello::testing::TestEnvironment env;
    int cancels = 0;
    QtLauncherPanelWindow window{[this] { ++cancels; }};
};

TEST_F(LauncherPanelViewTest, AGlassPanelWithRoundedCornersInBothAppearances) {
    window.setFrame({6, 48, 548, 600});
    auto& panel = window.panel();
    EXPECT_EQ(panel.size(), QSize(548, 600));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(panel.focusPolicy(), Qt::StrongFocus) << "it takes keys";
    QColor centres[2];
    int index = 0;
    for (auto [style, name] :
         {std::pair{Style::light, "panel-light.png"}, std::pair{Style::dark, "panel-dark.png"}}) {
        useStyle(style);
        window.refreshAppearance();
        ASSERT_TRUE(platform::writeWidgetPng(panel, outputFile(name), 2));
        auto image = platform::renderWidget(panel, 2).convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << name << ": the corner is cut";
        auto centre = QColor::fromRgba(image.pixel(548, 600));
        EXPECT_EQ(centre.alpha(), 255) << name;
        centres[index++] = centre;
    }
    EXPECT_GT(centres[0].lightness(), centres[1].lightness()) << "light glass is lighter";
}

TEST_F(LauncherPanelViewTest, OutsideItsRoundedCornersTheShownPanelLeavesNoStrayPixels) {
    window.setFrame({6, 48, 548, 600});
    window.makeKeyAndOrderFront(false);
    QCoreApplication::processEvents();
    auto& panel = window.panel();
    // What the window system shows of it, not a fresh rendering: on a surface without alpha the
    // corners hold whatever the panel left there.
    const QImage shown = panel.screen()->grabWindow(panel.winId()).toImage();
    ASSERT_EQ(shown.size(), QSize(548, 600));
    for (const QPoint corner : {QPoint(0, 0), QPoint(3, 1), QPoint(547, 0), QPoint(544, 1),
                                QPoint(0, 599), QPoint(547, 599)}) {
        EXPECT_EQ(shown.pixelColor(corner).name(), "#000000") << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(qAlpha(shown.pixel(274, 300)), 255) << "the glass itself";
}

TEST_F(LauncherPanelViewTest, EscapeCancels) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window.panel(), &escape);
    EXPECT_EQ(cancels, 1);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&window.panel(), &other);
    EXPECT_EQ(cancels, 1);
}

TEST(LauncherPanelMouseMonitorTest, ClicksInTheProgramsWindowsReachTheHandlerWhileItShows) {
    QApplication& application = platform::ensureApplication();
    (void)application;
    tarvello::testing::TestEnvironment env;
    std::vector<LauncherPanelController::MouseDown> seen;
    bool delivers = false;
    QtLauncherPanelWindow window([] {},
                                 [&](const LauncherPanelController::MouseDown& event) {
                                     seen.push_back(event);
                                     return delivers;
                                 });
    struct Pressable final : QWidget {
        int presses = 0;
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    } other;
    auto press = [](QWidget& target, Qt::MouseButton button) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(20, 30), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    };
    press(other, Qt::LeftButton);
    EXPECT_TRUE(seen.empty()) << "nothing is watched while the panel is hidden";
    EXPECT_EQ(other.presses, 1);

    window.setFrame({6, 48, 548, 600});
    window.makeKeyAndOrderFront(false);
    press(other, Qt::LeftButton);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].isInPanel);
    EXPECT_TRUE(seen[0].hasOwnWindow);
    EXPECT_EQ(other.presses, 1) << "the handler took it away";
    delivers = true;
    press(window.panel(), Qt::RightButton);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].isInPanel);
    EXPECT_TRUE(seen[1].isRightButton);

    window.orderOut();
    press(other, Qt::LeftButton);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(other.presses, 2);
}

TEST(LauncherPanelMouseMonitorTest, OtherApplicationsMouseDownsReachTheMainThreadWhileItShows) {
    QApplication& application = platform::ensureApplication();
    (void)application;
    tarvello::testing::TestEnvironment env;
    auto monitors = std::make_shared<platform::SimulatedEventMonitors>();
    platform::ScopedServiceOverride<platform::EventMonitors> installed(monitors);
    std::vector<platform::ScreenPoint> seen;
    QtLauncherPanelWindow window([] {}, {},
                                 [&](platform::ScreenPoint location) { seen.push_back(location); });
    auto click = [&](std::uint32_t type, platform::ScreenPoint location) {
        monitors->postGlobalEvent({type, std::nullopt, location},
                                  platform::SimulatedEventMonitors::DeliveryThread::background);
        env.scheduler().runUntilIdle();
    };
    namespace EventType = platform::EventType;
    click(EventType::leftMouseDown, {10, 10});
    EXPECT_TRUE(seen.empty()) << "nothing is watched while the panel is hidden";
    EXPECT_FALSE(monitors->hasGlobalMonitors());

    window.makeKeyAndOrderFront(false);
    click(EventType::leftMouseDown, {10, 20});
    click(EventType::mouseMoved, {11, 21});
    click(EventType::rightMouseDown, {30, 40});
    EXPECT_EQ(seen, (std::vector<platform::ScreenPoint>{{10, 20}, {30, 40}}));

    window.orderOut();
    EXPECT_FALSE(monitors->hasGlobalMonitors()) << "the listening ends with the panel";
}

} // namespace
