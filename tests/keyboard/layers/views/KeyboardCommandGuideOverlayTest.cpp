#include "keyboard/layers/views/KeyboardCommandGuideOverlay.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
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

using platform::ScreenRect;
using Request = KeyboardLayerServices::CommandGuideRequest;
using Style = TarvelloSettings::InterfaceStyle;

constexpr double width = 1280;
constexpr double height = 800;

struct GuideWorld {
    explicit GuideWorld(int displays) {
        for (int index = 0; index < displays; ++index) {
            sim->addDisplay(
                {.id = static_cast<std::uint32_t>(index + 1),
                 .bounds = {index * width, 0, width, height},
                 .visibleBounds = platform::DesktopRect{index * width, 25, width, height - 25}});
        }
    }

    QApplication& application = platform::ensureApplication();
    testing::TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    KeyboardCommandGuideOverlay overlay;
};

// The usable frame of the first display with margins: above the bar band, inset by 7.
const ScreenRect area{7, 49, width - 14, height - 25 - 42 - 14};

// The displays side by side over a desktop grey, the window and target outlined, so a person
// can see where the pills fall.
void writeGuideImage(KeyboardCommandGuideOverlay& overlay, const Request& request,
                     const std::string& name) {
    for (auto [style, appearance] :
         {std::pair{Style::light, "light"}, std::pair{Style::dark, "dark"}}) {
        TarvelloSettings::setInterfaceStyle(style);
        TarvelloSettings::applyInterfaceStyle();
        const auto& panels = overlay.screenPanels();
        int shown = 0;
        for (const auto& panel : panels) {
            shown += panel.panel->isVisible();
        }
        QImage image(static_cast<int>(2 * width * shown), static_cast<int>(2 * height),
                     QImage::Format_ARGB32);
        image.fill(style == Style::dark ? QColor(40, 44, 52) : QColor(196, 202, 210));
        QPainter painter(&image);
        painter.scale(2, 2);
        painter.setPen(QPen(QColor(90, 120, 200), 2));
        auto outline = [&](const ScreenRect& rect) {
            painter.drawRect(QRectF(rect.x, height - rect.maxY(), rect.width, rect.height));
        };
        outline(request.windowFrame);
        if (request.targetFrame) {
            outline(*request.targetFrame);
        }
        painter.resetTransform();
        for (int index = 0; index < shown; ++index) {
            auto picture = platform::renderWidget(*panels[index].view, 2);
            picture.setDevicePixelRatio(1); // placed pixel for pixel
            painter.drawImage(QPointF(2 * width * index, 0), picture);
        }
        painter.end();
        auto folder = testing::buildDirectory() + "/test-images";
        std::filesystem::create_directories(folder);
        auto file = folder + "/command-guide-" + name + "-" + appearance + ".png";
        ASSERT_TRUE(image.save(QString::fromStdString(file))) << file;
    }
}

TEST(KeyboardCommandGuideOverlayTest, TheScrollLayerCrossOverTheTarget) {
    GuideWorld world(1);
    Request request;
    request.windowFrame = {200, 150, 800, 560};
    request.targetFrame = ScreenRect{420, 170, 560, 420};
    request.placementArea = area;
    world.overlay.show(request);
    EXPECT_TRUE(world.overlay.isVisible());
    ASSERT_EQ(world.overlay.screenPanels().size(), 1u);
    const auto& panel = world.overlay.screenPanels()[0];
    EXPECT_TRUE(panel.panel->isVisible());
    EXPECT_TRUE(panel.panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(panel.panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(panel.view->size(), QSize(1280, 800));
    EXPECT_EQ(panel.view->visiblePillFrames().size(), 7u);
    // Real text: "L" in 13 pt semibold is narrow, so its pill keeps the 26 point minimum.
    EXPECT_EQ(panel.view->pills()[3].frame.width, 26);
    writeGuideImage(world.overlay, request, "scroll-layer");
    world.overlay.hide();
    EXPECT_FALSE(panel.panel->isVisible());
    EXPECT_FALSE(world.overlay.isVisible());
}

TEST(KeyboardCommandGuideOverlayTest, TheWindowLayerOnOneAndThreeDisplays) {
    GuideWorld world(3);
    Request request;
    request.layer = ScrollModeCommandLayer::window;
    request.windowFrame = {1280 + 260, 180, 700, 480};
    request.placementArea = {1280 + 7, 49, width - 14, height - 81};
    world.overlay.show(request);
    const auto& panels = world.overlay.screenPanels();
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_EQ(panels[0].view->visiblePillFrames().size(), 1u) << "[  move here";
    EXPECT_EQ(panels[2].view->visiblePillFrames().size(), 1u) << "]  move here";
    EXPECT_EQ(panels[1].view->visiblePillFrames().size(), 31u);
    writeGuideImage(world.overlay, request, "window-layer-three-displays");

    // One display left: the other two panels are ordered out on the next show.
    world.sim->removeDisplay(3);
    world.sim->removeDisplay(2);
    request.windowFrame = {260, 180, 700, 480};
    request.placementArea = area;
    world.overlay.show(request);
    ASSERT_EQ(panels.size(), 3u) << "panels never shrink";
    EXPECT_TRUE(panels[0].panel->isVisible());
    EXPECT_FALSE(panels[1].panel->isVisible());
    EXPECT_FALSE(panels[2].panel->isVisible());
    EXPECT_EQ(panels[0].view->visiblePillFrames().size(), 31u);
    writeGuideImage(world.overlay, request, "window-layer-one-display");
}

TEST(KeyboardCommandGuideOverlayTest, DockLauncherOnlyListsTheOtherKeys) {
    GuideWorld world(1);
    Request request;
    request.windowFrame = {200, 150, 800, 560};
    request.placementArea = area;
    request.isDockLauncherMode = true;
    world.overlay.show(request);
    const auto& pills = world.overlay.screenPanels()[0].view->pills();
    ASSERT_FALSE(pills.empty());
    const auto& legend = pills.back();
    EXPECT_EQ(legend.content.style, GuidePillContent::Style::legend);
    EXPECT_GT(legend.frame.width, 200) << "four keys and their labels";
    EXPECT_DOUBLE_EQ(legend.frame.midX(), area.midX());
    writeGuideImage(world.overlay, request, "dock-launcher-legend");
}

TEST(KeyboardCommandGuideOverlayTest, APillAcrossTwoDisplaysIsDrawnOnBoth) {
    QApplication& application = platform::ensureApplication();
    (void)application;
    GuideContentView left;
    GuideContentView right;
    left.resize(1280, 800);
    right.resize(1280, 800);
    GuidePill across{{1260, 400, 40, 22}, {GuidePillContent::Style::key, "K"}};
    left.setPills({across}, {0, 0});
    right.setPills({across}, {1280, 0});
    ASSERT_EQ(left.visiblePillFrames().size(), 1u);
    ASSERT_EQ(right.visiblePillFrames().size(), 1u);
    EXPECT_EQ(right.visiblePillFrames()[0].minX(), -20);
}

} // namespace
} // namespace tarvello
