#include "platform/ui/ScrollInputTranslator.h"

#include "platform/ui/OffscreenApplication.h"

#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

using namespace tarvello::platform;

namespace {

QWheelEvent wheel(QPoint pixels, QPoint angle, Qt::ScrollPhase phase, bool inverted = false) {
    return QWheelEvent(QPointF(30, 40), QPointF(130, 140), pixels, angle, Qt::NoButton,
                       Qt::NoModifier, phase, inverted);
}

class ScrollInputTranslatorTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    std::vector<ScrollInput> delivered;
    ScrollInputTranslator translator{
        [this](const ScrollInput& input) { delivered.push_back(input); }};
};

TEST_F(ScrollInputTranslatorTest, WheelNotchesAndTrackpadPointsBecomeDeltas) {
    const auto notch = scrollInputFromQt(wheel({}, {0, -240}, Qt::NoScrollPhase));
    EXPECT_FALSE(notch.hasPreciseScrollingDeltas);
    EXPECT_EQ(notch.scrollingDeltaY, -2) << "two notches towards the user";
    EXPECT_EQ(notch.location, (ViewPoint{30, 40}));

    const auto fingers = scrollInputFromQt(wheel({-12, 3}, {-90, 20}, Qt::ScrollUpdate, true));
    EXPECT_TRUE(fingers.hasPreciseScrollingDeltas);
    EXPECT_EQ(fingers.scrollingDeltaX, -12);
    EXPECT_EQ(fingers.scrollingDeltaY, 3);
    EXPECT_EQ(fingers.phase, ScrollPhase::changed);
    EXPECT_TRUE(fingers.isDirectionInvertedFromDevice);
    const auto lifted = scrollInputFromQt(wheel({}, {}, Qt::ScrollEnd));
    EXPECT_TRUE(lifted.hasPreciseScrollingDeltas) << "a gesture's end is a trackpad's too";
}

TEST_F(ScrollInputTranslatorTest, MomentumIsReportedApartAndEndsAsMomentum) {
    translator.handle(wheel({-5, 0}, {}, Qt::ScrollBegin));
    translator.handle(wheel({-5, 0}, {}, Qt::ScrollEnd));
    translator.handle(wheel({-9, 0}, {}, Qt::ScrollMomentum));
    translator.handle(wheel({}, {}, Qt::ScrollEnd));
    ASSERT_EQ(delivered.size(), 4u);
    EXPECT_EQ(delivered[0].phase, ScrollPhase::began);
    EXPECT_EQ(delivered[1].phase, ScrollPhase::ended);
    EXPECT_EQ(delivered[2].phase, ScrollPhase::none);
    EXPECT_EQ(delivered[2].momentumPhase, ScrollPhase::changed);
    EXPECT_EQ(delivered[3].momentumPhase, ScrollPhase::ended);
    EXPECT_TRUE(delivered[3].endsGesture());
}

TEST_F(ScrollInputTranslatorTest, AGestureWithoutPhasesBeginsAndEndsAfterAPause) {
    translator.handle(wheel({-6, 0}, {}, Qt::NoScrollPhase));
    translator.handle(wheel({-6, 0}, {}, Qt::NoScrollPhase));
    EXPECT_TRUE(translator.hasPendingGesture());
    translator.finishPendingGesture();
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[0].phase, ScrollPhase::began);
    EXPECT_EQ(delivered[1].phase, ScrollPhase::changed);
    EXPECT_EQ(delivered[2].phase, ScrollPhase::ended);
    EXPECT_EQ(delivered[2].scrollingDeltaX, 0);
    translator.handle(wheel({}, {0, 120}, Qt::NoScrollPhase));
    EXPECT_FALSE(translator.hasPendingGesture()) << "a wheel notch has no gesture";
}

} // namespace
