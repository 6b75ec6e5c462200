#include "CatalogTestSupport.h"

#include "launcher/catalog/LauncherApplicationList.h"
#include "platform/fs/FileSystemCalls.h"
#include "platform/text/CurrentLocale.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::testing;
using platform::Date;

namespace {

LauncherRunningApplication process(std::string name, std::string path,
                                   std::optional<std::string> identifier, RunningState state,
                                   bool inDock = true, bool hasWindow = false) {
    return LauncherRunningApplication{
        .name = std::move(name),
        .target = LauncherApplicationTarget::installedApplication(std::move(path)),
        .bundleIdentifier = std::move(identifier),
        .runningState = state,
        .showsInDockWhileRunning = inDock,
        .hasLauncherWindowWhileRunning = hasWindow,
        .addedAt = std::nullopt,
    };
}

LauncherRunningApplication wineProcess(std::string name, RunningState state) {
    return LauncherRunningApplication{
        .name = std::move(name),
        .target = LauncherApplicationTarget::bundlelessWine(wineIdentity()),
        .runningState = state,
        .showsInDockWhileRunning = false,
        .hasLauncherWindowWhileRunning = true,
    };
}

std::vector<std::string> names(const std::vector<LauncherApplicationItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) {
        result.push_back(item.name);
    }
    return result;
}

LauncherApplicationItem dated(LauncherApplicationItem item, double seconds) {
    item.addedAt = Date{seconds};
    return item;
}

class LauncherApplicationListTest : public ::testing::Test {
protected:
    platform::ScopedLocaleOverride locale{"en_US"};
};

TEST_F(LauncherApplicationListTest, InstalledApplicationsOnlyComeOutOncePerIdentityByName) {
    EXPECT_TRUE(mergeLauncherApplications({}, {}).empty());
    auto merged = mergeLauncherApplications(
        {installedItem("notes", "/Applications/Notes.app"),
         installedItem("Calendar", "/Applications/Calendar.app", "com.apple.iCal"),
         installedItem("Notes", "/Applications/Notes.app/"), installedItem("Mail", "/M/Mail.app")},
        {});
    EXPECT_EQ(names(merged), (std::vector<std::string>{"Calendar", "Mail", "notes"}));
}

TEST_F(LauncherApplicationListTest, RunningProcessJoinsItsInstalledApplication) {
    auto merged = mergeLauncherApplications(
        {installedItem("Mail", "/Applications/Mail.app", "com.apple.mail"),
         installedItem("Editor", "/Applications/Editor.app", " com.example.Editor ")},
        {process("Editor Helper", "/Applications/Editor.app", "com.example.Editor",
                 RunningState::currentSpaceWindow)});
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(
        merged[0],
        (LauncherApplicationItem{
            .name = "Editor",
            .target = LauncherApplicationTarget::installedApplication("/Applications/Editor.app"),
            .bundleIdentifier = "com.example.Editor",
            .runningState = RunningState::currentSpaceWindow,
            .showsInDockWhileRunning = true,
        }));
    EXPECT_EQ(merged[1].name, "Mail");
}

TEST_F(LauncherApplicationListTest, LinkedCopyAndSecondCopyOfOneIdentifierJoinTheFirstEntry) {
    TemporaryFolder folder;
    folder.makeFolder("Applications/Notes.app");
    folder.makeLink("Linked", folder / "Applications");
    auto merged = mergeLauncherApplications(
        {dated(installedItem("Notes", folder / "Linked/Notes.app"), 10),
         installedItem("Notes copy", folder / "Applications/Notes.app"),
         dated(installedItem("Steam", "/Applications/Steam.app", "com.valvesoftware.steam"), 5),
         dated(installedItem("Steam 2", "/Games/Steam.app", "com.valvesoftware.steam"), 50)},
        {process("steamwebhelper", "/Applications/Steam.app", "com.valvesoftware.steam",
                 RunningState::noWindows, false, false)});
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].name, "Notes");
    EXPECT_EQ(merged[0].installedApplicationURL(), folder / "Linked/Notes.app");
    EXPECT_EQ(merged[0].addedAt, Date{10});
    EXPECT_EQ(merged[1].name, "Steam");
    EXPECT_EQ(merged[1].installedApplicationURL(), "/Applications/Steam.app");
    EXPECT_EQ(merged[1].addedAt, Date{50});
    EXPECT_EQ(merged[1].runningState, RunningState::noWindows);
}

TEST_F(LauncherApplicationListTest, BetterRunningStateWinsWhicheverSourceComesFirst) {
    auto installed = installedItem("Editor", "/Applications/Editor.app", "com.example.Editor");
    auto helper = process("Helper", "/Applications/Editor.app", std::nullopt,
                          RunningState::noWindows, false, false);
    auto main = process("Editor", "/Other/Editor.app", "com.example.Editor",
                        RunningState::otherSpaceWindow, true, false);
    for (const auto& order : {std::vector{helper, main}, std::vector{main, helper}}) {
        auto merged = mergeLauncherApplications({installed}, order);
        ASSERT_EQ(merged.size(), 1u);
        EXPECT_EQ(merged[0].runningState, RunningState::otherSpaceWindow);
        EXPECT_TRUE(merged[0].showsInDockWhileRunning);
        EXPECT_FALSE(merged[0].hasLauncherWindowWhileRunning);
        EXPECT_EQ(merged[0].installedApplicationURL(), "/Applications/Editor.app");
    }
    // A flag of a source that is not running does not carry over.
    auto stale = installed;
    stale.hasLauncherWindowWhileRunning = true;
    auto merged = mergeLauncherApplications({stale}, {helper});
    EXPECT_FALSE(merged[0].hasLauncherWindowWhileRunning);
}

