#include "launcher/commands/LauncherGlobalSidebarEntries.h"
#include "launcher/files/LauncherFolderSettings.h"

#include "../files/LauncherFilesFixture.h"

#include <gmock/gmock.h>

namespace tarvello {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
namespace Keys = LauncherFolderKeys;
using Action = LauncherGlobalSidebarAction;

class LauncherGlobalSidebarEntriesTest : public testing::LauncherFilesTest {
protected:
    LauncherGlobalSidebarEntriesTest() {
        store(Keys::authorizedSystemFolderPaths, {desktop(), documents(), downloads()});
    }

    // Titles of the files tab, the access row shown by its title.
    std::vector<std::string> filesTabTitles() {
        std::vector<std::string> titles;
        for (const auto& row : launcherGlobalSidebarRows(LauncherContentTab::files)) {
            titles.push_back(row.globalActionValue()->title());
        }
        return titles;
    }
    void addFolders(std::vector<std::string> names) {
        std::vector<std::string> paths;
        for (const auto& name : names) {
            paths.push_back(inHome(name));
        }
        store(Keys::userFolderPaths, paths);
    }
    void storeOrder(std::vector<std::string> keys) {
        store(launcherFileTabSidebarOrderKey, std::move(keys));
    }
};

TEST_F(LauncherGlobalSidebarEntriesTest, StoredOrderArrangesTheUserFolders) {
    addFolders({"A", "B", "C"});
    EXPECT_THAT(filesTabTitles(), ElementsAre("A", "B", "C", "Add Folder..."));

    storeOrder({"path:" + inHome("C"), "path:" + inHome("A")});
    EXPECT_THAT(filesTabTitles(), ElementsAre("C", "A", "B", "Add Folder..."));

    // Stale, repeated and quick-action keys are harmless; a repeated key keeps its first place.
    storeOrder({"path:" + inHome("Gone"), "qa:settings", "path:" + inHome("B") + "/",
                "path:" + inHome("C"), "path:" + inHome("A"), "path:" + inHome("C")});
    EXPECT_THAT(filesTabTitles(), ElementsAre("C", "A", "B", "Add Folder..."));
    storeOrder({"path:" + inHome("B"), "path:" + inHome("B"), "path:" + inHome("A")});
    EXPECT_THAT(filesTabTitles(), ElementsAre("B", "A", "C", "Add Folder..."));

    env.defaults().set(launcherFileTabSidebarOrderKey,
                       platform::PropertyArray{"path:" + inHome("C"), 3});
    EXPECT_THAT(filesTabTitles(), ElementsAre("A", "B", "C", "Add Folder..."));
}

TEST_F(LauncherGlobalSidebarEntriesTest, TheAccessRowLeadsWhileAFolderWaits) {
    addFolders({"Work"});
    EXPECT_THAT(launcherProtectedFolderAccessRows(true), ::testing::IsEmpty());

    store(Keys::authorizedSystemFolderPaths, {desktop()});
    auto rows = launcherGlobalSidebarRows(LauncherContentTab::files);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].identity(),
              (LauncherSidebarRowIdentity{"quick-action", "protectedFolderAccess"}));
    EXPECT_EQ(rows[0].globalActionValue()->title(), "Allow Access\u2026");
    EXPECT_EQ(rows[0].globalActionValue()->systemImageName(), "lock.open.fill");

    store(Keys::deniedSystemFolderPaths, {documents(), downloads()});
    EXPECT_EQ(rows[0].globalActionValue()->title(), "Check Access");
    EXPECT_EQ(rows[0].globalActionValue()->systemImageName(), "arrow.triangle.2.circlepath");
    EXPECT_EQ(rows[2].globalActionValue()->systemImageName(), "folder.badge.plus");
    EXPECT_EQ(rows[2].identity(), (LauncherSidebarRowIdentity{"add-folder", ""}));
    EXPECT_THAT(launcherProtectedFolderAccessRows(false), ::testing::IsEmpty());
}

// The two folders open in the file manager: without one installed they are left out.
TEST_F(LauncherGlobalSidebarEntriesTest, TheApplicationsTabShowsItsThreeQuickActionsOnly) {
    addFolders({"Work"});
    store(Keys::authorizedSystemFolderPaths, {});
    env.process().setEnvironmentValue("XDG_DATA_HOME", inHome("data"));
    auto titlesAndPaths = [] {
        std::vector<std::string> titles;
        std::vector<std::optional<std::string>> paths;
        for (const auto& row : launcherGlobalSidebarRows(LauncherContentTab::applications)) {
            titles.push_back(row.globalActionValue()->title());
            paths.push_back(row.globalActionValue()->folderPath());
        }
        return std::pair(titles, paths);
    };
    EXPECT_THAT(titlesAndPaths().first, ElementsAre("Settings"));

    const std::string files = "/usr/share/applications/org.example.Files.desktop";
    handlers->setHandlersForContentType("public.folder", {{files}, files});
    auto [titles, paths] = titlesAndPaths();
    EXPECT_THAT(titles, ElementsAre("Applications", "~/Applications", "Settings"));
    EXPECT_THAT(paths,
                ElementsAre("/usr/share/applications", inHome("data/applications"), std::nullopt));
}

TEST_F(LauncherGlobalSidebarEntriesTest, DemoModeShowsTheFixtureFolders) {
    addFolders({"Work"});
    enableDemoMode();
    const auto rows = launcherGlobalSidebarRows(LauncherContentTab::files);
    EXPECT_THAT(rows, ElementsAreArray(makeDemoLauncherSidebarFolderRows()));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], LauncherSidebarRow::sectionHeader("Locations"));
    EXPECT_TRUE(rows[0].isGroupRow());
    EXPECT_FALSE(rows[0].isSelectable());
    EXPECT_EQ(rows[1].globalActionValue()->title(), "Product Assets");
    EXPECT_EQ(rows[1].globalActionValue()->systemImageName(), "photo.on.rectangle.angled");
    EXPECT_EQ(rows[4].identity(), (LauncherSidebarRowIdentity{"demo-folder", "Press Notes"}));
    EXPECT_FALSE(rows[4].isSelectable());

    for (const auto& row : launcherGlobalSidebarRows(LauncherContentTab::applications)) {
        EXPECT_FALSE(row.globalActionValue()->folderPath());
    }
}

TEST_F(LauncherGlobalSidebarEntriesTest, UserFolderKeysIgnoreTrailingSlashesAndLinks) {
    const auto work = folder.makeFolder("home/Work");
    const auto link = inHome("WorkLink");
    folder.makeLink("home/WorkLink", work);
    const auto withSlash = LauncherSidebarRow::globalAction(Action::userFolder(work + "/"));
    const auto throughLink = LauncherSidebarRow::globalAction(Action::userFolder(link));

    EXPECT_EQ(withSlash.identity(), (LauncherSidebarRowIdentity{"user-folder", work}));
    EXPECT_EQ(throughLink.identity(), withSlash.identity());
    EXPECT_EQ(withSlash.globalActionValue()->sidebarOrderKey(), "path:" + work);
    EXPECT_EQ(withSlash.globalActionValue()->folderPath(), work);
    EXPECT_EQ(Action::quickAction(LauncherQuickAction::settings).sidebarOrderKey(), "qa:settings");
    EXPECT_FALSE(Action::addFolder().sidebarOrderKey());
    EXPECT_FALSE(Action::demoFolder({"T", "S", "folder.fill"}).sidebarOrderKey());
}

} // namespace
} // namespace tarvello
