#include "LauncherViewTestSupport.h"
#include "bar/SpaceItemHoverTitleController.h"
#include "launcher/files/LauncherFolderAccess.h"
#include "launcher/files/LauncherFolderConfiguration.h"
#include "launcher/files/LauncherFolderSettings.h"
#include "launcher/panel/LauncherSidebarDrag.h"
#include "launcher/panel/LauncherSidebarHoverToolTips.h"
#include "launcher/panel/LauncherSidebarInteraction.h"
#include "launcher/panel/views/LauncherCommandTableView.h"
#include "launcher/panel/views/LauncherPanel.h"
#include "launcher/panel/views/LauncherPanelContentView.h"
#include "launcher/panel/views/LauncherSymbolButton.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/QtPasteboard.h"
#include "platform/ui/WidgetImage.h"
#include "support/ShownKeyTexts.h"

#include <QDropEvent>
#include <QMimeData>
#include <QRegularExpression>

#include <gmock/gmock.h>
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

LauncherAXMenuNode command(std::string title, std::string shortcut) {
    LauncherAXMenuNode node;
    node.id = "node::" + title;
    node.title = title;
    node.command =
        LauncherAXMenuCommandItem{node.id, {"k", title}, title, "", std::move(shortcut), true};
    return node;
}

const QRegularExpression& otherDesktopKeySymbols = tarvello::testing::otherDesktopKeySymbols();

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
    // Every row shows its whole title; a shortcut shows whole, by its first key, or not at all;
    // keys are named as this desktop names them.
    void expectNoCutTexts() {
        for (int row = 0; row < table().numberOfRows(); ++row) {
            const auto& cell = *table().cell(row);
            for (const auto& text : {cell.shortcutText, cell.toolTip.value_or("")}) {
                EXPECT_EQ(QString::fromStdString(text).contains(otherDesktopKeySymbols), false)
                    << text;
            }
            EXPECT_EQ(table().isTitleTruncated(row, cell.title), false) << cell.title;
            const auto full = QString::fromStdString(cell.shortcutText);
            const auto shown = table().displayedShortcut(row);
            EXPECT_TRUE(shown.isEmpty() || shown == full || full.startsWith(shown + ", "))
                << cell.title << ": " << shown.toStdString();
        }
    }
    int rowTitled(const std::string& title) {
        for (int row = 0; row < table().numberOfRows(); ++row) {
            if (table().cell(row)->title == title) {
                return row;
            }
        }
        return -1;
    }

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
    expectNoCutTexts();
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
    expectNoCutTexts();
    EXPECT_EQ(table().displayedShortcut(rowTitled("Get Info")), "Ctrl+I");
    writePictures("sidebar-file");
}

// The default folders this user cannot read yet: the row that asks for them shows its whole
// title, and so does the one that checks again once they were refused.
TEST_F(LauncherCommandSidebarViewTest, TheFileAccessRowsShowWhole) {
    show({}, {}, LauncherContentTab::files);
    ASSERT_EQ(table().cell(0)->leadingSymbol, "lock.open.fill");
    expectNoCutTexts();
    writePictures("sidebar-file-access");
    for (const auto& folder : launcherUnauthorizedDefaultFolderURLs()) {
        addLauncherDeniedSystemFolder(folder);
    }
    view->reloadSidebar();
    application.processEvents();
    EXPECT_EQ(table().cell(0)->title, "Check Access");
    expectNoCutTexts();
}

