#include "keyboard/layers/views/ElementFactsPanel.h"

#include "foundation/TarvelloSettings.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/OpaquePixels.h"
#include "platform/ui/TranslucentWindowShaper.h"
#include "platform/ui/WidgetImage.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvello {
namespace {

TEST(ElementFactsPanel, ShowsTheFactsBesideThePointerInsideTheVisibleFrame) {
    QApplication& application = platform::ensureApplication();
    (void)application;
    testing::TestEnvironment env;
    auto sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop desktop(sim);
    sim->addDisplay({.id = 1,
                     .bounds = {0, 0, 1920, 1080},
                     .visibleBounds = platform::DesktopRect{0, 25, 1920, 1055}});
    ElementFactsPanel panel;
    const std::string text = "Role: AXButton\nTitle: Save\nEnabled: true\nFrame: (12, 30) 100×20\n"
                             "Actions: AXPress\nApp: Notes";
    panel.show(text, {1900, 40});
    ASSERT_TRUE(panel.panel().isVisible());
    const auto geometry = panel.panel().geometry();
    EXPECT_EQ(geometry.width(), 360);
    EXPECT_EQ(geometry.right() + 1, 1920 - 8) << "8 pt inside the right edge";
    EXPECT_EQ(geometry.bottom() + 1, 1080 - 8) << "8 pt above the bottom";
    EXPECT_EQ(panel.label().geometry(), QRect(10, 10, 340, geometry.height() - 20));
    EXPECT_EQ(panel.label().text().toStdString(), text);

    for (auto [style, name] : {std::pair{TarvelloSettings::InterfaceStyle::light, "light"},
                               std::pair{TarvelloSettings::InterfaceStyle::dark, "dark"}}) {
        TarvelloSettings::setInterfaceStyle(style);
        TarvelloSettings::applyInterfaceStyle();
        panel.show(text, {400, 600});
        ASSERT_TRUE(platform::writeWidgetPng(
            panel.panel(),
            std::filesystem::path(testing::buildDirectory()) / "views" / "keyboard-layers" /
                (std::string("element-inspector-") + name + ".png"),
            2, std::string(name) == "dark" ? QColor(40, 44, 52) : QColor(200, 214, 230)));
    }
    panel.orderOut();
    EXPECT_FALSE(panel.panel().isVisible());
}

// Where windows are cut to their opaque pixels instead of blended, the glass would go whole.
TEST(ElementFactsPanel, ItsBodyShowsWhereWindowsAreCutInsteadOfBlended) {
    platform::ensureApplication();
    testing::TestEnvironment env;
    auto sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop desktop(sim);
    sim->addDisplay({.id = 1, .bounds = {0, 0, 1920, 1080}});
    ElementFactsPanel panel;
    panel.show("Role: AXButton", {400, 600});
    auto bodyShown = [&] {
        QImage picture(panel.panel().size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        panel.panel().render(&picture, QPoint(), QRegion(),
                             QWidget::DrawWindowBackground | QWidget::DrawChildren);
        return platform::opaquePixels(picture, picture.rect())
            .contains(QPoint(4, picture.height() - 4));
    };
    EXPECT_FALSE(bodyShown()) << "blended: the glass";
    platform::TranslucentWindowShaper cutting;
    EXPECT_TRUE(bodyShown());
    ASSERT_TRUE(platform::writeWidgetPng(panel.panel(),
                                         std::filesystem::path(testing::buildDirectory()) /
                                             "views" / "keyboard-layers" /
                                             "element-inspector-unblended.png",
                                         2, QColor(200, 214, 230)));
    cutting.setShaping(false);
    EXPECT_FALSE(bodyShown()) << "a compositing manager blends it again";
}

} // namespace
} // namespace tarvello
