#include "launcher/panel/views/LauncherPanelContentView.h"

#include "LauncherViewTestSupport.h"
#include "foundation/TarvelloPalette.h"
#include "foundation/views/TarvelloNotificationBadgeView.h"
#include "launcher/catalog/LauncherDemoFixtures.h"
#include "launcher/panel/views/LauncherBadgeView.h"
#include "launcher/panel/views/LauncherFilePathBarView.h"
#include "launcher/panel/views/LauncherGridCollectionItem.h"
#include "launcher/panel/views/LauncherLayerView.h"
#include "launcher/panel/views/LauncherPageDotButton.h"
#include "launcher/panel/views/LauncherPanel.h"
#include "launcher/panel/views/LauncherSearchField.h"
#include "launcher/panel/views/LauncherSymbolButton.h"
#include "launcher/panel/views/LauncherTextLabel.h"
#include "platform/ui/WidgetImage.h"
#include "support/TemporaryFolder.h"

#include <QCursor>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarvello;
namespace support = tarvello::testing;
using Style = TarvelloSettings::InterfaceStyle;
namespace P = TarvelloPalette;

namespace {

class RecordingDelegate final : public LauncherPanelContentViewDelegate {
public:
    void
    resolveApplicationRecentItems(const std::optional<LauncherApplicationItem>& item) override {
        resolved.push_back(item ? item->name : "none");
    }
    void reloadCatalogSnapshot() override { ++reloads; }
    void openFilePathBarComponent(const std::string& folder, bool reveal) override {
        components.emplace_back(folder, reveal);
    }
    std::vector<std::string> resolved;
    int reloads = 0;
    std::vector<std::pair<std::string, bool>> components;
};

class LauncherPanelContentViewTest : public ::testing::Test,
                                     protected support::LauncherViewFixture {
protected:
    LauncherPanelContentViewTest() {
        LauncherPanelContentView::lastSelectedTab() = LauncherContentTab::applications;
        useStyle(Style::followSystem);
    }

    // The demo's content: pictures for the files, folders for the folders.
    std::string demoContent() {
        const auto root = folder.makeFolder("Launcher Demo");
        const QColor colours[] = {QColor(230, 120, 40), QColor(40, 140, 220), QColor(90, 180, 90)};
        int index = 0;
        for (const auto& item : makeDemoApplicationFixtures(root).recentItems) {
            if (item.kind == LauncherRecentItem::Kind::folder) {
                std::filesystem::create_directories(item.url);
                continue;
            }
            QImage picture(320, 200, QImage::Format_RGB32);
            picture.fill(colours[index++ % 3]);
            picture.save(QString::fromStdString(item.url));
        }
        return root;
    }

    std::unique_ptr<LauncherPanelContentView> makeView() {
        auto view = std::make_unique<LauncherPanelContentView>(services);
        view->setDelegate(delegate);
        view->resize(548, 600);
        return view;
    }

    void present(LauncherPanelContentView& view, const LauncherSnapshot& snapshot) {
        view.prepareForPresentation();
        view.model().applySnapshot(snapshot.applications, snapshot.recentItems, true);
        env.scheduler().runUntilIdle();
    }

    std::vector<LauncherGridCollectionItem*> tiles(LauncherGridCollectionView& grid) {
        std::vector<LauncherGridCollectionItem*> result;
        for (auto* cell : grid.visibleItems()) {
            if (auto* item = dynamic_cast<LauncherGridCollectionItem*>(cell)) {
                result.push_back(item);
            }
        }
        return result;
    }

    support::TemporaryFolder folder;
    std::shared_ptr<support::QuietContentServices> services =
        std::make_shared<support::QuietContentServices>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(LauncherPanelContentViewTest, TheLayoutFillsA548PointPanel) {
    auto view = makeView();
    auto frame = [](QWidget& widget) { return widget.geometry(); };
    EXPECT_EQ(frame(view->collectionView()), QRect(12, 50, 370, 490));
    EXPECT_EQ(frame(view->commandSidebarView()), QRect(390, 50, 146, 490));
    EXPECT_EQ(frame(view->commandScrollView()), QRect(4, 4, 138, 482));
    EXPECT_EQ(frame(view->tabControl()), QRect(30, 14, 84, 28));
    EXPECT_EQ(frame(view->searchToggleButton()), QRect(508, 14, 28, 28));
    EXPECT_EQ(frame(view->lockToggleButton()), QRect(512, 549, 24, 24));
    EXPECT_EQ(frame(view->filePathBarView()).topLeft(), QPoint(20, 576));
    EXPECT_EQ(frame(view->filePathBarView()).bottom() + 1, 590);
    EXPECT_LE(frame(view->filePathBarView()).right() + 1, 536);
    EXPECT_EQ(frame(view->paginationDivider()), QRect(12, 546, 524, 1));
    EXPECT_EQ(frame(view->quickLookOverlayView()), QRect(10, 10, 528, 580));
    EXPECT_EQ(frame(view->quickLookHeaderView()).height(), 40);
    EXPECT_TRUE(view->quickLookOverlayView().isHidden());
    EXPECT_TRUE(view->swipeOverlayContainer().isHidden());
    EXPECT_EQ(frame(view->swipeOverlayContainer()), QRect(12, 50, 370, 490));
    EXPECT_TRUE(view->searchContainerView().isHidden()) << "the tabs show while not searching";

    view->model().isSearchPresented = true;
    view->updateSearchChrome();
    EXPECT_EQ(frame(view->searchContainerView()), QRect(30, 14, 470, 28));
    EXPECT_TRUE(view->tabControl().isHidden());

    // The sidebar's table column follows its scroll view, never below a point.
    view->commandScrollView().viewport()->resize(0, 100);
    view->layoutCommandTable();
    EXPECT_EQ(view->commandTableColumnWidth(), 1);
    EXPECT_EQ(view->commandTableView().width(), 1);
}

TEST_F(LauncherPanelContentViewTest, TheDemoPanelShowsTwentyTilesTheRunningMarkerAndTwoDots) {
    services->demoMode = true;
    const auto snapshot = makeDemoApplicationFixtures(demoContent());
    ASSERT_EQ(snapshot.applications.size(), 24u);
    for (const std::string appearance : {"light", "dark"}) {
        const auto name = "content-" + appearance + ".png";
        env.process().setArguments(
            {"tarvello", "--tarvello-demo-mode", "--tarvello-demo-appearance=" + appearance});
        TarvelloSettings::applyInterfaceStyle();
        auto view = makeView();
        present(*view, snapshot);
        auto& grid = view->collectionView();
        ASSERT_EQ(tiles(grid).size(), 20u) << name;
        // The six running applications lead, the marker after the sixth tile.
        EXPECT_EQ(grid.sectionMarker, 5);
        ASSERT_TRUE(grid.sectionMarkerFrame());
        EXPECT_EQ(*grid.sectionMarkerFrame(), QRectF(98 + 78 - 0.5, 104 + 8.5, 1, 45));
        const auto dots = view->pageDots();
        ASSERT_EQ(dots.size(), 2u);
        EXPECT_TRUE(dots[0]->isCurrentPage());
        EXPECT_FALSE(dots[1]->isCurrentPage());
        EXPECT_EQ(dots[1]->toolTip(), "Page 2");
        EXPECT_FALSE(view->pageDotsStackView().isHidden());
        EXPECT_FALSE(dots[0]->isHidden());
        EXPECT_EQ(view->pageDotsStackView().geometry(), QRect(179, 548, 36, 14));
        int mailBadges = 0;
        for (auto* item : tiles(grid)) {
            auto& tile = item->launcherButton();
            if (tile.titleField().text() == "Mail") {
                EXPECT_EQ(tile.notificationBadgeText(), "3");
                ++mailBadges;
            }
        }
        EXPECT_EQ(mailBadges, 1);
        // In the panel's glass, as the program shows it.
        LauncherPanel panel([] {});
        panel.resize(548, 600);
        panel.setContentView(view.get());
        ASSERT_TRUE(platform::writeWidgetPng(panel, outputFile(name), 2));

        view->model().showPage(1, false);
        EXPECT_EQ(tiles(grid).size(), 4u);
        EXPECT_FALSE(grid.sectionMarker) << "the marker belongs to the first page";
        EXPECT_TRUE(view->pageDots()[1]->isCurrentPage());
    }
    EXPECT_TRUE(delegate->resolved.empty()) << "demo mode resolves no recent documents";
}

} // namespace
