#include "launcher/panel/LauncherPanelContentModel.h"
#include "PreparationCounter.h"
#include "launcher/catalog/LauncherDemoFixtures.h"
#include "launcher/panel/LauncherApplicationSearchCache.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

class RecordingContentServices final : public LauncherPanelContentServices {
public:
    struct Search {
        std::string text;
        FileDelivery onNameResults;
        FileDelivery onContentResults;
    };
    bool searchFiles(const std::string& text, FileDelivery onNameResults,
                     FileDelivery onContentResults) override {
        searches.push_back({text, std::move(onNameResults), std::move(onContentResults)});
        return true;
    }
    void cancelFileSearch() override { ++fileSearchCancels; }
    void refreshApplicationIndex(LauncherApplicationIndex::Completion completion) override {
        indexRequests.push_back(std::move(completion));
    }
    void cancelApplicationIndexCompletions() override { ++indexCancels; }
    bool isDemoMode() const override { return demoMode; }

    std::vector<Search> searches;
    int fileSearchCancels = 0;
    std::vector<LauncherApplicationIndex::Completion> indexRequests;
    int indexCancels = 0;
    bool demoMode = false;
};

LauncherApplicationItem app(const std::string& name, bool running = false, bool shown = true) {
    LauncherApplicationItem item{
        .name = name,
        .target = LauncherApplicationTarget::installedApplication("/nonexistent/" + name + ".app")};
    if (running) {
        item.runningState = LauncherApplicationItem::RunningState::currentSpaceWindow;
        item.showsInDockWhileRunning = shown;
    }
    return item;
}

LauncherRecentItem recent(const std::string& title, const std::string& path) {
    return {.title = title, .url = path};
}

std::vector<LauncherApplicationItem> numberedApps(const std::string& prefix, int count) {
    std::vector<LauncherApplicationItem> items;
    for (int index = 0; index < count; ++index) {
        items.push_back(app(prefix + std::string(1, static_cast<char>('a' + index / 26)) +
                            std::string(1, static_cast<char>('a' + index % 26))));
    }
    return items;
}

class LauncherPanelContentModelTest : public ::testing::Test {
protected:
    LauncherPanelContentModelTest() {
        LauncherPanelContentModel::Hooks hooks;
        hooks.didApplyEntries = [this] { ++applied; };
        model.setHooks(std::move(hooks));
    }

    std::vector<std::string> titles() const {
        std::vector<std::string> result;
        for (const auto& entry : model.visibleEntries())
            result.push_back(entry.displayTitle());
        return result;
    }
    std::string key(const std::string& appName) const {
        return LauncherGridEntry::application(app(appName)).selectionKey();
    }
    void present(std::vector<LauncherApplicationItem> apps,
                 std::vector<LauncherRecentItem> recents = {}) {
        model.prepareForPresentation();
        apply(std::move(apps), std::move(recents), true);
    }
    // A snapshot, shown once its applications are prepared off the main thread.
    void apply(std::vector<LauncherApplicationItem> apps, std::vector<LauncherRecentItem> recents,
               bool keepRecents) {
        model.applySnapshot(std::move(apps), std::move(recents), keepRecents);
        env.scheduler().runUntilIdle();
    }
    void answerIndex(std::vector<LauncherApplicationItem> items, bool isFinal) {
        services->indexRequests.at(0)(items, isFinal);
        env.scheduler().runUntilIdle();
    }
    void type(const std::string& text) {
        model.setSearchText(text);
        model.recomputeVisibleEntries(false, false);
    }

    testing::TestEnvironment env;
    std::shared_ptr<RecordingContentServices> services =
        std::make_shared<RecordingContentServices>();
    LauncherPanelContentModel model{services};
    int applied = 0;
};

TEST_F(LauncherPanelContentModelTest, RunningAndShownApplicationsLeadTheEmptyQuery) {
    present({app("Beta"), app("Hidden Runner", true, false), app("Zeta", true), app("Alpha")});
    EXPECT_EQ(titles(), (std::vector<std::string>{"Zeta", "Alpha", "Beta", "Hidden Runner"}));
    ASSERT_TRUE(model.applicationGridLayout());
    EXPECT_EQ(model.applicationGridLayout()->separatorSlotIndex, 1);
    EXPECT_EQ(model.visibleGridSlots().size(), 4u);
}

