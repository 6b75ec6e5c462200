#include "LauncherViewTestSupport.h"
#include "launcher/panel/LauncherSidebarInteraction.h"
#include "launcher/panel/views/LauncherCommandTableView.h"
#include "launcher/panel/views/LauncherPanel.h"
#include "launcher/panel/views/LauncherPanelContentView.h"
#include "platform/ui/WidgetImage.h"

#include <gtest/gtest.h>

using namespace tarvello;
namespace support = tarvello::testing;
using Style = TarvelloSettings::InterfaceStyle;

namespace {

LauncherAXMenuNode submenu(std::string title) {
    LauncherAXMenuNode node;
    node.id = "node::" + title;
    node.title = title;
    LauncherAXMenuNode leaf;
    leaf.id = title + "::leaf";
    leaf.title = "Leaf";
    leaf.command = LauncherAXMenuCommandItem{leaf.id, {"k", title}, "Leaf", title, "", false};
    node.children.push_back(leaf);
    return node;
}

class LauncherCommandSidebarViewTest : public ::testing::Test,
                                       protected support::LauncherViewFixture {
protected:
    LauncherCommandSidebarViewTest() {
        LauncherPanelContentView::lastSelectedTab() = LauncherContentTab::applications;
        useStyle(Style::followSystem);
        panel.setContentView(view.get());
        panel.resize(548, 600);
        panel.show();
        application.processEvents();
    }
    ~LauncherCommandSidebarViewTest() override { panel.setContentView(nullptr); }

    void show(std::vector<LauncherApplicationItem> apps, std::vector<LauncherRecentItem> files,
              LauncherContentTab tab) {
        view->selectTab(tab);
        view->prepareForPresentation();
        view->model().applySnapshot(std::move(apps), std::move(files), false);
        env.scheduler().runUntilIdle();
    }
    void writePictures(const std::string& name) {
        for (auto style : {Style::light, Style::dark}) {
            useStyle(style);
            view->applyAppearance();
            platform::writeWidgetPng(
                panel, outputFile(name + (style == Style::dark ? "-dark" : "-light") + ".png"), 2);
        }
    }
    LauncherCommandTableView& table() { return view->commandTableView(); }

    std::shared_ptr<support::QuietContentServices> services =
        std::make_shared<support::QuietContentServices>();
    std::unique_ptr<LauncherPanelContentView> view =
        std::make_unique<LauncherPanelContentView>(services);
    LauncherPanel panel{[] {}};
};

TEST_F(LauncherCommandSidebarViewTest, AnApplicationsRowsAreDrawnFromItsHarvestedMenus) {
    auto editor = support::applicationItem("Editor", true);
    show({editor}, {}, LauncherContentTab::applications);
    view->model().selectSlot(0);
    view->model().applyResolvedApplicationRecentItems({support::recentItem("/home/me/Plan.txt")},
                                                      {}, editor.canonicalPath());
    view->model().setMenuCommandTree({submenu("File"), submenu("Edit"), submenu("View")},
                                     editor.canonicalPath());
    application.processEvents();
    ASSERT_EQ(table().numberOfRows(), 8);
    EXPECT_EQ(table().cell(0)->title, "Open");
    EXPECT_EQ(table().cell(4)->title, "Recent Files");
    EXPECT_EQ(table().cell(5)->title, "File");
    EXPECT_EQ(table().rectOfRow(5).height(), 34);
    writePictures("sidebar-application");
}

TEST_F(LauncherCommandSidebarViewTest, AFileShowsItsActionsAndTheFilesTabItsFolders) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    services->demoMode = true;
    show({support::applicationItem("Preview"), support::applicationItem("TextEdit")},
         {support::recentItem("/home/me/Notes.txt")}, LauncherContentTab::files);
    EXPECT_EQ(table().cell(0)->title, "Locations");
    EXPECT_EQ(table().numberOfRows(), 5);
    writePictures("sidebar-files-tab");
    view->model().selectSlot(0);
    application.processEvents();
    EXPECT_EQ(table().cell(0)->title, "Open file");
    writePictures("sidebar-file");
}

TEST_F(LauncherCommandSidebarViewTest, TheTableTracksHoverAndBackgroundClicks) {
    show({support::applicationItem("Editor", true)}, {}, LauncherContentTab::applications);
    view->model().selectSlot(0);
    std::vector<int> hovered;
    int backgroundClicks = 0;
    table().onHoveredRowChanged = [&](int row) { hovered.push_back(row); };
    table().onBackgroundClick = [&] { ++backgroundClicks; };
    support::sendMouse(table(), QEvent::MouseMove, table().rectOfRow(1).center());
    EXPECT_EQ(table().hoveredRowIndex(), 1);
    EXPECT_EQ(hovered.back(), 1);
    table().selectRow(1);
    support::click(table(),
                   QPointF(10, table().rectOfRow(table().numberOfRows() - 1).bottom() + 20));
    EXPECT_EQ(backgroundClicks, 1);
    EXPECT_FALSE(table().selectedRow()) << "a press below the last row deselects";
    EXPECT_FALSE(table().isTitleTruncated(0, "Something else"));
    EXPECT_EQ(table().isTitleTruncated(0, "Open"), false);
}

} // namespace
