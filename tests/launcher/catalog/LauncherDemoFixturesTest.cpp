#include "CatalogTestSupport.h"

#include "launcher/catalog/LauncherDemoFixtures.h"
#include "runtime/DemoReferenceDate.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::testing;
using platform::Date;

namespace {

TEST(LauncherDemoFixturesTest, ApplicationsAreTheFixedSetDatedAgainstTheReference) {
    auto reference = initDemoReferenceDate();
    auto snapshot = makeDemoApplicationFixtures(std::nullopt);
    ASSERT_EQ(snapshot.applications.size(), 24u);
    EXPECT_TRUE(snapshot.recentItems.empty());

    const auto& clock = snapshot.applications[0];
    EXPECT_EQ(clock, (LauncherApplicationItem{
                         .name = "Clock",
                         .target = LauncherApplicationTarget::installedApplication(
                             "/System/Applications/Clock.app"),
                         .bundleIdentifier = "com.apple.clock",
                         .runningState = RunningState::currentSpaceWindow,
                         .showsInDockWhileRunning = true,
                         .hasLauncherWindowWhileRunning = false,
                         .addedAt = reference.addingSeconds(-30 * 86400.0),
                     }));
    EXPECT_EQ(snapshot.applications[5].name, "Calendar");
    EXPECT_EQ(snapshot.applications[5].runningState, RunningState::otherSpaceWindow);
    const auto& safari = snapshot.applications[6];
    EXPECT_EQ(safari.installedApplicationURL(), "/Applications/Safari.app");
    EXPECT_EQ(safari.runningState, std::nullopt);
    EXPECT_FALSE(safari.showsInDockWhileRunning);
    const auto& preview = snapshot.applications[23];
    EXPECT_EQ(preview.selectionKey(), "bundle:com.apple.Preview");
    EXPECT_EQ(preview.addedAt, reference.addingSeconds(-13 * 86400.0));
    EXPECT_EQ(snapshot.applications[15].installedApplicationURL(),
              "/System/Applications/System Settings.app");
    EXPECT_EQ(snapshot.applications[15].name, "Settings");
}

TEST(LauncherDemoFixturesTest, RecentItemsPointIntoTheRunsContentFolder) {
    auto reference = initDemoReferenceDate();
    auto items = makeDemoApplicationFixtures("/run/demo/LauncherDemoContent/token").recentItems;
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[0], (LauncherRecentItem{"Overview.png",
                                            "/run/demo/LauncherDemoContent/token/Overview.png",
                                            LauncherRecentItem::Kind::file,
                                            reference.addingSeconds(-12 * 60.0), std::nullopt}));
    EXPECT_EQ(items[1].kind, LauncherRecentItem::Kind::folder);
    EXPECT_EQ(items[1].url, "/run/demo/LauncherDemoContent/token/Screenshots");
    EXPECT_EQ(items[11].title, "App Icon.png");
    EXPECT_EQ(items[11].lastUsedAt, reference.addingSeconds(-203 * 60.0));
}

TEST(LauncherDemoFixturesTest, UsageRecordsFallWithPosition) {
    auto reference = initDemoReferenceDate();
    std::vector<LauncherApplicationItem> items;
    for (int index = 0; index < 30; ++index) {
        items.push_back(installedItem("App", "/Applications/App" + std::to_string(index) + ".app"));
    }
    items.push_back(wineItem("Game", wineIdentity()));
    items.push_back(installedItem("Again", "/Applications/App0.app/"));

    auto records = makeDemoLauncherUsageRecords(items);
    EXPECT_EQ(records.size(), 31u);
    EXPECT_EQ(records.at("/Applications/App1.app"),
              (LauncherApplicationUsageRecord{31, reference.addingSeconds(-6 * 3600.0)}));
    EXPECT_EQ(records.at("/Applications/App29.app"),
              (LauncherApplicationUsageRecord{3, reference.addingSeconds(-174 * 3600.0)}));
    EXPECT_EQ(records.at(wineIdentity().runtimeKey()).usageCount, 2);
    // The later item with the same canonical path replaces the first record.
    EXPECT_EQ(records.at("/Applications/App0.app"),
              (LauncherApplicationUsageRecord{1, reference.addingSeconds(-31 * 6 * 3600.0)}));

    items.resize(30);
    records = makeDemoLauncherUsageRecords(items);
    EXPECT_EQ(records.at("/Applications/App0.app"),
              (LauncherApplicationUsageRecord{30, reference}));
    EXPECT_EQ(records.at("/Applications/App29.app"),
              (LauncherApplicationUsageRecord{1, reference.addingSeconds(-174 * 3600.0)}));
}

} // namespace