TEST_F(LauncherPanelContentModelTest, DemoFixturesGiveSixRunningOnTwoPages) {
    services->demoMode = true;
    env.process().setEnvironmentValue("TARVELLO_DEMO_MODE", "1");
    const auto fixtures = makeDemoApplicationFixtures(std::nullopt);
    present(fixtures.applications);
    EXPECT_EQ(model.visibleEntries().size(), 24u);
    EXPECT_EQ(model.pageCount(), 2);
    ASSERT_TRUE(model.applicationGridLayout());
    EXPECT_EQ(model.applicationGridLayout()->separatorSlotIndex, 6);
}

TEST_F(LauncherPanelContentModelTest, QueriesSelectTheirFirstMatchAndClearingResets) {
    auto apps = numberedApps("Tool ", 41);
    apps.push_back(app("Terminal"));
    present(apps);
    model.currentPage = 1;

    type("   ");
    EXPECT_EQ(model.visibleEntries().size(), 42u) << "spaces are no query";
    EXPECT_EQ(model.selectedEntryKey, std::nullopt);
    EXPECT_EQ(model.currentPage, 1);

    type("t");
    EXPECT_EQ(model.visibleEntries().size(), 40u);
    EXPECT_EQ(model.selectedEntryKey, model.visibleEntries().front().selectionKey());
    model.selectedEntryKey = model.visibleEntries()[3].selectionKey();
    model.isShowingApplicationRecentFiles = true;

    type("te");
    EXPECT_EQ(titles().front(), "Terminal");
    EXPECT_EQ(model.selectedEntryKey, key("Terminal"));
    EXPECT_FALSE(model.isShowingApplicationRecentFiles);

    type("");
    EXPECT_EQ(model.selectedEntryKey, std::nullopt);
    EXPECT_EQ(model.currentPage, 0);
}

TEST_F(LauncherPanelContentModelTest, IndexResultsMoveOnlyASelectionOnTheFirstEntry) {
    present({app("Mail"), app("Maps")});
    type("ma");
    model.requestApplicationIndexIfNeeded();
    model.requestApplicationIndexIfNeeded();
    ASSERT_EQ(services->indexRequests.size(), 1u) << "one request while in flight";
    EXPECT_TRUE(model.isApplicationIndexInFlight());

    // On the first entry: follows the new first entry.
    answerIndex({app("Ma")}, false);
    EXPECT_EQ(model.selectedEntryKey, key("Ma"));
    // Elsewhere: stays.
    model.selectedEntryKey = key("Maps");
    answerIndex({app("Ma"), app("Mac")}, true);
    EXPECT_EQ(model.selectedEntryKey, key("Maps"));
    EXPECT_FALSE(model.isApplicationIndexInFlight());

    type("");
    model.requestApplicationIndexIfNeeded();
    EXPECT_EQ(services->indexCancels, 1);
}

using Names = std::vector<std::string>;

TEST_F(LauncherPanelContentModelTest, NewApplicationsShowOncePreparedAndKeystrokesPrepareNothing) {
    testing::ScopedPreparationCounter counter;
    present({app("Mail"), app("Maps")});
    model.prepareForPresentation();
    bool shown = false;
    model.applySnapshot({app("Mail"), app("Maps"), app("Music")}, {}, true);
    model.afterSnapshotEntries([&] { shown = true; });
    EXPECT_EQ(titles(), (Names{"Mail", "Maps"})) << "the entries shown stay meanwhile";
    EXPECT_TRUE(model.isLoading());
    EXPECT_FALSE(shown);

    env.scheduler().runUntilIdle();
    EXPECT_EQ(titles(), (Names{"Mail", "Maps", "Music"}));
    EXPECT_FALSE(model.isLoading());
    EXPECT_TRUE(shown);
    type("m");
    type("mu");
    EXPECT_EQ(titles(), Names{"Music"});
    EXPECT_EQ(counter->offMainThread, 2);
    EXPECT_EQ(counter->onMainThread, 0) << "neither the arrival nor a keystroke prepared here";
}

