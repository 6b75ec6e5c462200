#include "settings/SearchViewController.h"

#include "foundation/TarvelloSettingsKeys.h"
#include "launcher/files/LauncherFolderSettings.h"
#include "launcher/files/LauncherUserFolders.h"
#include "launcher/panel/PanelControllerDoubles.h"
#include "platform/desktop/ApplicationNotifications.h"
#include "platform/sim/SimulatedBookmarks.h"
#include "platform/sim/SimulatedFileSystemAccess.h"
#include "platform/ui/SyntheticInput.h"
#include "settings/ListEditControl.h"
#include "settings/PreferencesTabViewController.h"
#include "settings/SearchFolderCellView.h"
#include "settings/SearchSettingsNeighbours.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowController.h"
#include "support/TemporaryFolder.h"

#include "SettingsTestSupport.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <cerrno>
#include <filesystem>
#include <fstream>

using namespace tarvello;
using tarvello::testing::SettingsTest;

namespace {

namespace Keys = LauncherFolderKeys;

TEST(SearchFolderRowsTest, DefaultAndUserFoldersShareOneOrderByName) {
    auto rows = makeSearchFolderRows({"/h/x10", "/h/Documents", "/h/x9"},
                                     {"/h/Desktop", "/h/Documents"}, {"/h/Documents"});
    EXPECT_EQ(rows, (std::vector<SearchFolderRow>{{"/h/Desktop", true, false},
                                                  {"/h/Documents", true, true},
                                                  {"/h/x9", false, false},
                                                  {"/h/x10", false, false}}));
}

TEST(SearchFolderRowsTest, TheAccessSentenceNamesTheWaitingFolders) {
    EXPECT_EQ(makeSearchFolderAccessState({}, false), SearchFolderAccessState{});
    EXPECT_EQ(makeSearchFolderAccessState({"Downloads"}, false),
              (SearchFolderAccessState{true, "Allow Access…",
                                       "Tarvello needs your permission to search Downloads."}));
    EXPECT_EQ(makeSearchFolderAccessState({"Desktop", "Downloads"}, true),
              (SearchFolderAccessState{
                  true, "Check Again",
                  "Tarvello cannot read Desktop, Downloads: their file permissions do not allow "
                  "it. Allow reading them to search these folders, then check again."}));
}

// What the tab told the Launcher.
class RecordingSearchNeighbours final : public SearchSettingsNeighbours {
public:
    int launcherChanges = 0;
    void applyLauncherSearchSettingsChange() override { ++launcherChanges; }
};

class SidebarCountingContent final : public LauncherPanelContent {
public:
    void reloadSidebar() override { ++sidebarReloads; }
    int sidebarReloads = 0;
};

class CountingCatalog final : public LauncherPanelCatalog {
public:
    void requestSnapshot(bool, bool, std::function<void(const LauncherSnapshot&)>) override {
        ++requests;
    }
    int requests = 0;
};

TEST(SearchSettingsNeighboursTest, TheLauncherReloadsWithoutMakingAPanel) {
    tarvello::testing::TestEnvironment env;
    tarvello::testing::PanelControllerDoubles doubles;
    auto content = std::make_shared<SidebarCountingContent>();
    auto catalog = std::make_shared<CountingCatalog>();
    LauncherPanelServices services;
    services.content = content;
    services.catalog = catalog;
    services.dockLauncher = doubles.dockLauncher;
    services.keyboard = doubles.keyboard;
    services.workspace = doubles.workspace;
    auto controller = LauncherPanelController::make(services, [&] {
        doubles.panels.push_back(std::make_shared<tarvello::testing::FramePanel>());
        return doubles.panels.back();
    });

    reloadLauncherPanelAfterSearchSettingsChange(*controller);
    EXPECT_FALSE(controller->hasInstantiatedPanel());
    EXPECT_EQ(content->sidebarReloads, 1);
    EXPECT_EQ(catalog->requests, 0);

    controller->getOrCreatePanel();
    reloadLauncherPanelAfterSearchSettingsChange(*controller);
    EXPECT_EQ(catalog->requests, 0); // made but hidden

    doubles.panel().visible = true;
    reloadLauncherPanelAfterSearchSettingsChange(*controller);
    EXPECT_EQ(content->sidebarReloads, 3);
    EXPECT_EQ(catalog->requests, 1);
}

// The Search tab in the shown settings window, over a home folder with Desktop, Documents and
// Downloads and folders the user may add.
class SearchViewControllerTest : public SettingsTest {
protected:
    tarvello::testing::TemporaryFolder folder;
    std::string home = folder.makeFolder("home");
    std::shared_ptr<platform::SimulatedFileSystemAccess> fileSystem =
        std::make_shared<platform::SimulatedFileSystemAccess>();
    platform::ScopedServiceOverride<platform::FileSystemAccess> installedFileSystem{fileSystem};
    std::shared_ptr<platform::SimulatedBookmarks> bookmarks =
        std::make_shared<platform::SimulatedBookmarks>();
    platform::ScopedServiceOverride<platform::Bookmarks> installedBookmarks{bookmarks};
    std::shared_ptr<RecordingSearchNeighbours> neighbours =
        std::make_shared<RecordingSearchNeighbours>();
    platform::ScopedServiceOverride<SearchSettingsNeighbours> installedNeighbours{neighbours};
    std::shared_ptr<SettingsWindowController> controller;

