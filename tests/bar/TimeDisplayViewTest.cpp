#include "bar/TimeDisplayView.h"
#include "bar/model/ClockItemGeometry.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "platform/text/GregorianCalendar.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/ui/WidgetImage.h"

#include "BarViewTestSupport.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace tarvello;
using platform::Date;

namespace {

class TimeDisplayViewTest : public ::testing::Test, protected tarvello::testing::BarViewTest {
protected:
    TimeDisplayViewTest() { setTime(10, 59, 59.5); }

    // Today at that time in the current time zone.
    void setTime(int hour, int minute, double second) {
        auto calendar = platform::GregorianCalendar::current();
        auto day = calendar.dateBySettingTime(hour, minute, 0, env.scheduler().now());
        env.scheduler().setWallClock(Date{day->secondsSinceReferenceDate + second});
    }
};

TEST_F(TimeDisplayViewTest, TicksAtTheWholeMinuteButNeverWithinASecond) {
    EXPECT_EQ(ClockItemGeometry::nextTickInterval(Date{600 + 59.5}), 1);
    EXPECT_EQ(ClockItemGeometry::nextTickInterval(Date{600 + 12.25}), 47.75);
    EXPECT_EQ(ClockItemGeometry::nextTickInterval(Date{600}), 60);

    TimeDisplayView clock;
    EXPECT_EQ(clock.timeText(), "10:59");
    env.scheduler().advance(0.99);
    EXPECT_EQ(clock.timeText(), "10:59");
    env.scheduler().advance(0.01);
    EXPECT_EQ(clock.timeText(), "11:00");
    env.scheduler().advance(60);
    EXPECT_EQ(clock.timeText(), "11:01");
}

TEST_F(TimeDisplayViewTest, DisabledShowsNothingAndEnabledShowsTheTimeAtOnce) {
    TimeDisplayView clock;
    clock.setDetailPresented(true);
    clock.setClockEnabled(false);
    EXPECT_TRUE(clock.timeText().isEmpty());
    EXPECT_FALSE(clock.isHighlighted());
    env.scheduler().advance(300);
    EXPECT_TRUE(clock.timeText().isEmpty());
    clock.setClockEnabled(true);
    EXPECT_EQ(clock.timeText(), "11:04");
}

TEST_F(TimeDisplayViewTest, TheAnalogModeHidesTheLabelAndNarrowsTheHighlight) {
    env.defaults().set(TarvelloSettingsKeys::clockDisplayMode, "analog");
    TimeDisplayView analog;
    EXPECT_EQ(analog.clockDisplayMode(), TarvelloClockDisplayMode::analog);
    EXPECT_FALSE(analog.showsTimeLabel());
    EXPECT_EQ(analog.highlightWidth(), 32);
    analog.setClockDisplayMode(TarvelloClockDisplayMode::digital);
    EXPECT_TRUE(analog.showsTimeLabel());
    EXPECT_EQ(analog.highlightWidth(), 76);
}

TEST_F(TimeDisplayViewTest, HalfPastThreeHasTheHourHandHalfWayAndTheMinuteHandDown) {
    constexpr auto pi = std::numbers::pi;
    auto angles = ClockItemGeometry::handAngles(15, 30, 0);
    EXPECT_NEAR(angles.hour, pi / 2 - 2 * pi * 3.5 / 12, 1e-12); // between 3 and 4
    EXPECT_NEAR(angles.minute, -pi / 2, 1e-12);                  // straight down

    setTime(15, 30, 0);
    env.defaults().set(TarvelloSettingsKeys::clockDisplayMode, "analog");
    useStyle(TarvelloSettings::InterfaceStyle::light);
    TimeDisplayView clock;
    clock.resize(44, 42);
    auto image = platform::renderWidget(clock, 4, Qt::white).convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(platform::writeWidgetPng(clock, outputFile("analog-clock.png"), 4, Qt::white));
    auto ink = [&](QPointF point) { return qGray(image.pixel((point * 4).toPoint())) < 128; };
    auto centre = QPointF(22, 21);
    EXPECT_TRUE(ink(centre + QPointF(0, 6)));   // the minute hand below the centre
    EXPECT_FALSE(ink(centre + QPointF(0, -6))); // nothing straight up
    // The hour hand, half-way between 3 and 4 o'clock: 105 degrees clockwise from 12.
    auto angle = 105 * pi / 180;
    EXPECT_TRUE(ink(centre + QPointF(std::sin(angle) * 3.5, -std::cos(angle) * 3.5)));
}

TEST_F(TimeDisplayViewTest, TheDemoClockStandsAt0941) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    TimeDisplayView clock;
    EXPECT_EQ(clock.timeText(), "09:41");
    env.scheduler().advance(600);
    EXPECT_EQ(clock.timeText(), "09:41");
}

TEST_F(TimeDisplayViewTest, HoverAndAnOpenDetailHighlight) {
    QWidget host;
    host.resize(100, 42);
    auto* clock = new TimeDisplayView(&host);
    clock->setGeometry(8, 0, 84, 42);
    host.show();
    platform::SyntheticInput input(host);
    input.moveMouse(QPointF(50, 20));
    EXPECT_TRUE(clock->isHighlighted());
    clock->setDetailPresented(true);
    input.leave();
    EXPECT_TRUE(clock->isHighlighted());
    clock->setDetailPresented(false);
    EXPECT_FALSE(clock->isHighlighted());
}

} // namespace
