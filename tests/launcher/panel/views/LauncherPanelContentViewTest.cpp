#include "launcher/panel/views/LauncherPanelContentView.h"
#include "launcher/panel/views/LauncherCommandTableView.h"
#include "platform/ui/AppearancePalettes.h"

#include "LauncherViewTestSupport.h"
#include "foundation/TarvelloPalette.h"
#include "foundation/views/SegmentButton.h"
#include "foundation/views/TarvelloNotificationBadgeView.h"
#include "launcher/catalog/LauncherDemoFixtures.h"
#include "launcher/panel/LauncherContentInteraction.h"
#include "launcher/panel/LauncherPanelController.h"
#include "launcher/panel/PanelControllerDoubles.h"
#include "launcher/panel/views/LauncherBadgeView.h"
#include "launcher/panel/views/LauncherFilePathBarView.h"
#include "launcher/panel/views/LauncherGridCollectionItem.h"
#include "launcher/panel/views/LauncherLayerView.h"
#include "launcher/panel/views/LauncherPageDotButton.h"
#include "launcher/panel/views/LauncherPanel.h"
#include "launcher/panel/views/LauncherSearchField.h"
#include "launcher/panel/views/LauncherSymbolButton.h"
#include "launcher/panel/views/LauncherTabControl.h"
#include "launcher/panel/views/LauncherTextLabel.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/QtDisplays.h"
#include "platform/ui/WidgetImage.h"
#include "support/TemporaryFolder.h"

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
        // The sidebar's table spans its scroll view, so the short names show whole.
        EXPECT_EQ(view->commandTableView().width(), view->commandScrollView().viewport()->width())
            << name;

        view->model().showPage(1, false);
        EXPECT_EQ(tiles(grid).size(), 4u);
        EXPECT_FALSE(grid.sectionMarker) << "the marker belongs to the first page";
        EXPECT_TRUE(view->pageDots()[1]->isCurrentPage());
    }
    EXPECT_TRUE(delegate->resolved.empty()) << "demo mode resolves no recent documents";
}

// A query narrowing five pages to two or one hides the dots it takes away, and clearing it shows
// the same dots again: a hundred pages come and go at a keystroke.
TEST_F(LauncherPanelContentViewTest, PageDotsFollowTheQueryAndAreKeptForItsClearing) {
    auto snapshot = LauncherSnapshot::empty();
    for (int index = 0; index < 100; ++index) {
        const auto name = std::string(index < 30 ? "Sa " : "Mo ") + std::to_string(index);
        snapshot.applications.push_back({.name = name,
                                         .target = LauncherApplicationTarget::installedApplication(
                                             "/nonexistent/" + name + ".app")});
    }
    auto view = makeView();
    present(*view, snapshot);
    const auto all = view->pageDots();
    ASSERT_EQ(all.size(), 5u);
    const int fiveDotsWide = view->pageDotsStackView().width();
    view->interaction().openSearch();
    auto type = [&](const char* query) {
        view->searchField().setText(query);
        env.scheduler().runUntilIdle();
    };

    type("sa"); // 30 matches
    ASSERT_EQ(view->pageDots(), (std::vector(all.begin(), all.begin() + 2)));
    EXPECT_TRUE(all[2]->isHidden() && all[3]->isHidden() && all[4]->isHidden());
    EXPECT_FALSE(view->pageDotsStackView().isHidden());
    EXPECT_LT(view->pageDotsStackView().width(), fiveDotsWide) << "hidden dots take no room";
    EXPECT_TRUE(all[0]->isCurrentPage());
    type("sa 1"); // 11 matches
    EXPECT_TRUE(view->pageDotsStackView().isHidden());

    type("");
    EXPECT_EQ(view->pageDots(), all);
    EXPECT_FALSE(view->pageDotsStackView().isHidden());
    EXPECT_EQ(view->pageDotsStackView().width(), fiveDotsWide);
    for (auto* dot : all) {
        EXPECT_FALSE(dot->isHidden());
        EXPECT_EQ(dot->isCurrentPage(), dot == all[0]);
    }
}