    SearchViewControllerTest() {
        for (const char* name : {"Desktop", "Documents", "Downloads"}) {
            folder.makeFolder(std::string("home/") + name);
            // Not yet opened by this user: access is asked for.
            fileSystem->failOpen(home + "/" + name, EACCES);
        }
        env.process().setEnvironmentValue("HOME", home);
        completeSetup();
        controller = SettingsWindowController::make(services());
        controller->showSettingsWindow();
        settle();
        controller->selectPreferencesTab("search");
        settle();
    }
    ~SearchViewControllerTest() override {
        controller->window().hide();
        controller.reset();
    }

    SearchViewController& tab() {
        return dynamic_cast<SearchViewController&>(
            controller->preferencesViewController().page(PreferencesTab::search));
    }
    std::string inHome(const std::string& name) const { return home + "/" + name; }
    void store(std::string_view key, std::vector<std::string> values) {
        env.defaults().set(key, platform::PropertyArray(values.begin(), values.end()));
    }
    std::vector<std::string> stored(std::string_view key) {
        return env.defaults().stringArray(key).value_or(std::vector<std::string>{});
    }
    void refresh() {
        controller->refreshContent();
        settle();
    }
    void click(QWidget& control) {
        auto& window = controller->window();
        platform::SyntheticInput(window).click(
            control.mapTo(&window, QRectF(control.rect()).center().toPoint()));
        settle();
    }
    std::vector<std::string> folderTitles() {
        std::vector<std::string> titles;
        auto& list = tab().foldersTableView();
        for (int row = 0; row < list.count(); ++row) {
            auto* cell = dynamic_cast<SearchFolderCellView*>(list.itemWidget(list.item(row)));
            titles.push_back(cell->titleLabel().property("fullText").toString().toStdString() +
                             (cell->detailLabel().text().isEmpty()
                                  ? ""
                                  : " (" + cell->detailLabel().text().toStdString() + ")"));
        }
        return titles;
    }
    void select(QListWidget& list, int row) {
        list.setCurrentRow(row);
        settle();
    }
    int rowTitled(const std::string& title) {
        auto titles = folderTitles();
        auto found = std::find(titles.begin(), titles.end(), title);
        return found == titles.end() ? -1 : static_cast<int>(found - titles.begin());
    }
    void renderBoth(const std::string& name) {
        for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
            useStyle(appearance);
            refresh();
            render(tab().view(), name, appearance);
        }
    }
};