TEST_F(LauncherPanelContentModelTest, KeystrokesAnswerFromThePreparedListUntilTheNewOneIsReady) {
    testing::ScopedPreparationCounter counter;
    counter->backgroundSeconds = 0.5; // a preparation takes time, in virtual time
    present({app("Mail"), app("Maps")});
    type("m");
    model.requestApplicationIndexIfNeeded();
    // The index answers while a key is typed: its list is being prepared, under way.
    services->indexRequests.at(0)({app("Mango"), app("Music")}, true);
    ASSERT_TRUE(env.scheduler().runPendingTask(LauncherApplicationSearchCache::preparationQueue()));
    const int before = applied;
    type("ma");
    EXPECT_EQ(titles(), (Names{"Mail", "Maps"})) << "answered from the list prepared before";
    EXPECT_EQ(applied, before + 1);

    env.scheduler().runUntilIdle();
    EXPECT_EQ(titles(), (Names{"Mail", "Mango", "Maps"}));
    EXPECT_EQ(applied, before + 2) << "the grid refreshes once, when the new list is ready";
    EXPECT_EQ(model.selectedEntryKey, key("Mail"));
    EXPECT_EQ(counter->onMainThread, 0) << "the main thread never prepared a list";
    EXPECT_EQ(counter->offMainThread, 2);
}

TEST_F(LauncherPanelContentModelTest, ADemoKeystrokeRecomputesTheEntriesOnce) {
    services->demoMode = true;
    env.process().setEnvironmentValue("TARVELLO_DEMO_MODE", "1");
    present(makeDemoApplicationFixtures(std::nullopt).applications);
    model.setSearchText("s");
    model.requestApplicationIndexIfNeeded();
    model.recomputeVisibleEntries(false, false);
    env.scheduler().runUntilIdle();
    for (const auto* text : {"sa", "saf"}) {
        const int before = applied;
        model.setSearchText(text);
        model.requestApplicationIndexIfNeeded();
        model.recomputeVisibleEntries(false, false);
        env.scheduler().runUntilIdle();
        EXPECT_EQ(applied, before + 1) << text;
    }
}

TEST_F(LauncherPanelContentModelTest, IndexResultsShowOncePreparedAndAnOutdatedAnswerIsDropped) {
    testing::ScopedPreparationCounter counter;
    present({app("Mail"), app("Maps")});
    type("ma");
    model.requestApplicationIndexIfNeeded();
    env.scheduler().hold(LauncherApplicationSearchCache::preparationQueue());
    services->indexRequests.at(0)({app("Mango")}, false);
    services->indexRequests.at(0)({app("Mango"), app("Macro")}, true);
    EXPECT_EQ(titles(), (Names{"Mail", "Maps"})) << "until the index's items are prepared";

    env.scheduler().release(LauncherApplicationSearchCache::preparationQueue());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(titles(), (Names{"Macro", "Mail", "Mango", "Maps"}));
    EXPECT_EQ(model.selectedEntryKey, key("Macro")) << "the selection on the first entry follows";
    EXPECT_EQ(counter->offMainThread, 2) << "the snapshot's list and the last answer's";
    EXPECT_EQ(counter->onMainThread, 0);
}

TEST_F(LauncherPanelContentModelTest, FilesTabMergesSearchResultsByQuery) {
    model.activeTab = LauncherContentTab::files;
    present({}, {recent("Café Menu", "/d/menu.pdf"), recent("Notes", "/d/notes.txt")});
    EXPECT_EQ(titles(), (std::vector<std::string>{"Café Menu", "Notes"}));

    type(" cafe ");
    EXPECT_EQ(titles(), std::vector<std::string>{"Café Menu"}) << "at once, before any result";
    ASSERT_EQ(services->searches.size(), 1u);
    EXPECT_EQ(services->searches[0].text, "cafe");
    auto cafeSearch = services->searches[0];

    type("cafes");
    ASSERT_EQ(services->searches.size(), 2u);
    cafeSearch.onNameResults({recent("cafe stale", "/s/1")});
    cafeSearch.onContentResults({recent("cafe stale", "/s/2")});
    EXPECT_EQ(titles(), std::vector<std::string>{}) << "stale results dropped";

    // Content results without their name results are dropped.
    services->searches[1].onContentResults({recent("cafes x", "/c/x")});
    EXPECT_TRUE(model.visibleEntries().empty());

    std::vector<LauncherRecentItem> names{recent("cafes list", "/n/list")};
    services->searches[1].onNameResults(names);
    EXPECT_EQ(titles(), std::vector<std::string>{"cafes list"});
    EXPECT_EQ(model.selectedEntryKey, "file:/n/list");

    std::vector<LauncherRecentItem> contents{recent("dup", "/n/./list")};
    for (int index = 0; index < 400; ++index) {
        contents.push_back(recent("c" + std::to_string(index), "/c/" + std::to_string(index)));
    }
    services->searches[1].onContentResults(contents);
    EXPECT_EQ(model.visibleEntries().size(), 300u);
    EXPECT_EQ(model.visibleEntries()[1].selectionKey(), "file:/c/0") << "duplicate path skipped";

    const int cancelsBefore = services->fileSearchCancels;
    model.resetFileSearch();
    EXPECT_GT(services->fileSearchCancels, cancelsBefore);
    EXPECT_FALSE(model.isFileSearchInFlight());
}

