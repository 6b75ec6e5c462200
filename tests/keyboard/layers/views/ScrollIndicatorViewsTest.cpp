#include "foundation/TarvelloSettings.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/layers/views/DockModeScrollIndicatorPresenter.h"
#include "keyboard/layers/views/ScrollModeBadgeDrawing.h"
#include "keyboard/layers/views/ScrollModeCursorIndicator.h"
#include "platform/core/DispatchQueue.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/WidgetImage.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvello {
namespace {

using Presentation = ScrollModeIndicatorPresentation;
using Surface = DockModeScrollIndicatorSurface;

struct CountingScrollMode final : KeyboardLayerServices::ScrollMode {
    void dismissFromIndicator() override { ++dismissals; }
    int dismissals = 0;
};

class ScrollIndicatorViewsTest : public ::testing::Test {
protected:
    ScrollIndicatorViewsTest() { services->scrollMode = scrollMode; }

    QApplication& application = platform::ensureApplication();
    testing::TestEnvironment env;
    std::shared_ptr<CountingScrollMode> scrollMode = std::make_shared<CountingScrollMode>();
    std::shared_ptr<KeyboardLayerServices> services = std::make_shared<KeyboardLayerServices>();
    platform::ScopedServiceOverride<KeyboardLayerServices> installedServices{services};
    std::shared_ptr<platform::RecordingStatusBar> bar =
        std::make_shared<platform::RecordingStatusBar>();
    platform::ScopedServiceOverride<platform::StatusBar> installedBar{bar};
    std::shared_ptr<DockModeScrollIndicatorPresenter> presenter =
        std::make_shared<DockModeScrollIndicatorPresenter>();
};

TEST_F(ScrollIndicatorViewsTest, TheStatusItemFollowsTheResolution) {
    presenter->setPresentation({Surface::menuBar, Presentation::inactive});
    ASSERT_EQ(bar->items().size(), 1u);
    auto item = bar->items()[0];
    EXPECT_EQ(item->autosaveName, "TarvelloDockModeScrollIndicator");
    EXPECT_TRUE(item->dimmed);
    EXPECT_FALSE(item->image.isNull()) << "the scroll badge, dimmed";
    EXPECT_EQ(item->toolTip, "Scroll/Window inactive");
    EXPECT_EQ(item->accessibility.value, "Inactive");
    item->action();
    EXPECT_EQ(scrollMode->dismissals, 0) << "a click on an inactive item does nothing";

    presenter->setPresentation({Surface::menuBar, Presentation::window});
    EXPECT_EQ(bar->items().size(), 1u) << "the same item, refreshed";
    EXPECT_FALSE(item->dimmed);
    EXPECT_EQ(item->toolTip, "Window command layer active — click to exit");
    EXPECT_EQ(item->accessibility.label, "Window command layer");
    item->action();
    EXPECT_EQ(scrollMode->dismissals, 1);

    // Off the main thread it applies on the main queue.
    platform::DispatchQueue("test.background").async([presenter = presenter] {
        presenter->setPresentation({Surface::hidden, Presentation::scroll});
    });
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(item->removed);
    EXPECT_FALSE(presenter->hasStatusItem());
    presenter->setPresentation({Surface::menuBar, Presentation::scroll});
    ASSERT_EQ(bar->items().size(), 2u);
    EXPECT_EQ(bar->items()[1]->autosaveName, "TarvelloDockModeScrollIndicator");
}

TEST_F(ScrollIndicatorViewsTest, TheBadgeDrawsArrowsAndADotForTheWindowLayer) {
    auto folder = std::filesystem::path(testing::buildDirectory()) / "views" / "keyboard-layers";
    std::filesystem::create_directories(folder);
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        const bool dark = appearance == platform::Appearance::dark;
        QImage strip(2 * 24 * 3, 2 * 20, QImage::Format_ARGB32);
        strip.fill(dark ? QColor(40, 44, 52) : QColor(236, 238, 242));
        QPainter painter(&strip);
        painter.scale(2, 2);
        for (auto [index, presentation] :
             {std::pair{0, Presentation::inactive}, std::pair{1, Presentation::scroll},
              std::pair{2, Presentation::window}}) {
            drawScrollModeBadge(painter, appearance, presentation, QRectF(24.0 * index, 0, 24, 20));
        }
        painter.end();
        const QColor background = strip.pixelColor(1, 1);
        auto ink = [&](double x, double y) { return strip.pixelColor(int(2 * x), int(2 * y)); };
        EXPECT_EQ(ink(8, 10), background) << "inactive draws nothing";
        EXPECT_NE(ink(24 + 8, 10), background) << "the arrows' stem";
        EXPECT_EQ(ink(24 + 18.5, 10), background) << "no dot for the scroll layer";
        EXPECT_NE(ink(48 + 18.5, 10), background) << "the dot at (16, 7.5, 5, 5)";
        ASSERT_TRUE(strip.save(QString::fromStdString(
            (folder / (std::string("scroll-badges-") + (dark ? "dark" : "light") + ".png"))
                .string())));
    }
    auto status = makeScrollModeStatusImage(Presentation::window);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->size(), QSize(38, 32));
    EXPECT_FALSE(makeScrollModeStatusImage(Presentation::inactive).has_value());
}