TEST_F(LauncherApplicationListTest, ListOrderFollowsShownPresenceThenNameThenSelectionKey) {
    auto hiddenWithoutTile = process("Archive", "/Applications/Archive.app", std::nullopt,
                                     RunningState::hidden, false, false);
    auto merged = mergeLauncherApplications(
        {installedItem("zed", "/Applications/zed.app"),
         installedItem("Zed", "/Other/Zed.app", "com.example.Zed"),
         installedItem("Beta", "/Applications/Beta.app")},
        {hiddenWithoutTile,
         process("Yak", "/Applications/Yak.app", std::nullopt, RunningState::hidden),
         process("Xylo", "/Applications/Xylo.app", std::nullopt, RunningState::otherSpaceWindow),
         wineProcess("Game", RunningState::noWindows)});
    EXPECT_EQ(names(merged),
              (std::vector<std::string>{"Xylo", "Yak", "Game", "Archive", "Beta", "Zed", "zed"}));
    EXPECT_EQ(merged[3].runningState, RunningState::hidden);
    EXPECT_TRUE(isOrderedBeforeInApplicationList(merged[5], merged[6]));
    EXPECT_FALSE(isOrderedBeforeInApplicationList(merged[6], merged[5]));
    EXPECT_FALSE(isOrderedBeforeInApplicationList(merged[6], merged[6]));
    // Different names decide without the file system.
    auto calls = platform::fileSystemCallCount();
    EXPECT_TRUE(isOrderedBeforeInApplicationList(merged[4], merged[6]));
    EXPECT_EQ(platform::fileSystemCallCount(), calls);
}

TEST_F(LauncherApplicationListTest, WineProcessesStayApartAndMergeOnlyByRuntimeKey) {
    auto listed = wineItem("Listed Game", wineIdentity());
    auto merged = mergeLauncherApplications(
        {listed, wineItem("Old Game", wineIdentity(99))},
        {wineProcess("Running Game", RunningState::otherSpaceWindow),
         process("wine64", "/opt/wine/bin/wine64", std::nullopt, RunningState::hidden)});
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0], (LauncherApplicationItem{
                             .name = "Listed Game",
                             .target = LauncherApplicationTarget::bundlelessWine(wineIdentity()),
                             .runningState = RunningState::otherSpaceWindow,
                             .hasLauncherWindowWhileRunning = true,
                         }));
    EXPECT_EQ(merged[1].name, "wine64");
    EXPECT_EQ(merged[2], (LauncherApplicationItem{
                             .name = "Old Game",
                             .target = LauncherApplicationTarget::bundlelessWine(wineIdentity(99)),
                             .runningState = RunningState::noWindows,
                         }));
}

TEST_F(LauncherApplicationListTest, BaselineKeepsTheInstalledPartNotRunning) {
    auto steam = running(dated(installedItem("Steam", "/Applications/Steam.app",
                                             " com.valvesoftware.steam.helper\n"),
                               7),
                         RunningState::currentSpaceWindow);
    steam.hasLauncherWindowWhileRunning = true;
    auto baseline = installedApplicationBaseline(
        {wineItem("Game", wineIdentity()), steam, installedItem("Empty", "/A.app", "  ")});
    EXPECT_EQ(
        baseline,
        (std::vector{
            dated(installedItem("Steam", "/Applications/Steam.app", "com.valvesoftware.steam"), 7),
            installedItem("Empty", "/A.app")}));
}

TEST_F(LauncherApplicationListTest, FoldersAreDroppedOnlyWhenAContentLiesStrictlyInside) {
    auto folder = [](std::string path) {
        return LauncherRecentItem{path, path, LauncherRecentItem::Kind::folder};
    };
    auto file = [](std::string path) {
        return LauncherRecentItem{path, path, LauncherRecentItem::Kind::file};
    };
    auto kept = excludingFoldersContaining(
        {folder("/Users/a/Projects"), folder("/Users/a/Projects2"), folder("/Users/a/Same/"),
         folder("/"), folder("/Users/a/x/../Docs")},
        {file("/Users/a/Projects/report.txt"), file("/Users/a/Same"),
         file("/Users/a/Docs/./notes.txt")});
    EXPECT_EQ(kept,
              (std::vector{folder("/Users/a/Projects2"), folder("/Users/a/Same/"), folder("/")}));
    EXPECT_TRUE(excludingFoldersContaining({}, {file("/a")}).empty());
}

} // namespace