// Every view of the Launcher names keys as this desktop does: no tool tip, label, button,
// accessible text or sidebar row holds the other desktop's key symbols, on either tab, with an
// item selected, and with the panel locked or not.
TEST_F(LauncherCommandSidebarViewTest, NoViewNamesAKeyWithTheOtherDesktopsSymbols) {
    auto editor = support::applicationItem("Editor", true);
    show({editor}, {support::recentItem("/home/me/Notes.txt")}, LauncherContentTab::applications);
    for (auto tab : {LauncherContentTab::applications, LauncherContentTab::files}) {
        view->selectTab(tab);
        view->model().selectSlot(0);
        application.processEvents();
        for (int press = 0; press < 2; ++press) {
            view->lockToggleButton().click();
            application.processEvents();
            EXPECT_THAT(tarvello::testing::otherDesktopKeyTextsOfAllWidgets(),
                        ::testing::IsEmpty());
            expectNoCutTexts();
        }
    }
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

// Rows keep their texts and badges drawn between paints: a new cell, a digit or a new width
// must show exactly what a table made afresh shows.
TEST_F(LauncherCommandSidebarViewTest, ARepaintNeverShowsTheTextsOrBadgeARowHadBefore) {
    auto cellTitled = [](std::string title, std::string subtitle) {
        LauncherSidebarCell cell;
        cell.title = std::move(title);
        cell.subtitle = std::move(subtitle);
        cell.shortcutText = "⇧⌘E";
        cell.leadingSymbol = "doc";
        cell.height = 42;
        return cell;
    };
    auto picture = [](LauncherCommandTableView& table) { return table.grab().toImage(); };
    auto later = cellTitled("Export as Portable Document Format", "Saves a copy to print");
    auto madeAfresh = [&](std::optional<std::string> badge, int width) {
        auto cell = later;
        cell.badgeText = std::move(badge);
        LauncherCommandTableView table;
        table.reloadData({cell});
        table.sizeToRows(width, 0);
        return picture(table);
    };

    LauncherCommandTableView reused;
    reused.reloadData({cellTitled("Open", "Recent")});
    reused.sizeToRows(220, 0);
    picture(reused);
    reused.reloadRow(0, later);
    EXPECT_EQ(picture(reused), madeAfresh(std::nullopt, 220));
    reused.setBadgeText(0, "3");
    EXPECT_EQ(picture(reused), madeAfresh("3", 220));
    reused.sizeToRows(320, 0);
    EXPECT_EQ(picture(reused), madeAfresh("3", 320));
    EXPECT_NE(madeAfresh("3", 220), madeAfresh(std::nullopt, 220));
}

TEST_F(LauncherCommandSidebarViewTest, BadgeDigitsAndAHoverTipAreShown) {
    auto editor = support::applicationItem("Editor", true);
    show({editor}, {}, LauncherContentTab::applications);
    view->model().selectSlot(0);
    view->model().setMenuCommandTree({command("Save", "⌘S"),
                                      command("Export as Portable Document Format", "⇧⌘E"),
                                      command("Close", "")},
                                     editor.canonicalPath());
    view->refreshForPresentation(); // badge mode
    application.processEvents();
    ASSERT_EQ(table().cell(0)->badgeText, "1");
    const int exportRow = rowTitled("Export as Portable Document Format");
    ASSERT_GT(exportRow, 0);
    EXPECT_TRUE(table().cell(exportRow)->badgeText);
    EXPECT_EQ(view->model().sidebarBadgeRowByCharacter.at("1"), 0);

    support::sendMouse(table(), QEvent::MouseMove, table().rectOfRow(exportRow).center());
    env.scheduler().advance(0.4);
    auto& tip = view->sidebarHoverToolTipController();
    ASSERT_TRUE(tip.isShown());
    EXPECT_EQ(tip.title().toStdString(), "Export as Portable Document Format\nCtrl+Shift+E");
    writePictures("sidebar-badges");
    for (auto style : {Style::light, Style::dark}) {
        useStyle(style);
        support::sendMouse(table(), QEvent::MouseMove, table().rectOfRow(exportRow).center());
        application.processEvents();
        platform::writeWidgetPng(*tip.panel(),
                                 outputFile(std::string("sidebar-tip") +
                                            (style == Style::dark ? "-dark" : "-light") + ".png"),
                                 2);
    }
    view->model().hideBadges();
    EXPECT_FALSE(table().cell(0)->badgeText) << "leaving badge mode clears the drawn digits";
    support::click(table(), table().rectOfRow(exportRow).center());
    EXPECT_FALSE(tip.isShown()) << "a click hides the tip";
}

TEST_F(LauncherCommandSidebarViewTest, FoldersDragOutAndReorderWithAGapWhereTheyWouldGo) {
    platform::UserDefaults::standard().set(
        LauncherFolderKeys::userFolderPaths,
        platform::PropertyValue(platform::PropertyArray{
            platform::PropertyValue("/home/me/Alpha"), platform::PropertyValue("/home/me/Beta"),
            platform::PropertyValue("/home/me/Gamma")}));
    show({support::applicationItem("Preview")}, {}, LauncherContentTab::files);
    const int alpha = rowTitled("Alpha");
    const int gamma = rowTitled("Gamma");
    ASSERT_GE(alpha, 0);
    ASSERT_EQ(gamma, alpha + 2);

    std::optional<std::string> dragged;
    QList<QUrl> urls;
    table().runDrag = [&](QDrag& drag) {
        dragged = platform::mimeDataString(*drag.mimeData(),
                                           platform::PasteboardTypes::launcherSidebarReorder);
        urls = drag.mimeData()->urls();
    };
    const QPointF start = table().rectOfRow(alpha).center();
    support::sendMouse(table(), QEvent::MouseButtonPress, start);
    support::sendMouse(table(), QEvent::MouseMove, start + QPointF(0, 30));
    EXPECT_EQ(dragged, std::to_string(alpha));
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(urls.front().toLocalFile().toStdString(), "/home/me/Alpha");
    support::sendMouse(table(), QEvent::MouseButtonRelease, start + QPointF(0, 30));

    // Alpha dropped below Gamma, as a drop from the table's own drag arrives.
    std::unique_ptr<QMimeData> data(
        platform::makeDragMimeData(*view->sidebarDrag().pasteboardItemForRow(alpha)));
    const QPointF below(10, table().rectOfRow(gamma).bottom() - 2);
    QDragEnterEvent over(below.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton,
                         Qt::NoModifier);
    QApplication::sendEvent(&table(), &over);
    EXPECT_TRUE(over.isAccepted());
    EXPECT_EQ(table().dropGapRow(), gamma + 1);
    writePictures("sidebar-drop-gap");
    QDropEvent drop(below, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&table(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(table().dropGapRow());
    EXPECT_EQ(rowTitled("Alpha"), gamma) << "the stored order is shown at once";

    QMimeData file;
    file.setUrls({QUrl::fromLocalFile("/home/me/Notes.txt")});
    QDragEnterEvent foreign(below.toPoint(), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&table(), &foreign);
    EXPECT_FALSE(foreign.isAccepted()) << "files from elsewhere are not taken";
}

} // namespace
