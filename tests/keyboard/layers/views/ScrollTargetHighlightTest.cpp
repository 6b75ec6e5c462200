#include "keyboard/layers/views/ScrollTargetHighlight.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/WidgetImage.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace tarvello {
namespace {

using Style = TarvelloSettings::InterfaceStyle;

TEST(ScrollTargetHighlightTest, BordersTheTargetAndStaysClickThrough) {
    QApplication& application = platform::ensureApplication();
    (void)application;
    testing::TestEnvironment env;
    ScrollTargetHighlight highlight;
    highlight.show({200, 300, 240, 160});
    auto& panel = highlight.panel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.size(), QSize(240, 160));
    EXPECT_EQ(highlight.borderView().geometry(), QRect(0, 0, 240, 160));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

    for (auto [style, name] : {std::pair{Style::light, "light"}, std::pair{Style::dark, "dark"}}) {
        TarvelloSettings::setInterfaceStyle(style);
        TarvelloSettings::applyInterfaceStyle();
        auto image = platform::renderWidget(highlight.borderView(), 2);
        ASSERT_TRUE(platform::writeWidgetPng(
            highlight.borderView(),
            testing::buildDirectory() + "/test-images/scroll-target-highlight-" + name + ".png",
            2));
        QColor border = image.pixelColor(2 * 2, 2 * 80); // on the left edge's line
        EXPECT_GT(border.alphaF(), 0.5) << name;
        EXPECT_GT(border.blueF(), border.redF()) << name;
        EXPECT_EQ(image.pixelColor(2 * 120, 2 * 80).alpha(), 0) << "nothing is filled";
    }
    highlight.hide();
    EXPECT_FALSE(panel.isVisible());
}

} // namespace
} // namespace tarvello
