#include "launcher/panel/views/LauncherPageDotButton.h"

#include "LauncherViewTestSupport.h"
#include "foundation/TarvelloPalette.h"

#include <gtest/gtest.h>

using namespace tarvello;
namespace support = tarvello::testing;
using platform::Appearance;

namespace {

class LauncherPageDotButtonTest : public ::testing::Test, protected support::LauncherViewFixture {};

TEST_F(LauncherPageDotButtonTest, TheCurrentPageHasTheLargerDot) {
    LauncherPageDotButton dot;
    EXPECT_EQ(dot.size(), QSize(14, 14));
    EXPECT_EQ(dot.dotSize(), 6);
    dot.setCurrentPage(true);
    dot.updateDot();
    EXPECT_EQ(dot.dotSize(), 7);
    EXPECT_EQ(dot.dotColor(), (platform::RGBAColor{0.08, 0.08, 0.08, 0.82}));
    dot.setEnabled(false);
    EXPECT_EQ(dot.alphaValue(), 0.35);
    EXPECT_EQ(dot.dotColor(), (platform::RGBAColor{0.08, 0.08, 0.08, 0.82}))
        << "a disabled dot keeps its colour rules";
}

TEST_F(LauncherPageDotButtonTest, HoverBrightensOnlyTheOtherPagesDots) {
    const auto secondary = TarvelloPalette::sharedSecondaryLabelColor().dark;
    auto at = [](platform::RGBAColor color, double alpha) {
        color.alpha = alpha;
        return color;
    };
    EXPECT_EQ(LauncherPageDotButton::dotColor(false, false, Appearance::dark), at(secondary, 0.35));
    EXPECT_EQ(LauncherPageDotButton::dotColor(false, true, Appearance::dark), at(secondary, 0.7));
    EXPECT_EQ(LauncherPageDotButton::dotColor(true, true, Appearance::dark),
              LauncherPageDotButton::dotColor(true, false, Appearance::dark));
    EXPECT_EQ(LauncherPageDotButton::dotColor(false, true, Appearance::light),
              (platform::RGBAColor{0.12, 0.12, 0.12, 0.52}));

    useStyle(TarvelloSettings::InterfaceStyle::dark);
    LauncherPageDotButton dot;
    QEnterEvent enter({7, 7}, {7, 7}, {7, 7});
    QApplication::sendEvent(&dot, &enter);
    EXPECT_TRUE(dot.isHovered());
    EXPECT_EQ(dot.dotColor(), at(secondary, 0.7));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&dot, &leave);
    EXPECT_EQ(dot.dotColor(), at(secondary, 0.35));
}

} // namespace
