#include "platform/x11/X11WheelScroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace tarvello::testing {
namespace {

using platform::DesktopPoint;
using platform::ScrollEventUnit;
using platform::ScrollWheelEvent;
using platform::X11ScrollArea;
using platform::X11ScrollBar;
using platform::X11WheelScroller;

// An application's scrolled view: its bar takes values or not, a wheel click moves it by the
// toolkit's own amount.
struct FakeView {
    double value = 0;
    double maximum = 10'000;
    bool takesValues = true;
    bool answers = true;
    // How many more reads of the bar the application is too busy to answer.
    int busyReads = 0;
    double pixelsPerClick = 0; // 0: the wheel does nothing
    int valuesSet = 0;
    std::vector<std::pair<std::uint8_t, std::int64_t>> turns;

    void click(std::uint8_t button, std::int64_t clicks) {
        turns.emplace_back(button, clicks);
        double way = button == 5 || button == 7 ? 1 : -1;
        value = std::clamp(value + way * double(clicks) * pixelsPerClick, 0.0, maximum);
    }
    std::int64_t clicks() const {
        std::int64_t all = 0;
        for (const auto& turn : turns) {
            all += turn.second;
        }
        return all;
    }
};

class FakeBar final : public X11ScrollBar {
public:
    explicit FakeBar(FakeView& view) : view_(view) {}
    std::optional<Range> range() override {
        if (view_.busyReads > 0) {
            --view_.busyReads;
            return std::nullopt;
        }
        return Range{view_.value, 0, view_.maximum};
    }
    bool setValue(double value) override {
        ++view_.valuesSet;
        if (view_.takesValues && view_.answers) {
            view_.value = value;
        }
        return view_.answers;
    }

private:
    FakeView& view_;
};

// The gesture scroll mode's timer posts for a distance: 120 steps a second easing it to zero.
std::vector<ScrollWheelEvent> easedGesture(double dy, double dx = 0) {
    std::vector<ScrollWheelEvent> events;
    auto stepOf = [](double pending) { return std::abs(pending) < 1 ? pending : 0.18 * pending; };
    bool began = false;
    while (true) {
        double stepY = stepOf(dy);
        double stepX = stepOf(dx);
        dy -= stepY;
        dx -= stepX;
        auto wheelY = std::int32_t(std::round(stepY));
        auto wheelX = std::int32_t(std::round(stepX));
        if (wheelY != 0 || wheelX != 0) {
            ScrollWheelEvent event;
            event.wheel1 = wheelY;
            event.wheel2 = wheelX;
            event.continuous = 1;
            event.scrollPhase = began ? 2 : 1;
            event.location = {400, 300};
            events.push_back(event);
            began = true;
        }
        if (std::abs(dy) < 0.5 && std::abs(dx) < 0.5) {
            break;
        }
    }
    ScrollWheelEvent end;
    end.continuous = 1;
    end.scrollPhase = 4;
    end.location = {400, 300};
    events.push_back(end);
    return events;
}

struct Scrolling {
    FakeView view;
    FakeView across;
    int areasFound = 0;
    bool hasBar = true;
    // How many more times the application is too busy to answer.
    int busyAnswers = 0;
    // How many more times it answers without the bar it holds.
    int barMissing = 0;
    X11WheelScroller scroller{
        X11WheelScroller::Hooks{[this](DesktopPoint) { return areaAt(); },
                                [this](DesktopPoint, std::uint8_t button, std::int64_t clicks) {
                                    (button < 6 ? view : across).click(button, clicks);
                                },
                                [](double) {}}};

    X11ScrollArea areaAt() {
        ++areasFound;
        X11ScrollArea area;
        area.onBus = hasBar;
        if (busyAnswers > 0) {
            --busyAnswers;
            area.answered = false;
        } else if (barMissing > 0) {
            --barMissing;
        } else if (hasBar) {
            area.key = "area";
            area.vertical = std::make_shared<FakeBar>(view);
            area.horizontal = std::make_shared<FakeBar>(across);
        }
        return area;
    }

