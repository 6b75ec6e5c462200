#pragma once

#include "clock/ClockDemoFixtures.h"
#include "platform/core/Appearance.h"
#include "platform/text/CurrentLocale.h"
#include "platform/text/GregorianCalendar.h"
#include "platform/ui/Animator.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/SymbolImage.h"
#include "platform/ui/WidgetImage.h"
#include "runtime/DemoReferenceDate.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace tarvello::testing {

// The lock button the detail panel host hands the clock's view: borderless, the open lock.
inline std::unique_ptr<QToolButton> lockIndicatorStandIn() {
    auto button = std::make_unique<QToolButton>();
    button->setAutoRaise(true);
    button->setFixedSize(22, 22);
    button->setStyleSheet("QToolButton { border: none; background: transparent; }");
    if (auto symbol =
            platform::SymbolImage::named("lock.open", 11, platform::FontWeight::semibold)) {
        button->setIcon(QIcon(QPixmap::fromImage(symbol->image(QColor(140, 140, 140), 2))));
        button->setIconSize(symbol->size().toSize());
    }
    return button;
}

// A Qt application, the test world in demo mode (en_US, UTC), instant recorded animations and
// the pictures of the clock's views.
class ClockViewsTest : public ::testing::Test {
protected:
    QApplication& application = platform::ensureApplication();
    TestEnvironment env;
    platform::ScopedLocaleOverride locale{"en_US"};
    platform::ScopedTimeZoneOverride zone{"UTC"};
    platform::ScopedInstantAnimations animations;

    ClockViewsTest() { env.process().setArguments({"tarvello", "--tarvello-demo-mode"}); }

    platform::GregorianCalendar calendar() const { return platform::GregorianCalendar::current(); }
    platform::Date demoDay() const { return calendar().startOfDay(initDemoReferenceDate()); }
    platform::Date dayAfter(platform::Date day, int days) const {
        return *calendar().dateByAdding(platform::CalendarUnit::day, days, day);
    }

    void useAppearance(platform::Appearance appearance) {
        env.appearance().setForcedAppearance(appearance);
    }
    static const char* name(platform::Appearance appearance) {
        return appearance == platform::Appearance::dark ? "dark" : "light";
    }

    // Renders `view` at 2 pixels a point on the window colour of the appearance to
    // <build>/test-output/clock-views/<file>-<appearance>.png.
    static QImage render(QWidget& view, const std::string& file, platform::Appearance appearance) {
        QApplication::sendPostedEvents();
        auto background = platform::paletteFor(appearance).color(QPalette::Window);
        auto path = std::filesystem::path(buildDirectory()) / "test-output" / "clock-views" /
                    (file + "-" + name(appearance) + ".png");
        EXPECT_TRUE(platform::writeWidgetPng(view, path, 2, background)) << path;
        return platform::renderWidget(view, 1, background);
    }

    static void layOut(QWidget& view, QSize size) {
        view.resize(size);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }

    static void press(QWidget& widget) {
        QPointF point(widget.width() / 2.0, widget.height() / 2.0);
        QMouseEvent event(QEvent::MouseButtonPress, point, widget.mapToGlobal(point),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
        QApplication::sendPostedEvents();
    }
};

} // namespace tarvello::testing