TEST_F(ScrollIndicatorViewsTest, TheCursorBadgeSitsBesideThePointerUntilItMoves) {
    auto sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop desktop(sim);
    sim->addDisplay({.id = 1,
                     .bounds = {0, 0, 1920, 1080},
                     .visibleBounds = platform::DesktopRect{0, 25, 1920, 1055}});
    auto indicator = std::make_shared<ScrollModeCursorIndicator>();

    indicator->show({1910, 500});
    EXPECT_FALSE(indicator->panel().isVisible()) << "inactive stays hidden";
    indicator->setPresentation(Presentation::scroll);
    indicator->show({1910, 500});
    ASSERT_TRUE(indicator->panel().isVisible());
    // (1872, 491) with y up is (1872, 571) from the top of the 1080 pt display.
    EXPECT_EQ(indicator->panel().geometry(), QRect(1872, 571, 28, 18));
    indicator->setPresentation(Presentation::window);
    EXPECT_EQ(indicator->panel().geometry(), QRect(1872, 571, 28, 18)) << "redrawn in place";
    EXPECT_EQ(indicator->indicatorView().presentation, Presentation::window);

    indicator->followMouse({1910, 500});
    EXPECT_TRUE(indicator->panel().isVisible()) << "the pointer has not moved";
    indicator->followMouse({1900, 500});
    EXPECT_FALSE(indicator->panel().isVisible());
    EXPECT_EQ(indicator->displayedMouseLocation(), std::nullopt);

    indicator->show({3, 2});
    EXPECT_EQ(indicator->panel().geometry(), QRect(13, 1056, 28, 18));
    for (auto appearance :
         {TarvelloSettings::InterfaceStyle::light, TarvelloSettings::InterfaceStyle::dark}) {
        TarvelloSettings::setInterfaceStyle(appearance);
        TarvelloSettings::applyInterfaceStyle();
        auto name = appearance == TarvelloSettings::InterfaceStyle::dark ? "dark" : "light";
        ASSERT_TRUE(platform::writeWidgetPng(
            indicator->panel(),
            std::filesystem::path(testing::buildDirectory()) / "views" / "keyboard-layers" /
                (std::string("cursor-indicator-") + name + ".png"),
            2,
            appearance == TarvelloSettings::InterfaceStyle::dark ? QColor(40, 44, 52)
                                                                 : QColor(236, 238, 242)));
    }
    indicator->setPresentation(Presentation::inactive);
    EXPECT_FALSE(indicator->panel().isVisible());
    indicator->hide({0, 0}); // nothing to hide
}

} // namespace
} // namespace tarvello
