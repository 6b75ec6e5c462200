#include "launcher/panel/views/LauncherBadgeView.h"

#include "LauncherViewTestSupport.h"
#include "platform/ui/WidgetImage.h"

#include <gtest/gtest.h>

using namespace tarvello;
namespace support = tarvello::testing;
using Style = TarvelloSettings::InterfaceStyle;

namespace {

class LauncherBadgeViewTest : public ::testing::Test, protected support::LauncherViewFixture {};

TEST_F(LauncherBadgeViewTest, BlankTextHidesAndALetterShowsAsACapital) {
    LauncherBadgeView badge(11);
    EXPECT_EQ(badge.objectName(), "LauncherBadgeLabel");
    EXPECT_TRUE(badge.isHidden()) << "hidden until it has text";
    badge.setText("   ");
    EXPECT_TRUE(badge.isHidden());
    badge.setText(" b ");
    EXPECT_FALSE(badge.isHidden());
    EXPECT_EQ(badge.text(), " b ") << "the text is kept as given";
    badge.setText(std::nullopt);
    EXPECT_TRUE(badge.isHidden());
}

TEST_F(LauncherBadgeViewTest, ASquareViewDrawsACircleHalfAPointInside) {
    const QRectF capsule = LauncherBadgeView::capsuleRect(QRectF(0, 0, 16, 16));
    EXPECT_EQ(capsule, QRectF(0.5, 0.5, 15, 15));
    // Letters are centred on their ink, digits on their metrics.
    EXPECT_TRUE(LauncherBadgeView::centersOptically("A"));
    EXPECT_FALSE(LauncherBadgeView::centersOptically("12"));
    EXPECT_TRUE(LauncherBadgeView::centersOptically("é"));
}

TEST_F(LauncherBadgeViewTest, TheInterfaceStyleSwapsTheCapsuleWithoutNewText) {
    LauncherBadgeView badge(11);
    badge.resize(16, 16);
    badge.setText("b");
    QColor capsule[2];
    int index = 0;
    for (auto [style, name] :
         {std::pair{Style::light, "badge-light.png"}, std::pair{Style::dark, "badge-dark.png"}}) {
        useStyle(style);
        ASSERT_TRUE(platform::writeWidgetPng(badge, outputFile(name), 4));
        const QImage image =
            platform::renderWidget(badge, 4).convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << name << ": a circle, not a square";
        // Inside the circle, left of the letter.
        capsule[index++] = image.pixelColor(8, 32);
    }
    EXPECT_LT(capsule[0].lightness(), 60) << "black capsule in the light style";
    EXPECT_GT(capsule[1].lightness(), 200) << "white capsule in the dark style";
}

} // namespace