TEST_F(LauncherPanelContentModelTest, TabSwitchKeepsTheQueryAndResetsTheSearch) {
    present({app("Notes")}, {recent("Notes draft", "/d/draft.txt")});
    type("notes");
    model.currentPage = 1;
    EXPECT_FALSE(model.selectTab(LauncherContentTab::applications));
    EXPECT_EQ(model.selectedEntryKey, key("Notes")) << "the shown tab changes nothing";

    const int cancelsBefore = services->fileSearchCancels;
    ASSERT_TRUE(model.selectTab(LauncherContentTab::files));
    EXPECT_GT(services->fileSearchCancels, cancelsBefore);
    EXPECT_EQ(model.searchText(), "notes");
    EXPECT_EQ(titles(), std::vector<std::string>{"Notes draft"});
    ASSERT_EQ(services->searches.size(), 1u);
    EXPECT_EQ(model.currentPage, 0);

    ASSERT_TRUE(model.selectTab(LauncherContentTab::applications));
    EXPECT_FALSE(model.isFileSearchInFlight());
    services->searches[0].onNameResults({recent("notes late", "/late")});
    EXPECT_EQ(titles(), std::vector<std::string>{"Notes"}) << "the files search is over";
}

TEST_F(LauncherPanelContentModelTest, DemoFilesAreFilteredLocally) {
    services->demoMode = true;
    model.activeTab = LauncherContentTab::files;
    present({}, {recent("Café Menu", "/d/menu.pdf"), recent("Notes", "/d/notes.txt")});
    type("no");
    EXPECT_EQ(titles(), std::vector<std::string>{"Notes"});
    EXPECT_TRUE(services->searches.empty());
}

TEST_F(LauncherPanelContentModelTest, PageFollowsTheSelectionWithinTheExistingPages) {
    struct Case {
        std::optional<int> selectedSlot;
        int page;
    };
    for (const auto& [selectedSlot, page] : std::vector<Case>{{std::nullopt, 1}, {22, 1}, {3, 0}}) {
        present(numberedApps("App ", 25));
        model.selectedEntryKey =
            selectedSlot ? std::optional(model.visibleEntries()[*selectedSlot].selectionKey())
                         : std::nullopt;
        model.currentPage = 3;
        model.recomputeVisibleEntries(false, false);
        EXPECT_EQ(model.currentPage, page) << selectedSlot.value_or(-1);
    }
}

TEST_F(LauncherPanelContentModelTest, SnapshotsAppliedOnlyWhenTheyChange) {
    present({app("Mail")}, {recent("a", "/a")});
    model.selectedEntryKey = key("Mail");
    const int before = applied;
    apply({app("Mail")}, {recent("a", "/a")}, false);
    EXPECT_EQ(applied, before);

    // Unlocked, shown recents are kept; locked, they are replaced.
    apply({app("Mail")}, {recent("b", "/b")}, true);
    EXPECT_EQ(model.snapshot().recentItems, std::vector<LauncherRecentItem>{recent("a", "/a")});
    model.isLocked = true;
    apply({app("Mail")}, {recent("b", "/b")}, true);
    EXPECT_EQ(model.snapshot().recentItems, std::vector<LauncherRecentItem>{recent("b", "/b")});
    EXPECT_EQ(model.selectedEntryKey, key("Mail"));
}

