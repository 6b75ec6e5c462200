#include "bar/SpaceItemHoverTitleController.h"
#include "platform/ui/WidgetImage.h"

#include "BarViewTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

class SpaceItemHoverTitleControllerTest : public ::testing::Test,
                                          protected tarvello::testing::BarViewTest {
protected:
    SpaceItemHoverTitleControllerTest() {
        window.setGeometry(0, 0, 1920, 1080);
        item.setGeometry(900, 1030, 44, 34);
        other.setGeometry(100, 1030, 44, 34);
        window.show();
    }

    QWidget window;
    QWidget item{&window};
    QWidget other{&window};
    QRect visible{0, 0, 1920, 1080};
    SpaceItemHoverTitleController controller{2, platform::FontWeight::medium,
                                             [this](const QWidget&) { return visible; }};
};

TEST_F(SpaceItemHoverTitleControllerTest, AOneWordTitleIsAtLeast72PointsWideAboveTheItem) {
    controller.show("Mail", item);
    ASSERT_TRUE(controller.isShown());
    auto* panel = controller.panel();
    EXPECT_EQ(panel->width(), 72);
    EXPECT_EQ(controller.activeSourceView(), &item);
    auto itemTop = item.mapToGlobal(QPoint(0, 0)).y();
    EXPECT_EQ(panel->geometry().bottom() + 1, itemTop - 7);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(SpaceItemHoverTitleControllerTest, ALongTitleWrapsAt680AndStopsAfterTwoLines) {
    std::string title;
    while (title.size() < 2000) {
        title += "window title ";
    }
    title.resize(2000);
    controller.show(title, item);
    auto* panel = controller.panel();
    EXPECT_EQ(panel->width(), 700);
    QFontMetricsF metrics(platform::qFont(platform::systemFont(13, platform::FontWeight::medium)));
    auto line = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
    EXPECT_EQ(panel->height(), static_cast<int>(2 * line + 12));
    ASSERT_TRUE(platform::writeWidgetPng(*panel, outputFile("hover-title-long.png"), 2));
}

TEST_F(SpaceItemHoverTitleControllerTest, PlacesBelowAtTheTopEdgeAndInsideTheRightEdge) {
    item.setGeometry(1900, 2, 20, 20);
    controller.show("A title near the corner", item);
    auto* panel = controller.panel();
    EXPECT_EQ(panel->y(), item.mapToGlobal(QPoint(0, 0)).y() + 20 + 7);
    EXPECT_EQ(panel->geometry().right() + 1, 1920 - 8);
}

TEST_F(SpaceItemHoverTitleControllerTest, ABlankTitleHidesOnlyTheOwnersLabel) {
    controller.show("Mail", item);
    controller.show("  ", other);
    EXPECT_TRUE(controller.isShown());
    EXPECT_EQ(controller.activeSourceView(), &item);
    controller.show(std::nullopt, item);
    EXPECT_FALSE(controller.isShown());
    EXPECT_EQ(controller.activeSourceView(), nullptr);
}

} // namespace
