#include "CatalogTestSupport.h"

#include "launcher/catalog/ApplicationBundleIdentifier.h"
#include "launcher/catalog/LauncherSnapshot.h"

#include <gtest/gtest.h>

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