TEST_F(LauncherPanelContentModelTest, LockedPanelKeepsShownOrderAndPage) {
    auto apps = numberedApps("App ", 30);
    present(apps);
    model.isLocked = true;
    model.currentPage = 1;
    const auto shown = titles();
    auto more = apps;
    more.insert(more.begin(), app("Aardvark"));
    apply(more, {}, false);
    auto expected = shown;
    expected.push_back("Aardvark");
    EXPECT_EQ(titles(), expected);
    EXPECT_EQ(model.currentPage, 1);
}

TEST_F(LauncherPanelContentModelTest, QuitAnchorWaitsForTheQuitThenSelectsTheSlot) {
    present({app("Alpha", true), app("Beta", true), app("Gamma", true)});
    model.isLocked = true;
    model.selectedEntryKey = key("Beta");
    model.rememberQuitSelectionAnchor(app("Beta", true));
    ASSERT_TRUE(model.pendingQuitAnchor());
    EXPECT_EQ(model.pendingQuitAnchor()->slotIndex, 1);

    apply({app("Alpha", true), app("Beta", true), app("Gamma", true, false)}, {}, false);
    EXPECT_EQ(model.selectedEntryKey, key("Beta")) << "still running";
    ASSERT_TRUE(model.pendingQuitAnchor());

    apply({app("Alpha", true), app("Beta"), app("Gamma", true)}, {}, false);
    EXPECT_EQ(model.selectedEntryKey, key("Gamma"));
    EXPECT_FALSE(model.pendingQuitAnchor());
}

TEST_F(LauncherPanelContentModelTest, QuitAnchorExpiresAfterFiveSeconds) {
    present({app("Alpha", true), app("Beta", true)});
    model.isLocked = true;
    model.selectedEntryKey = key("Beta");
    model.rememberQuitSelectionAnchor(app("Beta", true));
    env.scheduler().advance(5.01);
    apply({app("Alpha", true), app("Beta")}, {}, false);
    EXPECT_FALSE(model.pendingQuitAnchor());
    EXPECT_EQ(model.selectedEntryKey, key("Beta"));
}

TEST_F(LauncherPanelContentModelTest, PrewarmURLsSkipBundlelessEntries) {
    LauncherRuntimeProcessIdentity identity{.processIdentifier = 9,
                                            .executablePath = "/opt/game.exe"};
    auto wine = LauncherApplicationItem{
        .name = "Game", .target = LauncherApplicationTarget::bundlelessWine(identity)};
    present({app("Mail"), wine});
    EXPECT_EQ(model.currentPageItemURLs(), std::vector<std::string>{"/nonexistent/Mail.app"});
}

TEST_F(LauncherPanelContentModelTest, MenuTreesForAnotherApplicationAreDropped) {
    present({app("Mail"), app("Maps")});
    model.selectedEntryKey = key("Mail");
    model.menuNavigationIndices = {2};
    model.setMenuCommandTree({LauncherAXMenuNode{}}, "/nonexistent/Maps.app");
    EXPECT_TRUE(model.menuRootNodes.empty());
    model.setMenuCommandTree({LauncherAXMenuNode{}}, "/nonexistent/Mail.app");
    EXPECT_EQ(model.menuRootNodes.size(), 1u);
    EXPECT_TRUE(model.menuNavigationIndices.empty());
}

TEST_F(LauncherPanelContentModelTest, PresentationCycleStartsClean) {
    present({app("Mail")});
    type("ma");
    model.requestApplicationIndexIfNeeded();
    model.isLocked = true;
    model.currentPage = 3;
    model.resetAfterDismissal();
    EXPECT_EQ(services->indexCancels, 1);
    EXPECT_TRUE(model.visibleEntries().empty());
    EXPECT_FALSE(model.isLocked);

    model.activeTab = LauncherContentTab::files;
    model.prepareForPresentation();
    EXPECT_TRUE(model.isLoading());
    EXPECT_EQ(model.activeTab, LauncherContentTab::files);
    EXPECT_EQ(model.searchText(), "");
    EXPECT_EQ(model.currentPage, 0);
    // While loading, an equal snapshot still applies.
    model.applySnapshot({}, {}, true);
    EXPECT_FALSE(model.isLoading());
}

} // namespace
} // namespace tarvello