TEST_F(LauncherPanelContentViewTest, BadgeLettersHideNotificationCountsOnlyWhileTheyShow) {
    services->demoMode = true;
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    auto view = makeView();
    present(*view, makeDemoApplicationFixtures(demoContent()));
    LauncherGridCollectionItem* mail = nullptr;
    for (auto* item : tiles(view->collectionView())) {
        if (item->launcherButton().titleField().text() == "Mail") {
            mail = item;
        }
    }
    ASSERT_TRUE(mail);
    auto& tile = mail->launcherButton();
    view->refreshForPresentation(); // badge letters
    view->applyGridBadges();
    EXPECT_TRUE(tile.badgeText());
    view->model().hideBadges();
    view->applyGridBadges();
    EXPECT_FALSE(tile.badgeText());
    EXPECT_EQ(tile.notificationBadgeText(), "3") << "the count shows again without letters";

    mail->selectionKey = "app:/Applications/Gone.app"; // its entry left the visible entries
    view->applyGridBadges();
    EXPECT_FALSE(tile.notificationBadgeText());
}

class RecordingOpener final : public LauncherPanelContentDelegate {
public:
    void openApplicationItem(const LauncherApplicationItem& item) override {
        opened.push_back(item.name);
    }
    void openRecentItem(const LauncherRecentItem& item) override { opened.push_back(item.title); }
    void performApplicationAction(LauncherSidebarApplicationAction,
                                  const LauncherApplicationItem&) override {}
    void performFileAction(LauncherSidebarFileAction, const LauncherRecentItem&) override {}
    std::vector<std::string> opened;
};

LauncherSnapshot threeApplications() {
    return {{support::applicationItem("Alpha", true), support::applicationItem("Beta"),
             support::applicationItem("Gamma")},
            {}};
}

TEST_F(LauncherPanelContentViewTest, ClicksSelectAndOnlyTheSecondClickOfADoubleClickOpens) {
    auto view = makeView();
    auto opener = std::make_shared<RecordingOpener>();
    view->model().setDelegate(opener);
    present(*view, threeApplications());
    auto cells = tiles(view->collectionView());
    ASSERT_EQ(cells.size(), 3u);
    auto& first = cells[0]->launcherButton();
    auto& second = cells[1]->launcherButton();

    support::click(first, {40, 40});
    EXPECT_EQ(view->model().selectedEntryKey, cells[0]->selectionKey);
    EXPECT_TRUE(first.isKeyboardSelected());
    support::click(first, {40, 40});
    EXPECT_TRUE(opener->opened.empty()) << "a click on the selected tile only selects";

    support::click(second, {40, 40});
    support::sendMouse(second, QEvent::MouseButtonDblClick, {40, 40});
    support::sendMouse(second, QEvent::MouseButtonRelease, {40, 40});
    EXPECT_EQ(opener->opened, std::vector<std::string>{"Beta"});
    EXPECT_FALSE(first.isKeyboardSelected());
    EXPECT_TRUE(second.isKeyboardSelected());

    support::click(view->collectionView(), {94, 50}); // between two tiles
    EXPECT_FALSE(view->model().selectedEntryKey);
    EXPECT_FALSE(second.isKeyboardSelected());
    EXPECT_EQ(delegate->resolved, (std::vector<std::string>{"Alpha", "Beta", "none"}))
        << "each change of the selected application, once";
}

TEST_F(LauncherPanelContentViewTest, TheDataSourceGivesPlaceholdersAndPlainRenderTiles) {
    auto view = makeView();
    present(*view, threeApplications());
    auto& live = view->collectionView();
    EXPECT_TRUE(dynamic_cast<LauncherGridPlaceholderCollectionItem*>(&view->itemForIndex(live, 7)))
        << "an index past the slots";
    const std::vector<LauncherGridSlot> gridSlots{
        LauncherGridEntry::application(support::applicationItem("Alpha")), std::nullopt};
    EXPECT_FALSE(LauncherPanelContentView::isBackgroundSlot(gridSlots, 0));
    EXPECT_TRUE(LauncherPanelContentView::isBackgroundSlot(gridSlots, 1));
    EXPECT_FALSE(LauncherPanelContentView::isBackgroundSlot(gridSlots, 2));

    view->refreshForPresentation(); // badge letters
    view->model().selectSlot(0);
    view->swipeCurrentRenderPage = 0;
    auto& render = view->swipeCurrentRenderCollectionView();
    render.reloadData();
    const auto rendered = tiles(render);
    ASSERT_EQ(rendered.size(), 3u);
    for (auto* item : rendered) {
        auto& tile = item->launcherButton();
        EXPECT_FALSE(tile.isKeyboardSelected());
        EXPECT_FALSE(tile.badgeText());
        EXPECT_FALSE(tile.notificationBadgeText());
        EXPECT_FALSE(tile.allowsPointerHighlighting());
        EXPECT_FALSE(tile.allowsDragging());
        EXPECT_FALSE(item->onActivate);
        EXPECT_FALSE(item->onBeginDrag);
    }
    const auto liveTiles = tiles(live);
    EXPECT_TRUE(liveTiles[0]->launcherButton().isKeyboardSelected());
    EXPECT_EQ(liveTiles[0]->launcherButton().badgeText(), "a");
    EXPECT_EQ(liveTiles[2]->launcherButton().badgeText(), "c");
}