TEST_F(SearchViewControllerTest, AWaitingDownloadsFolderAsksForAccess) {
    store(Keys::authorizedSystemFolderPaths, {inHome("Desktop"), inHome("Documents")});
    store(Keys::userFolderPaths, {folder.makeFolder("home/x10"), folder.makeFolder("home/x9")});
    refresh();
    EXPECT_EQ(folderTitles(), (std::vector<std::string>{"Desktop", "Documents",
                                                        "Downloads (No Access)", "x9", "x10"}));
    auto& list = tab().foldersTableView();
    auto* cell = dynamic_cast<SearchFolderCellView*>(list.itemWidget(list.item(0)));
    EXPECT_EQ(cell->subtitleLabel().property("fullText").toString(), "~/Desktop");
    EXPECT_FALSE(tab().accessButton().isHidden());
    EXPECT_EQ(tab().accessButton().text(), "Allow Access…");
    EXPECT_EQ(tab().accessStatusLabel().text(),
              "Tarvello needs your permission to search Downloads.");
    renderBoth("search-folders");

    click(tab().accessButton());
    EXPECT_EQ(
        stored(Keys::authorizedSystemFolderPaths),
        (std::vector<std::string>{inHome("Desktop"), inHome("Documents"), inHome("Downloads")}));
    EXPECT_EQ(neighbours->launcherChanges, 1);
    EXPECT_TRUE(tab().accessButton().isHidden());
    EXPECT_TRUE(tab().accessStatusLabel().isHidden());
    EXPECT_EQ(folderTitles()[2], "Downloads");
}

// A fresh home has none of the three folders; the desktop's user-dirs.dirs may put them
// elsewhere.
TEST_F(SearchViewControllerTest, TheDesktopsUserFoldersAreListedAndMissingOnesSaySo) {
    const auto bare = folder.makeFolder("bare");
    const auto papers = folder.makeFolder("elsewhere/Papers");
    fileSystem->failOpen(papers, EACCES);
    env.process().setEnvironmentValue("HOME", bare);
    const auto configuration = folder.makeFolder("config");
    env.process().setEnvironmentValue("XDG_CONFIG_HOME", configuration);
    std::ofstream(configuration + "/user-dirs.dirs")
        << "XDG_DOCUMENTS_DIR=\"" << papers << "\"\nXDG_DOWNLOAD_DIR=\"$HOME/Transfers\"\n";
    refresh();
    EXPECT_EQ(folderTitles(), (std::vector<std::string>{"Desktop (not found)", "Papers (No Access)",
                                                        "Transfers (not found)"}));
    auto& list = tab().foldersTableView();
    auto* cell = dynamic_cast<SearchFolderCellView*>(list.itemWidget(list.item(1)));
    EXPECT_EQ(cell->subtitleLabel().property("fullText").toString().toStdString(), papers);
    EXPECT_EQ(tab().accessStatusLabel().text().toStdString(),
              "Tarvello needs your permission to search Papers.");
    renderBoth("search-folders-fresh-home");

    std::filesystem::remove(papers);
    refresh();
    EXPECT_EQ(folderTitles(), (std::vector<std::string>{"Desktop (not found)", "Papers (not found)",
                                                        "Transfers (not found)"}));
    EXPECT_TRUE(tab().accessButton().isHidden()) << "nothing to ask permission for";
}

