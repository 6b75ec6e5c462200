#include "launcher/panel/LauncherSidebarHoverToolTips.h"
#include "LauncherContentTestSupport.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using Row = LauncherSidebarRow;

// The table as the tips see it: the hovered row, which titles are cut off, the shown tips.
class RecordingTipHost final : public LauncherSidebarHoverToolTipHost {
public:
    int hoveredSidebarRowIndex() const override { return hovered; }
    std::optional<bool> isSidebarRowTitleTruncated(int, const std::string& title) const override {
        if (!rowsOnScreen) {
            return std::nullopt;
        }
        return title.size() > 12;
    }
    void showSidebarToolTip(const std::string& text, int row) override {
        shown.push_back(text + "@" + std::to_string(row));
    }
    void hideSidebarToolTip() override { ++hides; }

    int hovered = -1;
    bool rowsOnScreen = true;
    std::vector<std::string> shown;
    int hides = 0;
};

LauncherAXMenuCommandItem command(std::string title, std::string shortcut) {
    return {"k::" + title, {"k", title}, title, "", std::move(shortcut), true};
}

Row menuCommand(std::string title, std::string shortcut = "") {
    LauncherAXMenuNode node;
    node.id = "node::" + title;
    node.title = title;
    node.command = command(title, std::move(shortcut));
    return Row::menuNode(node);
}

Row submenu(std::string title) {
    LauncherAXMenuNode node;
    node.id = "node::" + title;
    node.title = title;
    node.children.push_back(menuCommand("Leaf").as<Row::MenuNode>()->node);
    return Row::menuNode(node);
}

// Rows: 0 "Save" ⌘S, 1 a cut title without shortcut, 2 "Close", 3 a cut submenu title,
// 4 a recommended "Print" ⌘P, 5 an application action, 6 a window.
class LauncherSidebarHoverToolTipsTest : public ::testing::Test {
protected:
    LauncherSidebarHoverToolTipsTest() {
        model.isLauncherPresentationActive = true;
        model.cachedSidebarRows = {
            menuCommand("Save", "⌘S"),
            menuCommand("Export as Portable Document"),
            menuCommand("Close"),
            submenu("Open Recent Documents"),
            Row::recommendedCommand(command("Print", "⌘P")),
            Row::applicationAction(
                {LauncherSidebarApplicationAction::open, "Open a very long name", "⌘O", "x", true}),
            Row::window({7, "A window with a very long title", ""}),
        };
    }
    void hover(int row) {
        host.hovered = row;
        tips->handleSidebarHoveredRowChange(row);
    }
    void advance(double seconds) { world.env.scheduler().advance(seconds); }

    testing::ContentWorld world;
    LauncherPanelContentModel& model = world.model;
    RecordingTipHost host;
    std::shared_ptr<LauncherSidebarHoverToolTips> tips =
        std::make_shared<LauncherSidebarHoverToolTips>(model, host);
};

TEST_F(LauncherSidebarHoverToolTipsTest, TipsSayWhatTheRowDoesNotShowAfterTheDelay) {
    struct Case {
        int row;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {0, {"Ctrl+S@0"}},                      // a fitting title: the shortcut alone
        {1, {"Export as Portable Document@1"}}, // a cut title without shortcut
        {2, {}},                                // fits, no shortcut: nothing
        {3, {"Open Recent Documents@3"}},       // a cut submenu title
        {4, {"Ctrl+P@4"}},                      // a recommended command
        {5, {}},                                // actions have no tips
        {6, {}},                                // nor windows
    };
    for (const auto& c : cases) {
        host.shown.clear();
        hover(c.row);
        advance(0.39);
        EXPECT_TRUE(host.shown.empty()) << "row " << c.row << ": not before 0.4 s";
        advance(0.01);
        EXPECT_EQ(host.shown, c.shown) << "row " << c.row;
        hover(-1);
    }
}

TEST_F(LauncherSidebarHoverToolTipsTest, MovingOnRestartsTheWaitAndOnlyTheLastRowShows) {
    hover(0);
    advance(0.3);
    hover(4);
    advance(0.3);
    EXPECT_TRUE(host.shown.empty());
    advance(0.1);
    EXPECT_EQ(host.shown, (std::vector<std::string>{"Ctrl+P@4"}));
    advance(5);
    EXPECT_EQ(host.shown.size(), 1u) << "the first row's timer never fires";
    hover(4);
    EXPECT_EQ(host.shown.back(), "Ctrl+P@4") << "a repeated report re-anchors the shown tip";
    EXPECT_EQ(host.shown.size(), 2u);
}

TEST_F(LauncherSidebarHoverToolTipsTest, AReloadHidesTheTipAndItReturnsLater) {
    hover(0);
    advance(0.4);
    const int hidesBefore = host.hides;
    tips->cancelSidebarHoverToolTip(); // the reload's first step
    EXPECT_GT(host.hides, hidesBefore);
    EXPECT_FALSE(tips->presentedCandidate());
    tips->handleSidebarHoveredRowChange(0); // reported again after the reload
    advance(0.39);
    EXPECT_EQ(host.shown.size(), 1u);
    advance(0.01);
    EXPECT_EQ(host.shown.size(), 2u);
}

TEST_F(LauncherSidebarHoverToolTipsTest, StaleOrUncheckableTipsAreNeverShown) {
    hover(0);
    model.isLauncherPresentationActive = false; // dismissing
    advance(0.4);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_FALSE(tips->candidate()) << "a failed check cancels";

    model.isLauncherPresentationActive = true;
    hover(0);
    host.hovered = 2; // the pointer left without a report
    advance(0.4);
    EXPECT_TRUE(host.shown.empty());

    hover(1);
    host.rowsOnScreen = false; // the row scrolled away
    advance(0.4);
    EXPECT_TRUE(host.shown.empty());

    host.rowsOnScreen = true;
    hover(0);
    model.isReloadingCommandTable = true;
    advance(0.4);
    EXPECT_TRUE(host.shown.empty()) << "no candidate during a reload";
    model.isReloadingCommandTable = false;

    hover(0);
    tips.reset(); // the content view is gone
    advance(0.4);
    EXPECT_TRUE(host.shown.empty());
}

} // namespace
} // namespace tarvello
