#include "CatalogTestSupport.h"

#include "launcher/catalog/ApplicationBundleIdentifier.h"
#include "launcher/catalog/LauncherPreparedApplications.h"
#include "launcher/catalog/LauncherSnapshot.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarvello;
using namespace tarvello::testing;

namespace {

TEST(LauncherApplicationItemTest, InstalledItemKeysFollowTheResolvedBundlePath) {
    TemporaryFolder folder;
    folder.makeFolder("Volume/Apps/Editor.app");
    folder.makeLink("Apps", folder / "Volume/Apps");

    auto withIdentifier =
        installedItem("Editor", folder / "Apps/./Editor.app", "com.example.Editor");
    EXPECT_EQ(withIdentifier.canonicalPath(), folder / "Volume/Apps/Editor.app");
    EXPECT_EQ(withIdentifier.selectionKey(), "bundle:com.example.Editor");

    auto byPath = installedItem("Editor", folder / "Apps/Editor.app/");
    EXPECT_EQ(byPath.canonicalPath(), folder / "Volume/Apps/Editor.app");
    EXPECT_EQ(byPath.selectionKey(), "path:" + folder / "Volume/Apps/Editor.app");
    EXPECT_EQ(byPath.installedApplicationURL(), folder / "Apps/Editor.app/");
    EXPECT_TRUE(byPath.hasInstalledApplicationURL());
    EXPECT_FALSE(byPath.hasRuntimeProcessIdentity());
    EXPECT_EQ(byPath.runtimeProcessIdentity(), std::nullopt);
}

// Resolved once as the items enter a list, their canonical paths are kept: keying them or
// preparing a search of them later reads the kept path, not the file system of that moment.
TEST(LauncherApplicationItemTest, CanonicalPathsResolvedOnEntryAreKeptWithTheItems) {
    TemporaryFolder folder;
    folder.makeFolder("Volume/Apps/Editor.app");
    folder.makeFolder("Volume/Apps/Viewer.app");
    folder.makeLink("Apps", folder / "Volume/Apps");
    std::vector<LauncherApplicationItem> items{
        installedItem("Editor", folder / "Apps/Editor.app"),
        installedItem("Viewer", folder / "Volume/Apps/Viewer.app"),
        wineItem("Game", wineIdentity(4321, 5)),
    };
    EXPECT_EQ(items[0].knownCanonicalPath(), std::nullopt) << "not resolved before it enters";
    resolveCanonicalPaths(items);
    EXPECT_EQ(items[0].pathResolution, LauncherApplicationItem::PathResolution::resolvedElsewhere);
    EXPECT_EQ(items[0].knownCanonicalPath(), folder / "Volume/Apps/Editor.app");
    EXPECT_EQ(items[1].pathResolution, LauncherApplicationItem::PathResolution::urlIsCanonical);
    EXPECT_EQ(items[1].resolvedCanonicalPath, "") << "a canonical URL is not copied";
    EXPECT_EQ(items[1].knownCanonicalPath(), folder / "Volume/Apps/Viewer.app");
    EXPECT_EQ(items[2].knownCanonicalPath(), std::nullopt);
    EXPECT_EQ(items[2].canonicalPath(), wineIdentity(4321, 5).runtimeKey());

    // The link now leads elsewhere: the kept paths still key the items, and a preparation
    // takes them as they are.
    std::filesystem::remove(folder / "Apps");
    folder.makeFolder("Apps/Editor.app");
    EXPECT_EQ(items[0].canonicalPath(), folder / "Volume/Apps/Editor.app");
    EXPECT_EQ(items[0].selectionKey(), "path:" + folder / "Volume/Apps/Editor.app");
    auto prepared = LauncherPreparedApplications::prepare(items);
    EXPECT_EQ(prepared->canonicalPath(0), folder / "Volume/Apps/Editor.app");
    EXPECT_EQ(prepared->canonicalPath(1), folder / "Volume/Apps/Viewer.app");
    // An item made elsewhere, never resolved, is resolved by the preparation itself.
    auto unresolved = LauncherPreparedApplications::prepare(
        {installedItem("Editor", folder / "Apps/Editor.app")});
    EXPECT_EQ(unresolved->canonicalPath(0), folder / "Apps/Editor.app");
}

TEST(LauncherApplicationItemTest, WineItemIsKnownByItsRuntimeKey) {
    auto item = wineItem("Game", wineIdentity(4321, 5));
    EXPECT_EQ(item.canonicalPath(), "runtime:wine:4321:1700000000:5:/opt/wine/bin/wine64");
    EXPECT_EQ(item.selectionKey(), item.canonicalPath());
    EXPECT_EQ(item.installedApplicationURL(), std::nullopt);
    EXPECT_TRUE(item.hasRuntimeProcessIdentity());

    // A colon in the path stays as it is; microseconds change identity and key.
    LauncherRuntimeProcessIdentity colon{7, 0, 999999, "/opt/a:b/wine"};
    EXPECT_EQ(colon.runtimeKey(), "runtime:wine:7:0:999999:/opt/a:b/wine");
    EXPECT_NE(wineIdentity(4321, 5), wineIdentity(4321, 6));
    EXPECT_NE(wineIdentity(4321, 5).runtimeKey(), wineIdentity(4321, 6).runtimeKey());
}

TEST(LauncherApplicationItemTest, BundleIdentifierNormalization) {
    struct Case {
        std::optional<std::string> input;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"   ", std::nullopt},
        {"\n\t", std::nullopt},
        {" com.valvesoftware.steam.helper\n", "com.valvesoftware.steam"},
        {" Com.ValveSoftware.Steam.Helper\n", "Com.ValveSoftware.Steam.Helper"},
        {"com.valvesoftware.steam.helper2", "com.valvesoftware.steam.helper2"},
        {"\u00a0com.example.Notes ", "com.example.Notes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalizedApplicationBundleIdentifier(c.input), c.expected)
            << c.input.value_or("<none>");
        EXPECT_EQ(normalizedApplicationBundleIdentifier(c.expected), c.expected);
    }
}

TEST(LauncherApplicationItemTest, RunningStateRawValues) {
    EXPECT_EQ(LauncherApplicationItem::runningStateFromRawValue("hidden"), RunningState::hidden);
    EXPECT_EQ(LauncherApplicationItem::runningStateFromRawValue("Hidden"), std::nullopt);
    EXPECT_EQ(LauncherApplicationItem::runningStateFromRawValue(""), std::nullopt);
    for (auto state : {RunningState::currentSpaceWindow, RunningState::otherSpaceWindow,
                       RunningState::hidden, RunningState::noWindows}) {
        EXPECT_EQ(LauncherApplicationItem::runningStateFromRawValue(
                      LauncherApplicationItem::rawValue(state)),
                  state);
    }
    EXPECT_EQ(LauncherApplicationItem::rawValue(RunningState::currentSpaceWindow),
              "currentSpaceWindow");
}

TEST(LauncherApplicationItemTest, ShownRunningStateNeedsADockTileOrACountedWindow) {
    auto item = installedItem("Notes", "/Applications/Notes.app");
    EXPECT_EQ(item.shownRunningState(), std::nullopt);
    EXPECT_EQ(item.runningStatePriority(), 4);

    item.runningState = RunningState::currentSpaceWindow;
    EXPECT_EQ(item.shownRunningState(), std::nullopt);
    EXPECT_EQ(item.runningStatePriority(), 4);

    item.hasLauncherWindowWhileRunning = true;
    EXPECT_EQ(item.shownRunningState(), RunningState::currentSpaceWindow);
    EXPECT_EQ(item.runningStatePriority(), 0);

    item.hasLauncherWindowWhileRunning = false;
    item.showsInDockWhileRunning = true;
    item.runningState = RunningState::noWindows;
    EXPECT_EQ(item.runningStatePriority(), 3);
}

TEST(LauncherApplicationItemTest, EqualityIsMemberwise) {
    auto a = installedItem("Notes", "/Applications/Notes.app", "com.apple.Notes");
    auto b = a;
    EXPECT_EQ(a, b);
    b.addedAt = platform::Date{0};
    EXPECT_NE(a, b);
    b = a;
    b.target = LauncherApplicationTarget::installedApplication("/Applications/Notes.app/");
    EXPECT_NE(a, b);
    EXPECT_NE(wineItem("Game", wineIdentity(1)), wineItem("Game", wineIdentity(2)));

    auto other = installedItem("Mail", "/Applications/Mail.app");
    EXPECT_NE((LauncherSnapshot{{a, other}, {}}), (LauncherSnapshot{{other, a}, {}}));
    EXPECT_EQ(LauncherSnapshot::empty(), LauncherSnapshot{});
    EXPECT_EQ(&LauncherSnapshot::empty(), &LauncherSnapshot::empty());
}

} // namespace