// No settings pane grants folders here: the button reads the refused folders again at once.
TEST_F(SearchViewControllerTest, DeniedFoldersAreReadAgainWhenTheUserChecks) {
    store(Keys::authorizedSystemFolderPaths, {inHome("Desktop")});
    store(Keys::deniedSystemFolderPaths, {inHome("Documents"), inHome("Downloads")});
    refresh();
    EXPECT_EQ(tab().accessButton().text(), "Check Again");
    EXPECT_EQ(tab().accessStatusLabel().text(),
              "Tarvello cannot read Documents, Downloads: their file permissions do not allow it. "
              "Allow reading them to search these folders, then check again.");

    fileSystem->failListing(inHome("Downloads"), EPERM);
    click(tab().accessButton());
    settle();
    EXPECT_EQ(neighbours->launcherChanges, 1);
    EXPECT_EQ(folderTitles(),
              (std::vector<std::string>{"Desktop", "Documents", "Downloads (No Access)"}));
    EXPECT_EQ(tab().accessButton().text(), "Check Again");
    EXPECT_EQ(tab().accessStatusLabel().text(),
              "Tarvello cannot read Downloads: their file permissions do not allow it. Allow "
              "reading them to search these folders, then check again.");

    // Still refused: the tab stays as it was and tells the Launcher nothing.
    click(tab().accessButton());
    settle();
    EXPECT_EQ(neighbours->launcherChanges, 1);
    EXPECT_EQ(tab().accessButton().text(), "Check Again");
}

TEST_F(SearchViewControllerTest, AddingAndRemovingFoldersKeepsDefaultsAsDefaults) {
    auto& remove = tab().foldersEditControl().removeButton();
    EXPECT_FALSE(remove.isEnabled());
    click(remove);
    EXPECT_EQ(neighbours->launcherChanges, 0);

    select(tab().foldersTableView(), rowTitled("Documents (No Access)"));
    EXPECT_TRUE(remove.isEnabled());
    click(remove);
    EXPECT_EQ(stored(Keys::removedDefaultFolderPaths),
              (std::vector<std::string>{inHome("Documents")}));
    EXPECT_EQ(rowTitled("Documents (No Access)"), -1);
    EXPECT_EQ(neighbours->launcherChanges, 1);

    // Documents comes back as a default; Desktop, never removed, stays a default listed once.
    files->answer(inHome("Documents"));
    click(tab().foldersEditControl().addButton());
    ASSERT_EQ(files->requests().size(), 1u);
    const auto& request = files->requests().front();
    EXPECT_EQ(request.title, "Add Folder");
    EXPECT_EQ(request.prompt, "Add");
    EXPECT_FALSE(request.canChooseFiles);
    EXPECT_TRUE(request.canChooseDirectories);
    EXPECT_EQ(request.startFolder, home);
    EXPECT_TRUE(stored(Keys::removedDefaultFolderPaths).empty());
    EXPECT_TRUE(stored(Keys::userFolderPaths).empty());
    files->answer(inHome("Desktop"));
    click(tab().foldersEditControl().addButton());
    EXPECT_TRUE(stored(Keys::userFolderPaths).empty());
    EXPECT_EQ(std::count_if(tab().folderRows().begin(), tab().folderRows().end(),
                            [&](const auto& row) { return row.url == inHome("Desktop"); }),
              1);
    EXPECT_TRUE(tab().folderRows().front().isDefaultFolder);

    // A folder of the user's own is forgotten with its bookmark.
    auto projects = folder.makeFolder("home/Projects");
    files->answer(projects);
    click(tab().foldersEditControl().addButton());
    ASSERT_TRUE(readLauncherUserFolderBookmarks().contains(projects));
    select(tab().foldersTableView(), rowTitled("Projects"));
    click(remove);
    EXPECT_TRUE(stored(Keys::userFolderPaths).empty());
    EXPECT_FALSE(readLauncherUserFolderBookmarks().contains(projects));
    EXPECT_EQ(rowTitled("Projects"), -1);

    files->answer(std::nullopt); // cancelled
    int changes = neighbours->launcherChanges;
    click(tab().foldersEditControl().addButton());
    EXPECT_EQ(neighbours->launcherChanges, changes);
}