TEST_F(LauncherPanelContentViewTest, AClickIntoTheSearchFieldEndsBadgeMode) {
    auto view = makeView();
    present(*view, threeApplications());
    view->refreshForPresentation();
    ASSERT_EQ(tiles(view->collectionView())[0]->launcherButton().badgeText(), "a");
    support::click(view->searchField(), {20, 11});
    EXPECT_FALSE(view->model().isBadgeModeActive());
    EXPECT_FALSE(tiles(view->collectionView())[0]->launcherButton().badgeText());
}

TEST_F(LauncherPanelContentViewTest, APanelRebuiltForANewStyleShowsTheSameContent) {
    desktop->addDisplay(platform::DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
    auto content = std::shared_ptr<LauncherPanelContentView>(makeView());
    LauncherPanelServices services;
    services.catalog = std::make_shared<tarvello::testing::SilentCatalog>();
    services.content = content;
    std::vector<std::weak_ptr<QtLauncherPanelWindow>> windows;
    auto controller = LauncherPanelController::make(services, [&] {
        auto window = std::make_shared<QtLauncherPanelWindow>([] {});
        window->panel().setContentView(content.get());
        windows.push_back(window);
        return window;
    });
    ASSERT_TRUE(controller->present(LauncherPresentationRequest{}, false, false));
    content->model().applySnapshot(threeApplications().applications, {}, true);
    controller->rebuildPanelForAppearanceChange();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_TRUE(windows[0].expired()) << "the old window is gone";
    auto rebuilt = windows[1].lock();
    ASSERT_TRUE(rebuilt && rebuilt->isVisible());
    EXPECT_EQ(content->parentWidget(), &rebuilt->panel().glassView())
        << "the old panel left it in place";
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(content->geometry(), QRect(0, 0, 548, 600));
    rebuilt.reset();
    controller.reset();
    EXPECT_EQ(content->parentWidget(), nullptr) << "the last panel lets go of it";
}

TEST_F(LauncherPanelContentViewTest, ADarkStyleOnALightSystemIsDarkThroughout) {
    useStyle(Style::dark);
    auto view = makeView();
    present(*view, threeApplications());
    view->model().selectSlot(0);
    const auto dark = [](const platform::DynamicColor& color) { return color.dark; };
    EXPECT_EQ(platform::widgetAppearance(*view), platform::Appearance::dark);
    EXPECT_EQ(view->searchContainerView().backgroundColor(), dark(P::sharedFaintLabelColor()));
    EXPECT_EQ(view->commandScrollContainerView().backgroundColor(),
              dark(P::sharedDynamicFillColor()));
    EXPECT_EQ(view->collectionView().sectionMarkerColor(), dark(P::sharedTranslucentLabelColor()));
    EXPECT_EQ(tiles(view->collectionView())[0]->launcherButton().layerBackgroundColor(),
              dark(P::sharedAccentFillColor()));
    const auto typed = [&] { return view->searchField().palette().color(QPalette::Text); };
    EXPECT_EQ(typed(), platform::toQColor(dark(P::sharedLabelColor())))
        << "light on the dark field";

    useStyle(Style::light);
    env.appearance().setSystemAppearance(platform::Appearance::dark);
    view->applyAppearance();
    EXPECT_EQ(platform::widgetAppearance(*view), platform::Appearance::light)
        << "the style, not the system, decides";
    EXPECT_EQ(view->searchContainerView().backgroundColor(), P::sharedFaintLabelColor().light);
    EXPECT_EQ(typed(), platform::toQColor(P::sharedLabelColor().light));
}

TEST_F(LauncherPanelContentViewTest, APointerRestingOnATileAtPresentationShowsItHovered) {
    auto view = makeView();
    present(*view, threeApplications());
    view->show();
    auto cells = tiles(view->collectionView());
    auto monitors = std::make_shared<platform::SimulatedEventMonitors>();
    platform::ScopedServiceOverride<platform::EventMonitors> installed(monitors);
    monitors->setMouseLocation(
        platform::QtDisplays::screenPoint(cells[1]->mapToGlobal(QPointF(42, 45))));
    view->prepareForPresentation();
    EXPECT_TRUE(tiles(view->collectionView())[1]->launcherButton().isHovered());
    EXPECT_FALSE(tiles(view->collectionView())[0]->launcherButton().isHovered());
}

TEST_F(LauncherPanelContentViewTest, APressOnTheOtherTabSwitchesBeforeTheButtonComesUp) {
    auto view = makeView();
    view->show();
    auto& files = view->tabControl().segmentAt(1);
    EXPECT_EQ(files.toolTip(), "Files (Ctrl+2, Ctrl+Shift+[ / ])");
    const QPointF middle(21, 14);
    support::sendMouse(files, QEvent::MouseButtonPress, middle, Qt::RightButton);
    support::sendMouse(files, QEvent::MouseButtonRelease, middle, Qt::RightButton);
    EXPECT_EQ(view->activeTab(), LauncherContentTab::applications) << "only the primary button";

    support::sendMouse(files, QEvent::MouseButtonPress, middle);
    EXPECT_EQ(view->activeTab(), LauncherContentTab::files);
    EXPECT_EQ(delegate->reloads, 1);
    support::sendMouse(files, QEvent::MouseButtonRelease, middle);
    EXPECT_EQ(view->tabControl().selectedSegment(), 1);
    EXPECT_TRUE(files.isChecked()) << "the release keeps the new tab";
    support::click(files, middle);
    EXPECT_EQ(delegate->reloads, 1) << "the shown tab is not chosen again";
    EXPECT_TRUE(files.isChecked());
}

TEST_F(LauncherPanelContentViewTest, AViewMadeAfterTheFilesTabWasChosenStartsOnIt) {
    LauncherPanelContentView::lastSelectedTab() = LauncherContentTab::files;
    auto view = makeView();
    EXPECT_EQ(view->activeTab(), LauncherContentTab::files);
    EXPECT_EQ(view->tabControl().selectedSegment(), 1);
    EXPECT_EQ(view->searchField().placeholderText(), "Search files and folders");
    EXPECT_FALSE(view->selectTab(LauncherContentTab::files));
    EXPECT_EQ(delegate->reloads, 0);
    EXPECT_TRUE(view->selectTab(LauncherContentTab::applications));
    EXPECT_EQ(delegate->reloads, 1) << "a snapshot for the new tab";
    EXPECT_EQ(view->tabControl().selectedSegment(), 0);
    EXPECT_EQ(view->searchField().placeholderText(), "Search apps");
    EXPECT_EQ(LauncherPanelContentView::lastSelectedTab(), LauncherContentTab::applications);
}

TEST_F(LauncherPanelContentViewTest, TheFilesTabShowsThumbnailsAndThePathOfTheSelection) {
    services->demoMode = true;
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    const auto content = demoContent();
    const auto snapshot = makeDemoApplicationFixtures(content);
    auto view = makeView();
    present(*view, snapshot);
    view->selectTab(LauncherContentTab::files);
    view->model().applySnapshot(snapshot.applications, snapshot.recentItems, false);
    env.scheduler().runUntilIdle();
    const auto cells = tiles(view->collectionView());
    ASSERT_EQ(cells.size(), 12u);
    auto& overview = cells[0]->launcherButton();
    EXPECT_EQ(overview.titleField().text(), "Overview.png");
    EXPECT_TRUE(overview.allowsDragging());
    const QImage thumbnail = overview.iconView().image();
    EXPECT_EQ(thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2),
              QColor(230, 120, 40))
        << "the picture itself, not a file icon";

    support::click(overview, {40, 40});
    EXPECT_EQ(view->filePathBarView().displayedPath(), content + "/Overview.png");
    support::click(*view->filePathBarView().segmentViews().back(), {4, 7});
    EXPECT_EQ(delegate->components,
              (std::vector<std::pair<std::string, bool>>{{content + "/Overview.png", true}}));
    LauncherPanel panel([] {});
    panel.resize(548, 600);
    panel.setContentView(view.get());
    ASSERT_TRUE(platform::writeWidgetPng(panel, outputFile("content-files-light.png"), 2));
}

} // namespace
