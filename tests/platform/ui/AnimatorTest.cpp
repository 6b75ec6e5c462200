#include "platform/ui/Animator.h"

#include "platform/ui/OffscreenApplication.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace tarvello::platform;

namespace {

// Qt's animation clock, moved by the test.
class ManualAnimationDriver final : public QAnimationDriver {
public:
    void advanceTo(qint64 milliseconds) {
        elapsed_ = milliseconds;
        advance();
    }
    qint64 elapsed() const override { return elapsed_; }

private:
    qint64 elapsed_ = 0;
};

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    Animation fade(std::vector<double>* values, std::vector<bool>* completions) {
        Animation animation;
        animation.key = "windowsViewSpaceSwitchFade";
        animation.keyPath = "opacity";
        animation.from = 0;
        animation.to = 1;
        animation.duration = 0.18;
        animation.timingCurve = {0.16, 1.0, 0.3, 1.0};
        animation.apply = [values](double value) { values->push_back(value); };
        animation.completion = [completions](bool finished) { completions->push_back(finished); };
        return animation;
    }

    Animator& animator = Animator::shared();
};

TEST_F(AnimatorTest, InstantAnimationsApplyTheEndAndAreRecorded) {
    ScopedInstantAnimations instant;
    EXPECT_TRUE(animator.isInstant());
    QWidget view;
    QWidget other;
    std::vector<double> values;
    std::vector<bool> completions;
    animator.add(view, fade(&values, &completions));
    auto slide = fade(&values, &completions);
    slide.key = "windowsViewSpaceSwitchSlide";
    slide.keyPath = "transform.translation.x";
    slide.from = 14;
    slide.to = 0;
    animator.add(view, slide);
    animator.add(other, fade(&values, &completions));

    EXPECT_EQ(values, (std::vector<double>{1, 0, 1}));
    EXPECT_EQ(completions, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(animator.isAnimating(view, "windowsViewSpaceSwitchFade"));
    ASSERT_EQ(animator.records().size(), 3u);
    auto records = animator.records(view);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].key, "windowsViewSpaceSwitchFade");
    EXPECT_EQ(records[0].keyPath, "opacity");
    EXPECT_EQ(records[1].key, "windowsViewSpaceSwitchSlide");
    EXPECT_EQ(records[1].from, 14);
    EXPECT_EQ(records[1].to, 0);
    EXPECT_EQ(records[1].duration, 0.18);
    EXPECT_EQ(records[1].timingCurve, (TimingCurve{0.16, 1.0, 0.3, 1.0}));
    EXPECT_EQ(records[1].target, &view);
}

TEST_F(AnimatorTest, ScopedInstantAnimationsPutTheAnimatorBack) {
    {
        ScopedInstantAnimations instant;
        QObject target;
        animator.add(target, Animation{});
        EXPECT_EQ(animator.records().size(), 1u);
    }
    EXPECT_FALSE(animator.isInstant());
    EXPECT_FALSE(animator.isRecording());
    EXPECT_TRUE(animator.records().empty());
}

class RunningAnimatorTest : public AnimatorTest {
protected:
    void SetUp() override {
        AnimatorTest::SetUp();
        driver = std::make_unique<ManualAnimationDriver>();
        driver->install();
    }
    void TearDown() override { driver->uninstall(); }

    // Lets Qt register animations started this turn, then moves its clock.
    void advanceTo(qint64 milliseconds) {
        QCoreApplication::processEvents();
        driver->advanceTo(milliseconds);
    }

    std::unique_ptr<ManualAnimationDriver> driver;
};

TEST_F(RunningAnimatorTest, ValuesFollowTheCurveOnQtsClock) {
    QWidget view;
    std::vector<double> values;
    std::vector<bool> completions;
    animator.add(view, fade(&values, &completions));
    EXPECT_EQ(values, std::vector<double>{0});
    EXPECT_TRUE(animator.isAnimating(view, "windowsViewSpaceSwitchFade"));

    advanceTo(0); // Qt's first tick after a start is the animation's beginning
    advanceTo(18);
    ASSERT_FALSE(values.empty());
    TimingCurve curve{0.16, 1.0, 0.3, 1.0};
    EXPECT_NEAR(values.back(), curve.progress(0.1), 1e-9);
    EXPECT_TRUE(completions.empty());

    advanceTo(500);
    EXPECT_EQ(values.back(), 1);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_FALSE(animator.isAnimating(view, "windowsViewSpaceSwitchFade"));
}

TEST_F(RunningAnimatorTest, ReplacedAndRemovedAnimationsCompleteUnfinished) {
    QWidget view;
    std::vector<double> values;
    std::vector<bool> completions;
    animator.add(view, fade(&values, &completions));
    animator.add(view, fade(&values, &completions));
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_TRUE(animator.isAnimating(view, "windowsViewSpaceSwitchFade"));

    animator.remove(view, "windowsViewSpaceSwitchFade");
    EXPECT_EQ(completions, (std::vector<bool>{false, false}));
    EXPECT_FALSE(animator.isAnimating(view, "windowsViewSpaceSwitchFade"));
    animator.remove(view, "windowsViewSpaceSwitchFade");
    EXPECT_EQ(completions.size(), 2u);

    values.clear();
    advanceTo(1000);
    EXPECT_TRUE(values.empty());
}

TEST_F(RunningAnimatorTest, AnimationsEndSilentlyWithTheirTarget) {
    std::vector<double> values;
    std::vector<bool> completions;
    auto view = std::make_unique<QWidget>();
    animator.add(*view, fade(&values, &completions));
    view.reset();
    advanceTo(1000);
    EXPECT_EQ(values, std::vector<double>{0});
    EXPECT_TRUE(completions.empty());

    // A new object in the same place starts afresh.
    QWidget next;
    animator.add(next, fade(&values, &completions));
    EXPECT_TRUE(completions.empty());
    animator.remove(next, "windowsViewSpaceSwitchFade");
}

TEST_F(RunningAnimatorTest, AZeroDurationEndsAtOnce) {
    QWidget view;
    std::vector<double> values;
    std::vector<bool> completions;
    auto animation = fade(&values, &completions);
    animation.duration = 0;
    animator.add(view, animation);
    EXPECT_EQ(values, std::vector<double>{1});
    EXPECT_EQ(completions, std::vector<bool>{true});
}

} // namespace