TEST_F(SearchViewControllerTest, FolderNamesAreTrimmedSortedAndRefusedSilently) {
    tab().paneControl().setSelectedSegment(1);
    tab().changePane();
    settle();
    EXPECT_TRUE(tab().searchFoldersContainer().isHidden());
    EXPECT_TRUE(tab().developerFoldersButton().isChecked());
    EXPECT_TRUE(tab().hiddenFilesButton().isChecked());
    EXPECT_FALSE(tab().exclusionsEmptyLabel().isHidden());
    renderBoth("search-exclusions-empty");

    auto add = [&](std::string text, std::size_t button = 0) {
        alerts->answer = {button, std::move(text)};
        click(tab().exclusionsEditControl().addButton());
    };
    // "build" itself is one of the built-in developer folder names.
    add("  fixtures \n");
    ASSERT_FALSE(alerts->shown.empty());
    const auto& shown = alerts->shown.back();
    EXPECT_EQ(shown.alert.messageText, "Exclude a Folder Name");
    EXPECT_EQ(shown.alert.informativeText,
              "The search will skip any folder with this name, wherever it appears.");
    EXPECT_EQ(shown.alert.buttons, (std::vector<std::string>{"Add", "Cancel"}));
    EXPECT_EQ(shown.field, (AlertTextField{240, 24, "e.g. dist"}));
    EXPECT_EQ(stored(Keys::userExclusionNames), (std::vector<std::string>{"fixtures"}));
    EXPECT_EQ(neighbours->launcherChanges, 1);
    EXPECT_TRUE(tab().exclusionsEmptyLabel().isHidden());

    for (const char* refused :
         {"fixtures", " fixtures", "build", "dist", "node_modules", "a/b", "", " \n"}) {
        add(refused);
    }
    add("cache", 1); // Cancel
    EXPECT_EQ(stored(Keys::userExclusionNames), (std::vector<std::string>{"fixtures"}));
    EXPECT_EQ(neighbours->launcherChanges, 1);

    add("x10");
    add("x9");
    EXPECT_EQ(tab().exclusionNames(), (std::vector<std::string>{"fixtures", "x9", "x10"}));
    renderBoth("search-exclusions");

    select(tab().exclusionsTableView(), 1);
    click(tab().exclusionsEditControl().removeButton());
    EXPECT_EQ(stored(Keys::userExclusionNames), (std::vector<std::string>{"fixtures", "x10"}));

    click(tab().developerFoldersButton());
    click(tab().hiddenFilesButton());
    EXPECT_EQ(env.defaults().object(TarvelloSettingsKeys::launcherExcludesDeveloperFolders),
              platform::PropertyValue(false));
    EXPECT_EQ(env.defaults().object(TarvelloSettingsKeys::launcherExcludesHiddenFiles),
              platform::PropertyValue(false));
    EXPECT_EQ(neighbours->launcherChanges, 6);
    EXPECT_FALSE(tab().developerFoldersButton().isChecked());
}

TEST_F(SearchViewControllerTest, EachPaneKeepsItsOwnSelection) {
    store(Keys::userExclusionNames, {"build"});
    refresh();
    select(tab().foldersTableView(), 1);
    tab().paneControl().setSelectedSegment(1);
    tab().changePane();
    EXPECT_FALSE(tab().exclusionsEditControl().removeButton().isEnabled());
    click(tab().exclusionsEditControl().removeButton());
    EXPECT_EQ(stored(Keys::userExclusionNames), (std::vector<std::string>{"build"}));
    select(tab().exclusionsTableView(), 0);
    EXPECT_TRUE(tab().exclusionsEditControl().removeButton().isEnabled());

    tab().paneControl().setSelectedSegment(0);
    tab().changePane();
    EXPECT_EQ(tab().foldersTableView().currentRow(), 1);
    EXPECT_TRUE(tab().foldersEditControl().removeButton().isEnabled());
}

TEST_F(SearchViewControllerTest, DemoModeListsNoConfiguredFolders) {
    store(Keys::userFolderPaths, {folder.makeFolder("home/Work")});
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    refresh();
    EXPECT_TRUE(folderTitles().empty());
    EXPECT_TRUE(tab().accessButton().isHidden());
}

} // namespace
