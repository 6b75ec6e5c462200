#include "foundation/views/CapsuleTabControl.h"
#include "foundation/views/TextSegment.h"
#include "platform/ui/OffscreenApplication.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tarvello;
using Activation = CapsuleTabControl::Activation;

namespace {

const platform::RGBAColor trackColor{1, 0, 0, 1};
const platform::RGBAColor selectionColor{0, 0, 1, 1};

class CapsuleTabControlTest : public ::testing::Test {
protected:
    CapsuleTabControlTest() { platform::ensureApplication(); }

    // Three empty segments 40 points wide: only the track and the selection show.
    std::unique_ptr<CapsuleTabControl> makeControl(CapsuleTabControl::Style style) {
        style.segmentWidth = 40;
        style.selectionFill = platform::DynamicColor::fixed(selectionColor);
        auto control = std::make_unique<CapsuleTabControl>(
            style, [this](int index) { chosen.push_back(index); }, nullptr);
        for (const char* name : {"One", "Two", "Three"}) {
            control->addSegment(new TextSegment({}, QFont(), control.get()), name, name);
        }
        return control;
    }

    static void sendMouse(QWidget& target, QEvent::Type type, Qt::MouseButton button) {
        const QPointF local = QRectF(target.rect()).center();
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent event(type, local, target.mapTo(target.window(), local),
                          target.mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }

    static QImage painted(QWidget& widget) {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image);
        return image;
    }

    tarvello::testing::TestEnvironment env;
    std::vector<int> chosen;
};

TEST_F(CapsuleTabControlTest, ASegmentIsChosenWhenTheStyleSaysAndTheOwnerKeepsTheSelection) {
    struct Case {
        Activation activation;
        std::vector<int> afterPress;
    };
    for (const auto& [activation, afterPress] :
         {Case{Activation::release, {}}, Case{Activation::press, {1}}}) {
        chosen.clear();
        auto control = makeControl({.activation = activation});
        control->show();
        auto& second = control->segmentAt(1);
        sendMouse(second, QEvent::MouseButtonPress, Qt::RightButton);
        sendMouse(second, QEvent::MouseButtonRelease, Qt::RightButton);
        EXPECT_TRUE(chosen.empty()) << "only the primary button chooses";

        sendMouse(second, QEvent::MouseButtonPress, Qt::LeftButton);
        EXPECT_EQ(chosen, afterPress);
        sendMouse(second, QEvent::MouseButtonRelease, Qt::LeftButton);
        EXPECT_EQ(chosen, std::vector<int>{1}) << "once, whichever the moment";
        EXPECT_EQ(control->selectedIndex(), 0);
        EXPECT_TRUE(control->segmentAt(0).isChecked());
        EXPECT_FALSE(second.isChecked()) << "the button does not select itself";
    }
}

TEST_F(CapsuleTabControlTest, SegmentsSitSideBySideWithTheirOwnWidthsToolTipsAndCursor) {
    CapsuleTabControl control({.segmentWidth = 44, .height = 22, .pointingHandCursor = false}, {},
                              nullptr);
    control.addSegment(new TextSegment("A", QFont(), &control), "A", "A (1)");
    control.addSegment(new TextSegment("B", QFont(), &control), "B", {}, 58);
    control.addSegment(new TextSegment("C", QFont(), &control), "C", "C (3)");
    EXPECT_EQ(control.size(), QSize(146, 22));
    EXPECT_EQ(control.segmentAt(0).geometry(), QRect(0, 0, 44, 22));
    EXPECT_EQ(control.segmentAt(1).geometry(), QRect(44, 0, 58, 22));
    EXPECT_EQ(control.segmentAt(2).geometry(), QRect(102, 0, 44, 22));
    EXPECT_EQ(control.segmentAt(2).toolTip(), "C (3)");
    EXPECT_TRUE(control.segmentAt(1).toolTip().isEmpty()) << "the control's own tool tip shows";
    EXPECT_EQ(control.segmentAt(1).accessibleName(), "B");
    EXPECT_EQ(control.segmentAt(0).cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(makeControl({})->segmentAt(0).cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(CapsuleTabControl::shortcutToolTip("Day", 1), "Day (Ctrl+1, Ctrl+Shift+[ / ])");
}

TEST_F(CapsuleTabControlTest, TheSelectionFillsTheSelectedSegmentOverTheTrack) {
    const CapsuleTabControl::Track track{platform::DynamicColor::fixed(trackColor), std::nullopt};
    for (const auto& withTrack :
         {std::optional<CapsuleTabControl::Track>{}, std::optional(track)}) {
        auto control = makeControl({.track = withTrack});
        control->selectIndex(1);
        const QImage image = painted(*control);
        const QColor behind = withTrack ? QColor(255, 0, 0) : QColor(Qt::transparent);
        EXPECT_EQ(image.pixelColor(20, 14), behind);
        EXPECT_EQ(image.pixelColor(60, 14), QColor(0, 0, 255));
        EXPECT_EQ(image.pixelColor(100, 14), behind);
        EXPECT_EQ(image.pixelColor(40, 14), behind) << "the fill sits inside its segment";

        control->selectIndex(-1);
        EXPECT_EQ(painted(*control).pixelColor(60, 14), behind) << "nothing selected";
    }
}

} // namespace
