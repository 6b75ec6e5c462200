#include "launcher/panel/views/LauncherFilePathBarView.h"

#include "LauncherViewTestSupport.h"
#include "launcher/panel/views/LauncherTextLabel.h"
#include "platform/ui/Animator.h"
#include "platform/ui/WidgetImage.h"

#include <gtest/gtest.h>

using namespace tarvello;
namespace support = tarvello::testing;

namespace {

class LauncherFilePathBarViewTest : public ::testing::Test, protected support::LauncherViewFixture {
protected:
    LauncherFilePathBarViewTest() {
        bar.resize(516, 14);
        bar.onComponentClick = [this](const std::string& folder, bool isLast) {
            clicks.emplace_back(folder, isLast);
        };
    }

    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (auto* segment : bar.segmentViews()) {
            result.push_back(segment->label().text().toStdString());
        }
        return result;
    }

    platform::ScopedInstantAnimations animations;
    LauncherFilePathBarView bar;
    std::vector<std::pair<std::string, bool>> clicks;
};

TEST_F(LauncherFilePathBarViewTest, AFileShowsItsFoldersFromTheRootWithChevrons) {
    bar.setURL("/Users/name/Documents/report.txt");
    ASSERT_EQ(bar.segmentViews().size(), 5u);
    EXPECT_EQ(bar.chevronImageViews().size(), 4u);
    const auto shown = names();
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()),
              (std::vector<std::string>{"Users", "name", "Documents", "report.txt"}));
    EXPECT_FALSE(shown.front().empty()) << "the root shows its volume's name";
    std::vector<int> priorities;
    for (auto* segment : bar.segmentViews()) {
        priorities.push_back(segment->labelCompressionResistance());
    }
    EXPECT_EQ(priorities, (std::vector<int>{250, 251, 252, 253, 400}));
    EXPECT_EQ(bar.segmentViews()[2]->toolTip(), "/Users/name");
    EXPECT_EQ(LauncherFilePathBarView::segmentPriority(148, 300), 398);
    EXPECT_EQ(LauncherFilePathBarView::segmentPriority(149, 300), 399);
    EXPECT_EQ(LauncherFilePathBarView::segmentPriority(298, 300), 399);
    EXPECT_EQ(LauncherFilePathBarView::segmentPriority(299, 300), 400);
}

TEST_F(LauncherFilePathBarViewTest, TheSamePathAgainKeepsItsSegments) {
    bar.setURL("/Users/name/Documents/report.txt");
    auto* first = bar.segmentViews().front();
    first->setHovered(true);
    bar.setURL("/Users/name/Documents/../Documents/./report.txt");
    bar.setURL("file:///Users/name/Documents/report.txt");
    EXPECT_EQ(bar.segmentViews().front(), first);
    EXPECT_TRUE(first->isHovered()) << "nothing was rebuilt";
    bar.setURL(std::nullopt);
    EXPECT_TRUE(bar.segmentViews().empty());
    EXPECT_FALSE(bar.displayedPath());
    bar.setURL(std::nullopt);
    EXPECT_TRUE(bar.segmentViews().empty());
}

TEST_F(LauncherFilePathBarViewTest, OnlyAReleaseInsideASegmentClicksIt) {
    bar.setURL("/Users/name/report.txt");
    auto* users = bar.segmentViews()[1];
    support::sendMouse(*users, QEvent::MouseButtonPress, {4, 7});
    support::sendMouse(*users, QEvent::MouseButtonRelease, {4, 40});
    EXPECT_TRUE(clicks.empty());
    support::click(*users, {4, 7});
    support::click(*bar.segmentViews().back(), {4, 7});
    EXPECT_EQ(clicks, (std::vector<std::pair<std::string, bool>>{
                          {"/Users", false}, {"/Users/name/report.txt", true}}));
}

TEST_F(LauncherFilePathBarViewTest, AShortBarShortensTheRootSideFirstAndAHoveredSegmentWidens) {
    bar.resize(380, 14);
    bar.setURL("/Users/someone/Development/Projects/Overview of the quarter.txt");
    bar.show();
    const auto& segments = bar.segmentViews();
    auto truncated = [](LauncherFilePathSegmentView* segment) {
        return segment->label().displayedText() != segment->label().text();
    };
    EXPECT_TRUE(truncated(segments[1]));
    EXPECT_FALSE(truncated(segments.back())) << "the item keeps its name";
    ASSERT_TRUE(platform::writeWidgetPng(bar, outputFile("path-bar-narrow.png"), 2));
    const int before = segments[1]->width();
    segments[1]->setHovered(true);
    EXPECT_GT(segments[1]->width(), before);
    EXPECT_FALSE(truncated(segments[1]));
    const auto records = platform::Animator::shared().records(bar);
    ASSERT_FALSE(records.empty());
    EXPECT_DOUBLE_EQ(records.back().duration, 0.16);
    EXPECT_EQ(records.back().timingCurve, platform::TimingCurve::easeOut());
    segments[1]->setHovered(false);
    EXPECT_EQ(segments[1]->width(), before);
}

} // namespace