    // Answers the pixels the gesture's events carried downwards: the eased steps are rounded,
    // so they may come within a pixel of the distance.
    double scroll(double dy, double dx = 0) {
        double down = 0;
        for (const auto& event : easedGesture(dy, dx)) {
            down -= event.wheel1;
            scroller.post(event);
        }
        return down;
    }
};

TEST(X11WheelScroller, ABarThatTakesValuesMovesByTheGesturesPixelsStepByStep) {
    Scrolling scrolling;
    scrolling.view.value = 500;
    auto line = scrolling.scroll(-80); // "j"
    EXPECT_NEAR(line, 80, 1);
    EXPECT_DOUBLE_EQ(scrolling.view.value, 500 + line);
    EXPECT_GT(scrolling.view.valuesSet, 10) << "smooth, not one jump";
    EXPECT_TRUE(scrolling.view.turns.empty());
    auto place = scrolling.view.value;
    auto half = scrolling.scroll(-405); // "d" in a 900-pixel window
    EXPECT_NEAR(half, 405, 1);
    EXPECT_DOUBLE_EQ(scrolling.view.value, place + half);
    place = scrolling.view.value;
    auto up = scrolling.scroll(80, -80); // "k" and "l" at once
    EXPECT_DOUBLE_EQ(scrolling.view.value, place + up);
    EXPECT_NEAR(scrolling.across.value, 80, 1);
    // Each gesture finds the area under it anew.
    EXPECT_EQ(scrolling.areasFound, 3);
    // A bar stops at its ends.
    scrolling.view.value = 9'950;
    scrolling.scroll(-80);
    EXPECT_DOUBLE_EQ(scrolling.view.value, 10'000);
}

TEST(X11WheelScroller, AnAreaAnsweredLateGetsTheWholeGestureAndOneNeverAnsweredIsLeftBe) {
    Scrolling late;
    late.busyAnswers = 3;
    late.view.value = 100;
    auto line = late.scroll(-80);
    EXPECT_DOUBLE_EQ(late.view.value, 100 + line);
    EXPECT_EQ(late.areasFound, 4);
    // An application on the bus that tells of its bar a moment late likewise; one that never
    // does has the wheel turned a line per ten pixels at the gesture's end.
    for (int missing : {3, 1'000}) {
        Scrolling told;
        told.view.value = 100;
        told.barMissing = missing;
        auto down = told.scroll(-80);
        if (missing == 3) {
            EXPECT_DOUBLE_EQ(told.view.value, 100 + down);
            EXPECT_TRUE(told.view.turns.empty());
        } else {
            EXPECT_EQ(told.view.clicks(), std::lround(down / 10));
        }
    }
    // A bar read late likewise.
    late.view.busyReads = 2;
    auto more = late.scroll(-80);
    EXPECT_DOUBLE_EQ(late.view.value, 100 + line + more);
    EXPECT_TRUE(late.view.turns.empty());

    Scrolling never;
    never.busyAnswers = 1'000;
    never.view.value = 100;
    never.scroll(-80);
    EXPECT_DOUBLE_EQ(never.view.value, 100);
    EXPECT_TRUE(never.view.turns.empty()) << "no clicks of unknown worth";
}

TEST(X11WheelScroller, AnApplicationThatStopsAnsweringIsNotAskedAgainInTheGesture) {
    Scrolling scrolling;
    scrolling.view.value = 500;
    auto events = easedGesture(-405);
    scrolling.scroller.post(events[0]);
    scrolling.scroller.post(events[1]);
    ASSERT_EQ(scrolling.view.valuesSet, 2);
    scrolling.view.answers = false;
    for (std::size_t index = 2; index < events.size(); ++index) {
        scrolling.scroller.post(events[index]);
    }
    EXPECT_EQ(scrolling.view.valuesSet, 3);
    EXPECT_TRUE(scrolling.view.turns.empty());
}

TEST(X11WheelScroller, WhereOnlyTheWheelMovesTheBarOneClickIsMeasuredOnceAndClicksFollowThePixels) {
    struct Case {
        double pixelsPerClick;
        double distance;
        double moved;
    };
    // No gesture runs past its distance by more than a third; a click over that is not given.
    for (auto [perClick, distance, moved] : {Case{93, 80, 93}, Case{38, 80, 76}, Case{38, 405, 380},
                                             Case{120, 80, 0}, Case{10, 80, 80}}) {
        Scrolling scrolling;
        scrolling.view.takesValues = false;
        scrolling.view.pixelsPerClick = perClick;
        scrolling.view.value = 1'000;
        scrolling.scroll(-distance);
        EXPECT_DOUBLE_EQ(scrolling.view.value, 1'000 + moved) << perClick << " per click";
        // The measure went one click down and back.
        ASSERT_GE(scrolling.view.turns.size(), 2u);
        EXPECT_EQ(scrolling.view.turns[0], std::make_pair(std::uint8_t(5), std::int64_t(1)));
        EXPECT_EQ(scrolling.view.turns[1], std::make_pair(std::uint8_t(4), std::int64_t(1)));
        // Kept: the next gesture measures nothing and scrolls back up alike.
        auto turns = scrolling.view.turns.size();
        scrolling.scroll(distance);
        EXPECT_DOUBLE_EQ(scrolling.view.value, 1'000) << perClick << " per click";
        EXPECT_TRUE(std::none_of(scrolling.view.turns.begin() + std::ptrdiff_t(turns),
                                 scrolling.view.turns.end(),
                                 [](const auto& turn) { return turn.first == 5; }));
        EXPECT_EQ(scrolling.view.valuesSet, 1) << "asked to take a value once";
    }
}

TEST(X11WheelScroller, AViewAtItsEndIsNotMeasuredAndAWheelThatMovesNothingLeavesItBe) {
    Scrolling scrolling;
    scrolling.view.takesValues = false;
    scrolling.view.pixelsPerClick = 50;
    scrolling.view.value = scrolling.view.maximum;
    scrolling.scroll(-80);
    EXPECT_TRUE(scrolling.view.turns.empty());
    // Measured once it can move.
    scrolling.scroll(80);
    EXPECT_DOUBLE_EQ(scrolling.view.value, scrolling.view.maximum - 50);

    Scrolling still;
    still.view.takesValues = false;
    still.view.value = 300;
    still.scroll(-80);
    EXPECT_DOUBLE_EQ(still.view.value, 300);
    // One click found nothing moved; the rest goes as lines, as with no bar.
    EXPECT_LE(still.view.clicks(), 9);
}

TEST(X11WheelScroller, WithNoBarTenPixelsMakeALineAndLineEventsTurnTheirLines) {
    Scrolling scrolling;
    scrolling.hasBar = false;
    auto down = scrolling.scroll(-80);
    EXPECT_EQ(scrolling.view.clicks(), std::int64_t(down / 10));
    EXPECT_TRUE(std::all_of(scrolling.view.turns.begin(), scrolling.view.turns.end(),
                            [](const auto& turn) { return turn.first == 5; }));
    ScrollWheelEvent lines;
    lines.units = ScrollEventUnit::line;
    lines.wheel1 = 10;
    scrolling.view.turns.clear();
    scrolling.scroller.post(lines);
    EXPECT_EQ(scrolling.view.turns, (std::vector<std::pair<std::uint8_t, std::int64_t>>{{4, 10}}));
}

} // namespace
} // namespace tarvello::testing
