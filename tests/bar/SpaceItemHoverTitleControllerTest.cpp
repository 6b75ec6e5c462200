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
    std::string words;
    while (words.size() < 2000) {
        words += "window title ";
    }
    words.resize(2000);
    auto font = platform::qFont(platform::systemFont(13, platform::FontWeight::medium));
    QFontMetricsF metrics(font);
    auto lineHeight = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
    // One unbroken word breaks between its characters instead of running off the label.
    for (const auto& [title, name] :
         {std::pair{std::string(2000, 'W'), "unbroken"}, std::pair{words, "words"}}) {
        controller.show(title, item);
        auto* panel = controller.panel();
        // The 680-point text width, less what the next character would not fit in.
        EXPECT_LE(panel->width(), 700) << name;
        EXPECT_GE(panel->width(), 700 - std::ceil(metrics.horizontalAdvance('W'))) << name;
        EXPECT_EQ(panel->height(), static_cast<int>(2 * lineHeight + 12)) << name;
        auto lines = hoverTitleLines(QString::fromStdString(title), font, 680, 2);
        ASSERT_EQ(lines.size(), 2) << name;
        EXPECT_GT(lines[0].size(), 20) << name;
        EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << name;
        for (const auto& line : lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), 680) << name;
        }
        ASSERT_TRUE(platform::writeWidgetPng(
            *panel, outputFile(std::string("hover-title-long-") + name + ".png"), 2));
    }
}

TEST_F(SpaceItemHoverTitleControllerTest, ALineBreakInTheTitleStartsTheNextLine) {
    auto font = platform::qFont(platform::systemFont(13, platform::FontWeight::medium));
    auto lines = [&](const char* title, int count) {
        return hoverTitleLines(QString::fromUtf8(title), font, 680, count).join("|").toStdString();
    };
    EXPECT_EQ(lines("Export as PDF\n⇧⌘E", 2), "Export as PDF|⇧⌘E");
    EXPECT_EQ(lines("Export as PDF\r\n⇧⌘E", 3), "Export as PDF|⇧⌘E");
    EXPECT_EQ(lines("Export as PDF\n⇧⌘E", 1), "Export as PDF ⇧⌘E") << "one line holds both";

    // The label is two lines high, so neither line is cut.
    controller.show("Export as PDF\n⇧⌘E", item);
    QFontMetricsF metrics(font);
    auto lineHeight = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
    EXPECT_EQ(controller.panel()->height(), static_cast<int>(2 * lineHeight + 12));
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
